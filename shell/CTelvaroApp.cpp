#include "shell/CTelvaroApp.h"

#include "shell/CAboutDlg.h"
#include "shell/CMainFrame.h"
#include "shell/PlatformDefaults.h"
#include "training/CommandIds.h"
#include "training/PracticeSettings.h"
#include "training/QtProfileStore.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QStyleFactory>
#include <QUrl>

CTelvaroApp::CTelvaroApp(AppPlatform platform) : _platform(platformdefaults::Complete(std::move(platform))) {}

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
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    // The panes' face, where it is not installed.
    QFont::insertSubstitutions(QStringLiteral("Arial Black"),
                               {QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans"), QStringLiteral("FreeSans")});

    _pStore = _platform.settingsFile.isEmpty() ? std::make_unique<QtProfileStore>()
                                               : std::make_unique<QtProfileStore>(_platform.settingsFile);
    CreateDocFolder();

    _pMainFrame = std::make_unique<CMainFrame>(*this);
    _iAppLook = practicesettings::ReadApplicationLook(*_pStore);
    if (!_pMainFrame->Create()) {
        _pMainFrame.reset();
        return false;
    }
    _pMainFrame->show();
    _pMainFrame->repaint();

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
    QDir().mkdir(_strDocFolder);  // an existing folder is fine; a failure shows later as a failed recording
}

void CTelvaroApp::PumpMessages()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    OnIdle();
}

void CTelvaroApp::OnIdle()
{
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
