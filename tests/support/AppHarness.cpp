/*
 * Runs a CTelvaroApp on an AppPlatform built from the harness's public fields. Start fixes the
 * message box choice and settings path; the lambdas read their fields whenever the application
 * calls them. The accessors dereference the running application, so they are valid only between
 * Start and Stop.
 */
#include "support/AppHarness.h"

#include "engine/IKeyInput.h"
#include "engine/ISerialLine.h"
#include "shell/CChildView.h"
#include "shell/CMainFrame.h"
#include "shell/CTelvaroApp.h"
#include "shell/PracticeController.h"
#include "shell/ribbon/Ribbon.h"
#include "shell/ribbon/RibbonComboBox.h"
#include "training/CommandIds.h"

#include <QDir>
#include <QFile>
#include <algorithm>
#include <chrono>
#include <thread>

AppHarness::AppHarness()
{
    // The folder exists even with noDocumentsFolder set; that flag only makes the reported
    // location empty.
    QDir(_dir.path()).mkdir(QStringLiteral("Documents"));
}

AppHarness::~AppHarness()
{
    Stop();
}

bool AppHarness::Start()
{
    AppPlatform platform;
    platform.messages = realMessageBoxes ? static_cast<IMessageBox *>(&_realMessages) : &messages;
    platform.makeAudioDevice = [this] {
        auto device = std::make_unique<RecordingAudioDevice>(&audioLog, deviceNames);
        // Looks up onAudioWrite at each write, so a hook set or replaced after the device was made
        // still takes effect.
        device->onWrite = [this] {
            if (onAudioWrite)
                onAudioWrite();
        };
        return std::unique_ptr<IAudioDevice>(std::move(device));
    };
    platform.makeSerialLine = [this] { return makeSerialLine ? makeSerialLine() : std::unique_ptr<ISerialLine>(); };
    platform.serialPortNames = [this] { return serialPorts; };
    platform.makeSerialKeyInput = [this](const QString &devicePath, bool dsr, int sharedFd) {
        return makeSerialKeyInput ? makeSerialKeyInput(devicePath, dsr, sharedFd) : std::unique_ptr<IKeyInput>();
    };
    platform.openUrl = [this](const QUrl &url) {
        openedUrls.push_back(url);
        return true;
    };
    platform.manualText = [this] { return manualText; };
    platform.documentsLocation = [this] { return noDocumentsFolder ? QString() : DocumentsPath(); };
    platform.settingsFile = SettingsPath();
    _app = std::make_unique<CTelvaroApp>(std::move(platform));
    return _app->InitInstance();
}

void AppHarness::Stop()
{
    // The check lets the destructor call this again after a test has already stopped the
    // application.
    if (_app) {
        _app->ExitInstance(0);
        _app.reset();
    }
}

QString AppHarness::SettingsPath() const
{
    return _dir.filePath(QStringLiteral("Telvaro.ini"));
}

QString AppHarness::DocumentsPath() const
{
    return _dir.filePath(QStringLiteral("Documents"));
}

void AppHarness::WriteSettingsFile(const QByteArray &content) const
{
    QFile file(SettingsPath());
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(content);
}

CMainFrame &AppHarness::Frame()
{
    return *_app->MainFrame();
}

CChildView &AppHarness::View()
{
    return _app->MainFrame()->View();
}

PracticeController &AppHarness::Practice()
{
    return _app->MainFrame()->Practice();
}

Ribbon &AppHarness::GetRibbon()
{
    return _app->MainFrame()->GetRibbon();
}

void AppHarness::PlayInRealTime()
{
    onAudioWrite = [this] {
        const auto &buffer = audioLog.buffers.back();
        // The floor of 1 keeps the division below from dividing by zero.
        const int rateHz = std::max(1, audioLog.openRates.empty() ? 1 : audioLog.openRates.back());
        // Two values make one stereo frame: 4410 values at 44100 Hz are 2205 frames, so the sleep
        // is 50000 microseconds. Widening to int64_t first keeps the product from overflowing.
        std::this_thread::sleep_for(std::chrono::microseconds(int64_t(buffer.size()) / 2 * 1000000 / rateHz));
    };
}

bool AppHarness::ChooseDevice(const QString &name)
{
    RibbonComboBox *devices = GetRibbon().FindLast<RibbonComboBox>(cmd::ID_CB_SCOUT);
    if (!devices || !devices->SelectItem(name))
        return false;
    // Sent only after the name was selected, so an unknown name triggers no command.
    GetRibbon().SendCommand(cmd::ID_CB_SCOUT);
    return true;
}
