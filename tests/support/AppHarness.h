#pragma once
// Starts the whole window with fakes at every platform edge: a recording
// sound device with named devices, a recording serial line, a message box
// that answers as told, listed serial ports, a URL opener that only records,
// and a settings file and Documents folder in a temporary folder.

#include "engine/IAudioDevice.h"
#include "shell/QtMessageBox.h"
#include "support/RecordingAudioDevice.h"
#include "support/RecordingMessageBox.h"

#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>
#include <memory>
#include <vector>

class CChildView;
class IKeyInput;
class ISerialLine;
class CMainFrame;
class PracticeController;
class CTelvaroApp;
class Ribbon;

class AppHarness {
public:
    AppHarness();
    ~AppHarness();

    // What the fakes offer; set before Start.
    QStringList deviceNames{QStringLiteral("Speakers"), QStringLiteral("USB Headset")};
    QStringList serialPorts;
    // The transceiver's serial line (default: none).
    std::function<std::unique_ptr<ISerialLine>()> makeSerialLine;
    bool noDocumentsFolder = false;
    // The installed manual the window finds ("": none).
    QString manualText = QStringLiteral("TELVARO(1)\n\nNAME\n       telvaro - learn to receive Morse code\n");
    // Real message boxes (QtMessageBox) instead of the recording one.
    bool realMessageBoxes = false;
    // The CW key on a serial line (default: none, so the keyboard keys).
    std::function<std::unique_ptr<IKeyInput>(const QString &devicePath, bool dsr, int sharedFd)> makeSerialKeyInput;
    // Called on every buffer the sound device is given.
    std::function<void()> onAudioWrite;
    // Makes every buffer take as long as it sounds, like a sound card, so
    // that a lesson lasts (sets onAudioWrite).
    void PlayInRealTime();
    // Picks the named device in the ribbon's Device list, as a learner's
    // choice there does; false when the list has no such device.
    bool ChooseDevice(const QString &name);

    // Starts the application; false when InitInstance failed.
    bool Start();
    // Ends it as the message loop's end would (main window destroyed).
    void Stop();

    QString SettingsPath() const;
    QString DocumentsPath() const;
    // Writes raw bytes as the settings file.
    void WriteSettingsFile(const QByteArray &content) const;

    CTelvaroApp &App() { return *_app; }
    CMainFrame &Frame();
    CChildView &View();
    // The practice behind the window: session, engine, command table, features.
    PracticeController &Practice();
    Ribbon &GetRibbon();

    RecordingMessageBox messages;
    RecordingAudioDevice::Log audioLog;
    std::vector<QUrl> openedUrls;

private:
    QTemporaryDir _dir;
    QtMessageBox _realMessages;
    std::unique_ptr<CTelvaroApp> _app;
};
