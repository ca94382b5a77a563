#pragma once
// The platform edges the window reaches through, gathered so that tests can
// put fakes in their place. Every empty member means the real thing.

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class IAudioDevice;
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
    // The serial ports for the Tranceiver and Key lists, sorted (default: discovery).
    std::function<QStringList()> serialPortNames;
    // Opens a web page or a mail address (default: QDesktopServices).
    std::function<bool(const QUrl &)> openUrl;
    // The user's Documents folder; "" when there is none (default: QStandardPaths).
    std::function<QString()> documentsLocation;
    // The settings file (default: the learner's QSettings store).
    QString settingsFile;
};
