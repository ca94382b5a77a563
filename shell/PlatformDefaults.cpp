/*
 * Completes an AppPlatform by filling each function the caller left empty with one that uses the
 * real system: audio, serial line, sidetone, ports, links, manual and documents folder. Most of
 * these are factories that do their work when called, not when Complete runs. The manual text
 * comes from running man on a page found near the program, or on the installed one. SerialKeys
 * wraps the platform's key input function in the interface that the training code takes.
 */
#include "shell/PlatformDefaults.h"

#include "engine/FallbackSidetone.h"
#include "engine/IAudioDevice.h"
#include "engine/IKeyInput.h"
#include "engine/ISerialLine.h"
#include "engine/PulseAudioDevice.h"
#include "engine/PulseSidetone.h"
#include "engine/QtSerialLine.h"
#include "engine/SdlAudioDevice.h"
#include "engine/SdlSidetone.h"
#include "engine/SerialKeyInput.h"
#include "engine/SerialPortEnumerator.h"
#include "training/ISerialKeyFactory.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QUrl>

namespace platformdefaults {
namespace {
class PlatformSerialKeys : public ISerialKeyFactory {
public:
    // The function is copied, so this object does not depend on the platform's lifetime, but it
    // also does not see a function set there later.
    explicit PlatformSerialKeys(const AppPlatform &platform) : _make(platform.makeSerialKeyInput) {}
    std::unique_ptr<IKeyInput> MakeSerialKey(const QString &portName, bool dsr, int sharedFd) override
    {
        // Without a key input function there is no serial key, and the caller gets a null pointer.
        if (!_make)
            return nullptr;
        // This object serves only to turn a port name into a device path; no line is opened
        // through it.
        const QtSerialLine paths;
        return _make(paths.DevicePath(portName), dsr, sharedFd);
    }

private:
    std::function<std::unique_ptr<IKeyInput>(const QString &, bool, int)> _make;
};
}  // namespace

std::unique_ptr<ISerialKeyFactory> SerialKeys(const AppPlatform &platform)
{
    return std::make_unique<PlatformSerialKeys>(platform);
}

QString ManualPageBeside(const QString &programDir)
{
    const QDir dir(programDir);
    // The first existing file wins, so an installed page comes before one in a packaging folder,
    // and a compressed page before a plain one. For a program in /usr/bin the first candidate
    // becomes /usr/share/man/man1/telvaro.1.gz.
    for (const char *relative : {"../share/man/man1/telvaro.1.gz", "../share/man/man1/telvaro.1",
                                 "packaging/telvaro.1.gz", "packaging/telvaro.1"}) {
        const QString path = dir.filePath(QString::fromLatin1(relative));
        if (QFileInfo(path).isFile())
            return QDir::cleanPath(path);
    }
    return QString();
}

QString ManualText(const QString &programDir)
{
    const QString beside = ManualPageBeside(programDir);
    QProcess man;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // A fixed width makes the text independent of any terminal, and cat as the pager keeps man
    // from waiting for a key. MAN_KEEP_FORMATTING is removed because it would keep formatting
    // codes in output that goes to a pipe.
    env.insert(QStringLiteral("MANWIDTH"), QStringLiteral("80"));
    env.insert(QStringLiteral("MANPAGER"), QStringLiteral("cat"));
    env.insert(QStringLiteral("PAGER"), QStringLiteral("cat"));
    env.remove(QStringLiteral("MAN_KEEP_FORMATTING"));
    man.setProcessEnvironment(env);
    // With -l man formats the given file; without a page beside the program it searches its own
    // path by name.
    man.start(QStringLiteral("man"),
              beside.isEmpty() ? QStringList{QStringLiteral("telvaro")} : QStringList{QStringLiteral("-l"), beside});
    // This blocks the caller for up to five seconds. It also fails when man cannot be started, and
    // the second wait lets a killed process end before the QProcess is destroyed.
    if (!man.waitForFinished(5000)) {
        man.kill();
        man.waitForFinished(1000);
        return QString();
    }
    if (man.exitStatus() != QProcess::NormalExit || man.exitCode() != 0)
        return QString();
    // Bold and underline as overstrikes, where man leaves them in.
    return QString::fromLocal8Bit(man.readAllStandardOutput()).remove(QRegularExpression(QStringLiteral(".\\x08")));
}

AppPlatform Complete(AppPlatform platform)
{
    // A function the caller supplied is never replaced. The sinks are asked for at each call, so
    // the choice follows the sound server's state at that moment.
    if (!platform.makeAudioDevice)
        platform.makeAudioDevice = [] {
            // A PulseAudio (or PipeWire) server is played through a stream of
            // our own, which asks for sound as the server needs it; SDL elsewhere.
            if (QStringList sinks = PulseAudioDevice::Sinks(); !sinks.isEmpty())
                return std::unique_ptr<IAudioDevice>(std::make_unique<PulseAudioDevice>(std::move(sinks)));
            return std::unique_ptr<IAudioDevice>(std::make_unique<SdlAudioDevice>());
        };
    if (!platform.makeSerialLine)
        platform.makeSerialLine = [] { return std::unique_ptr<ISerialLine>(std::make_unique<QtSerialLine>()); };
    if (!platform.makeSidetone)
        platform.makeSidetone = [] {
            std::vector<std::unique_ptr<ISidetone>> choices;
            choices.push_back(std::make_unique<PulseSidetone>());
            choices.push_back(std::make_unique<SdlSidetone>());
            return std::unique_ptr<ISidetone>(std::make_unique<FallbackSidetone>(std::move(choices)));
        };
#ifdef TELVARO_POSIX_SERIAL_LINE
    // Where this block is not compiled in, the function stays as the caller left it, possibly
    // empty, and MakeSerialKey then returns null.
    if (!platform.makeSerialKeyInput)
        platform.makeSerialKeyInput = [](const QString &devicePath, bool dsr, int sharedFd) {
            auto input = std::make_unique<SerialKeyInput>(devicePath, dsr);
            // A negative descriptor means there is none to share.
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
    if (!platform.manualText)
        platform.manualText = [] { return ManualText(QCoreApplication::applicationDirPath()); };
    if (!platform.documentsLocation)
        platform.documentsLocation = [] { return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation); };
    return platform;
}
}  // namespace platformdefaults
