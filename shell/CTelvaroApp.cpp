/*
 * Starts the program in dependency order, tears it down again and lends its event loop to code
 * that has to wait. InitInstance must run first: it creates the store that Store() dereferences,
 * the main window and the dispatcher pointer that WaitMessages and WakeUp read. A wait ends in
 * PumpMessages and so in OnIdle, which also hangs on the dispatcher's aboutToBlock signal. The
 * window pointer is null before InitInstance, after a failed one and after ExitInstance.
 */
#include "shell/CTelvaroApp.h"

#include "shell/CAboutDlg.h"
#include "shell/CMainFrame.h"
#include "shell/PlatformDefaults.h"
#include "styles/LookStyle.h"
#include "training/CommandIds.h"
#include "training/PracticeSettings.h"
#include "training/QtProfileStore.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QStyleFactory>
#include <QTimer>
#include <QUrl>

CTelvaroApp::CTelvaroApp(AppPlatform platform) : _platform(platformdefaults::Complete(std::move(platform))) {}

// The window holds a reference to this object, so it goes while every member still lives. Left to
// member order, it would outlast the timer and the notice text.
CTelvaroApp::~CTelvaroApp()
{
    _pMainFrame.reset();
}

bool CTelvaroApp::InitInstance()
{
    QCoreApplication::setOrganizationName(QString::fromLatin1(CompanyKey));
    QCoreApplication::setApplicationName(QString::fromLatin1(ApplicationName));
    QGuiApplication::setApplicationDisplayName(QString::fromLatin1(ApplicationName));
    QGuiApplication::setDesktopFileName(QStringLiteral("telvaro"));
    // QApplication takes ownership of the style, so nothing here deletes it.
    QApplication::setStyle(new LookStyle(QStyleFactory::create(QStringLiteral("Fusion"))));
    // The panes' face, where it is not installed.
    QFont::insertSubstitutions(
        QStringLiteral("Arial Black"),
        {QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans"), QStringLiteral("FreeSans")});

    auto store = _platform.settingsFile.isEmpty() ? std::make_unique<QtProfileStore>()
                                                  : std::make_unique<QtProfileStore>(_platform.settingsFile);
    // Said once, in the status bar; the program goes on with the values in memory.
    store->SetWriteFailureHandler([this](const QString &why) {
        // A write can fail before the status bar exists. The text is kept for InitInstance to show
        // once the frame is ready; after that it is shown from here.
        _strSettingsNotice = QStringLiteral("Settings cannot be saved: %1.").arg(why);
        if (_bFrameReady && _pMainFrame)
            _pMainFrame->ShowActivity(_strSettingsNotice);
    });
    _pStore = std::move(store);
    CreateDocFolder();

    _pDispatcher = QAbstractEventDispatcher::instance();
    _pMainFrame = std::make_unique<CMainFrame>(*this);
    _iAppLook = practicesettings::ReadApplicationLook(*_pStore);
    if (!_pMainFrame->Create()) {
        _pMainFrame.reset();
        return false;
    }
    _bFrameReady = true;
    if (!_strSettingsNotice.isEmpty())
        _pMainFrame->ShowActivity(_strSettingsNotice);
    _pMainFrame->show();
    _pMainFrame->repaint();

    // The window is the connection's context object, so Qt drops the connection when the window is
    // destroyed.
    if (auto *dispatcher = QAbstractEventDispatcher::instance())
        QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, _pMainFrame.get(), [this] { OnIdle(); });
    return true;
}

int CTelvaroApp::ExitInstance(int exitCode)
{
    _pMainFrame.reset();
    return exitCode;
}

void CTelvaroApp::CreateDocFolder()
{
    const QString documents = _platform.documentsLocation();
    if (documents.isEmpty()) {
        _strDocFolder.clear();
        return;
    }
    _strDocFolder = QDir(documents).filePath(QString::fromLatin1(DocumentsSubFolder));
    // The Documents folder itself may be missing too; a failure shows later,
    // in the status bar, when a recording cannot start.
    QDir().mkpath(_strDocFolder);
}

// Nothing here waits for new events, so aboutToBlock cannot be counted on and the idle pass is
// called directly.
void CTelvaroApp::PumpMessages()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    OnIdle();
}

bool CTelvaroApp::WaitMessages(std::chrono::steady_clock::time_point deadline)
{
    QAbstractEventDispatcher *dispatcher = _pDispatcher.load();
    // instance() answers for the calling thread, so a worker thread finds a different dispatcher,
    // or null, and is turned away.
    if (!dispatcher || dispatcher != QAbstractEventDispatcher::instance())
        return false;  // not on the user-interface thread, or before InitInstance
    QCoreApplication::sendPostedEvents();
    // Taken after the posted events, whose handlers may use up time. Rounding up turns 0.4 ms into
    // 1 ms; rounding down would give 0, skip the sleep and make a looping caller spin. The cap of
    // 24 hours, 86,400,000 ms, fits the int that start() takes.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() > 0) {
        if (!_waitTimer) {
            _waitTimer = std::make_unique<QTimer>();
            _waitTimer->setSingleShot(true);
            _waitTimer->setTimerType(Qt::PreciseTimer);
        }
        // The timer's event ends the wait at the deadline at the latest.
        _waitTimer->start(static_cast<int>(std::min<int64_t>(left.count(), 24 * 3600 * 1000)));
        dispatcher->processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        // Another event may have ended the wait early, and the timer would then still fire later.
        _waitTimer->stop();
    }
    PumpMessages();
    return true;
}

void CTelvaroApp::WakeUp()
{
    if (QAbstractEventDispatcher *dispatcher = _pDispatcher.load())
        dispatcher->wakeUp();
}

void CTelvaroApp::OnIdle()
{
    // If refreshing the states leads back here, for instance through a pump, the inner call
    // returns at once.
    if (_bInIdle || !_pMainFrame)
        return;
    _bInIdle = true;
    _pMainFrame->UpdateCommandStates();
    _bInIdle = false;
}

bool CTelvaroApp::OnCommand(int id)
{
    if (id == cmd::ID_APP_ABOUT) {
        OnAppAbout();
        return true;
    }
    return false;
}

bool CTelvaroApp::OnUpdateCommand(int id, CommandState &)
{
    return id == cmd::ID_APP_ABOUT;
}

void CTelvaroApp::OnAppAbout()
{
    CAboutDlg about(_pMainFrame.get());
    about.exec();
}

bool CTelvaroApp::OpenUrl(const QUrl &url)
{
    return _platform.openUrl(url);
}
