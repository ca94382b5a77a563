#pragma once
// The application object: identity, the settings store, the documents
// folder, the main window, the message pump and the About command.
//
// 1. InitInstance: settings under "Marlund"/"Telvaro", the documents folder
//    "Telvaro" under the user's Documents folder (none found: nothing is
//    created and the path stays empty), the look from "ApplicationLook", then
//    the main window is constructed, created and shown.
// 2. PumpMessages dispatches every waiting event, then runs one idle pass that
//    refreshes the ribbon's command states; the same pass runs whenever the
//    event loop is about to wait. WaitMessages first sleeps in the event loop
//    until an event, a WakeUp (from any thread) or a deadline comes, so a
//    sender waiting for the sound card or a key costs nothing meanwhile.
// 3. Commands that neither the view nor the frame handle come here.
// 4. Settings that cannot be saved are said once in the status bar, with the
//    reason; the values in memory stay in use.

#include "shell/AppPlatform.h"
#include "shell/ribbon/CommandState.h"

#include <QString>
#include <atomic>
#include <chrono>
#include <memory>

class CMainFrame;
class IMessageBox;
class IProfileStore;
class QAbstractEventDispatcher;
class QTimer;
class QUrl;

class CTelvaroApp {
public:
    static constexpr const char *ApplicationId = "Orvane.Telvaro.123";
    static constexpr const char *CompanyKey = "Marlund";
    static constexpr const char *ApplicationName = "Telvaro";
    static constexpr const char *DocumentsSubFolder = "Telvaro";

    // Missing platform members are filled with the real implementations.
    explicit CTelvaroApp(AppPlatform platform);
    ~CTelvaroApp();
    CTelvaroApp(const CTelvaroApp &) = delete;
    CTelvaroApp &operator=(const CTelvaroApp &) = delete;

    bool InitInstance();
    int ExitInstance(int exitCode);

    void PumpMessages();
    bool WaitMessages(std::chrono::steady_clock::time_point deadline);
    void WakeUp();
    void OnIdle();

    bool OnCommand(int id);
    bool OnUpdateCommand(int id, CommandState &state);
    void OnAppAbout();

    CMainFrame *MainFrame() const { return _pMainFrame.get(); }
    IProfileStore &Store() { return *_pStore; }
    IMessageBox &Messages() { return *_platform.messages; }
    const AppPlatform &Platform() const { return _platform; }
    bool OpenUrl(const QUrl &url);

    QString _strDocFolder;
    int _iAppLook = 0;

private:
    void CreateDocFolder();

    AppPlatform _platform;
    std::unique_ptr<IProfileStore> _pStore;
    std::unique_ptr<CMainFrame> _pMainFrame;
    bool _bInIdle = false;
    bool _bFrameReady = false;                                      // the main window and its status bar exist
    QString _strSettingsNotice;                                     // why settings cannot be saved, once known
    std::atomic<QAbstractEventDispatcher *> _pDispatcher{nullptr};  // the user-interface thread's
    std::unique_ptr<QTimer> _waitTimer;
};
