#include "shell/PlatformDefaults.h"

#include "engine/IAudioDevice.h"
#include "engine/ISerialLine.h"
#include "engine/QtSerialLine.h"
#include "engine/SdlAudioDevice.h"
#include "engine/SdlSidetone.h"
#include "engine/SerialKeyInput.h"
#include "engine/SerialPortEnumerator.h"

#include <QDesktopServices>
#include <QStandardPaths>
#include <QUrl>

namespace platformdefaults {
AppPlatform Complete(AppPlatform platform)
{
    if (!platform.makeAudioDevice)
        platform.makeAudioDevice = [] { return std::unique_ptr<IAudioDevice>(std::make_unique<SdlAudioDevice>()); };
    if (!platform.makeSerialLine)
        platform.makeSerialLine = [] { return std::unique_ptr<ISerialLine>(std::make_unique<QtSerialLine>()); };
    if (!platform.makeSidetone)
        platform.makeSidetone = [] { return std::unique_ptr<ISidetone>(std::make_unique<SdlSidetone>()); };
#ifdef TELVARO_POSIX_SERIAL_LINE
    if (!platform.makeSerialKeyInput)
        platform.makeSerialKeyInput = [](const QString &devicePath, bool dsr, int sharedFd) {
            auto input = std::make_unique<SerialKeyInput>(devicePath, dsr);
            if (sharedFd >= 0)
                input->ShareDescriptor(sharedFd);
            return std::unique_ptr<IKeyInput>(std::move(input));
        };
#endif
    if (!platform.serialPortNames)
        platform.serialPortNames = [] {
            QList<SerialPortInfo> ports;
            EnumerateSerialPorts(ports);
            return SerialPortNames(ports);
        };
    if (!platform.openUrl)
        platform.openUrl = [](const QUrl &url) { return QDesktopServices::openUrl(url); };
    if (!platform.documentsLocation)
        platform.documentsLocation = [] { return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation); };
    return platform;
}
}  // namespace platformdefaults
