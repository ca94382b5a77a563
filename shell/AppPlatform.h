#pragma once
// The platform edges the window reaches through, gathered so that tests can
// put fakes in their place. Every empty member means the real thing.

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class IAudioDevice;
class IKeyInput;
class IMessageBox;
class ISerialLine;
class ISidetone;
class QUrl;

struct AppPlatform {
    // Message boxes (required).
    IMessageBox *messages = nullptr;
    // The sound device the engine plays through (default: SDL).
    std::function<std::unique_ptr<IAudioDevice>()> makeAudioDevice;
    // The serial line the engine keys (default: QSerialPort).
    std::function<std::unique_ptr<ISerialLine>()> makeSerialLine;
    // The sidetone of sending practice (default: a small SDL stream).
    std::function<std::unique_ptr<ISidetone>()> makeSidetone;
    // The CW key on a serial port's CTS (or DSR) line; sharedFd is the open
    // descriptor of the transceiver's port when it is the same port, else -1
    // (default: SerialKeyInput on the system's calls; none where there is no
    // such input).
    std::function<std::unique_ptr<IKeyInput>(const QString &devicePath, bool dsr, int sharedFd)> makeSerialKeyInput;
    // The serial ports for the Tranceiver and Key lists, sorted (default: discovery).
    std::function<QStringList()> serialPortNames;
    // Opens a web page or a mail address (default: QDesktopServices).
    std::function<bool(const QUrl &)> openUrl;
    // The installed manual as plain text; "" when there is none (default:
    // the manual page telvaro(1), through man).
    std::function<QString()> manualText;
    // The user's Documents folder; "" when there is none (default: QStandardPaths).
    std::function<QString()> documentsLocation;
    // The settings file (default: the learner's QSettings store).
    QString settingsFile;
};
