#include "shell/CMainFrame.h"

#include "engine/CWTransmitter.h"
#include "engine/IMessageBox.h"
#include "engine/KestSoundCardTX.h"
#include "engine/SerialPortEnumerator.h"
#include "shell/CChildView.h"
#include "shell/CTelvaroApp.h"
#include "shell/PaneEdit.h"
#include "shell/ribbon/Ribbon.h"
#include "shell/ribbon/RibbonComboBox.h"
#include "shell/RibbonDefinition.h"
#include "shell/RibbonIcons.h"
#include "shell/dlgSHowMorseCode.h"
#include "styles/LookCatalogue.h"
#include "training/CommandIds.h"
#include "training/DeviceListSelection.h"
#include "training/IProfileStore.h"
#include "training/PracticeSession.h"
#include "training/PracticeSettings.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QLayout>
#include <QShortcut>
#include <QStatusBar>
#include <QUrl>
#include <utility>

namespace {
// Where the addresses of the help, web, support and error-report commands are kept.
const QString kLinksSection = QStringLiteral("LINKS");
const QString kHelpKey = QStringLiteral("HELPURL");
const QString kWebKey = QStringLiteral("WEBURL");
const QString kSupportKey = QStringLiteral("SUPPORTURL");
const QString kSupportMailKey = QStringLiteral("SUPPORTEMAIL");
const QString kDefaultHelp = QStringLiteral("https://telvaro.example.org/help/");
const QString kDefaultWeb = QStringLiteral("https://telvaro.example.org/");
const QString kDefaultSupport = QStringLiteral("https://telvaro.example.org/forum/");
const QString kDefaultSupportMail = QStringLiteral("support@telvaro.example.org");

bool IsLookId(int id)
{
    return (id >= cmd::ID_VIEW_APPLOOK_WIN_2000 && id <= cmd::ID_VIEW_APPLOOK_WINDOWS_7) ||
           id == cmd::ID_VIEW_APPLOOK_WINDOWS10;
}
}  // namespace

CMainFrame::CMainFrame(CTelvaroApp &app) : _app(app)
{
    setObjectName(QStringLiteral("MainFrame"));
    setAccessibleName(QStringLiteral("Telvaro"));
    _pRibbon = new Ribbon(this);
    _pView = new CChildView(app, *_pRibbon, this);
}

CMainFrame::~CMainFrame()
{
    // The practice view goes first, before the ribbon it works on.
    delete takeCentralWidget();
    _pView = nullptr;
}

bool CMainFrame::Create()
{
    setWindowTitle(QStringLiteral("Telvaro"));
    setWindowIcon(ribbonicons::ApplicationIcon());

    ribbondefinition::Build(*_pRibbon, QUrl(WebUrl()).host());
    setMenuWidget(_pRibbon);
    connect(_pRibbon, &Ribbon::commandTriggered, this, [this](int id) { ExecuteCommand(id); });
    // A collapsed panel's popup that closes gives the keyboard back to the copy, as a command does.
    connect(_pRibbon, &Ribbon::popupClosed, this, &CMainFrame::FocusLowerPane);
    RestoreRibbonCategory();
    // Typed copy is never taken as a command while a sender runs.
    _pRibbon->SetKeyTipsAllowed([this] { return !_pView || !_pView->Session().SenderRunning(); });

    setCentralWidget(_pView);
    if (!_pView->Create())
        return false;

    // The panes keep no accessible name of their own: a screen reader reads
    // the text shown ("Idle", "01:05"), and every new text is announced to it
    // as a name change. The description says which pane it is.
    _pActivityPane = new QLabel(QStringLiteral("Idle"));
    _pActivityPane->setObjectName(QStringLiteral("ActivityPane"));
    _pActivityPane->setAccessibleDescription(QStringLiteral("Activity"));
    _pLessonTimePane = new QLabel(QStringLiteral("Lesson Time"));
    _pLessonTimePane->setObjectName(QStringLiteral("LessonTimePane"));
    _pLessonTimePane->setAccessibleDescription(QStringLiteral("Lesson time"));
    // The score of the last Compare Text stays here after its message box is
    // closed, reachable with Tab from the panes; hidden until there is one.
    _pScorePane = new QLabel;
    _pScorePane->setObjectName(QStringLiteral("ScorePane"));
    _pScorePane->setAccessibleDescription(QStringLiteral("Score of the last comparison"));
    _pScorePane->setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
    _pScorePane->setFocusPolicy(Qt::TabFocus);
    _pScorePane->hide();
    statusBar()->setAccessibleName(QStringLiteral("Status"));
    statusBar()->addWidget(_pActivityPane, 1);
    statusBar()->addWidget(_pScorePane);
    statusBar()->addPermanentWidget(_pLessonTimePane);

    using namespace cmd;
    for (const looks::Look &look : looks::All())
        _commands[look.id] = [this, id = look.id] { ApplyLook(id); };
    _commands[ID_BT_SHOWMORSETABLE] = [this] { OnShowMorseTable(); };
    _commands[ID_HELP] = [this] { OnHelp(); };
    _commands[ID_FILE_WEBLOCATION] = [this] { OnWebLocation(); };
    _commands[ID_FILE_TECHNICALSUPPORT] = [this] { OnTechnicalSupport(); };
    _commands[ID_FILE_ERRORREPORT] = [this] { OnErrorReport(); };
    _commands[ID_FILE_LIVEUPDATE] = [this] { OnLiveUpdate(); };
    _commands[ID_APP_EXIT] = [this] { close(); };
    InstallAccelerators();

    ApplyLook(_app._iAppLook);
    FitToScreen();
    FillSoundCardList();
    _pView->OnIniCWDeviceSerialorSoundcard();
    UpdateCommandStates();
    return true;
}

void CMainFrame::RestoreRibbonCategory()
{
    const QString shown = _app.Store().GetProfileString(settingskeys::Settings, settingskeys::RibbonCategory, QString());
    _pRibbon->SetCurrentCategory(std::max(0, _pRibbon->FindCategory(shown)));
    connect(_pRibbon, &Ribbon::categoryChanged, this, [this](int index) {
        _app.Store().WriteProfileString(settingskeys::Settings, settingskeys::RibbonCategory,
                                        _pRibbon->CategoryName(index));
        // The copy goes on into the lower pane whichever category is shown.
        FocusLowerPane();
    });
}

void CMainFrame::FitToScreen()
{
    // Wide enough for the whole ribbon where the screen allows it.
    QSize size(std::max(1000, _pRibbon->PreferredWidth() + 4), 700);
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        size = size.boundedTo(screen->availableSize());
    resize(size);
}

void CMainFrame::InstallAccelerators()
{
    auto bind = [this](QKeySequence keys, int id) {
        auto *shortcut = new QShortcut(keys, this);
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this, [this, id] { ExecuteCommand(id); });
    };
    bind(QKeySequence(Qt::CTRL | Qt::Key_Return), cmd::ID_ACTIONS_STARTCW);
    bind(QKeySequence(Qt::CTRL | Qt::Key_Enter), cmd::ID_ACTIONS_STARTCW);
    bind(QKeySequence(Qt::CTRL | Qt::Key_S), cmd::ID_ACTIONS_STOPCW);
    for (auto [keys, next] : {std::pair{QKeySequence(Qt::Key_F6), true}, std::pair{QKeySequence(Qt::SHIFT | Qt::Key_F6), false}}) {
        auto *shortcut = new QShortcut(keys, this);
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this, [this, next = next] { next ? OnNextPane() : OnPrevPane(); });
    }
}

void CMainFrame::ExecuteCommand(int id)
{
    // Like a menu choice, a command runs only while it is enabled.
    CommandState state;
    if (!(OnUpdateCmdMsg(id, state) && !state.enabled))
        OnCmdMsg(id);
    // A sender that just returned leaves its commands disabled in the last
    // refresh it made; refresh now, not only when the event loop next idles.
    UpdateCommandStates();
    FocusLowerPane();
}

void CMainFrame::FocusLowerPane()
{
    if (_pView && _pView->LowerPane())
        _pView->LowerPane()->setFocus(Qt::OtherFocusReason);
}

void CMainFrame::OnNextPane()
{
    if (!_pView || !_pView->LowerPane())
        return;
    QWidget *lower = _pView->LowerPane();
    QWidget *upper = _pView->UpperPane();
    (lower->hasFocus() ? upper : lower)->setFocus(Qt::TabFocusReason);
}

void CMainFrame::OnPrevPane()
{
    // Two panes: the previous one is the next one.
    OnNextPane();
}

// --- routing ---------------------------------------------------------------------------

bool CMainFrame::OnCmdMsg(int id)
{
    if (_pView && _pView->OnCommand(id))
        return true;
    if (auto it = _commands.find(id); it != _commands.end()) {
        it->second();
        return true;
    }
    return _app.OnCommand(id);
}

bool CMainFrame::OnUpdateCmdMsg(int id, CommandState &state)
{
    if (_pView && _pView->OnUpdateCommand(id, state))
        return true;
    if (IsLookId(id)) {
        state.radio = (id == _app._iAppLook);
        return true;
    }
    if (_commands.count(id))
        return true;
    return _app.OnUpdateCommand(id, state);
}

void CMainFrame::UpdateCommandStates()
{
    _pRibbon->UpdateCommandStates([this](int id, CommandState &state) { return OnUpdateCmdMsg(id, state); });
}

// --- status bar --------------------------------------------------------------------------

void CMainFrame::ShowActivity(const QString &text)
{
    _pActivityPane->setText(text);
    statusBar()->layout()->activate();
    statusBar()->repaint();
}

void CMainFrame::ShowLessonTime(const QString &text)
{
    _pLessonTimePane->setText(text);
    statusBar()->layout()->activate();
    statusBar()->repaint();
}

void CMainFrame::ShowScore(const QString &text)
{
    _pScorePane->setText(text);
    _pScorePane->show();
    statusBar()->layout()->activate();
    statusBar()->repaint();
}

// --- looks -------------------------------------------------------------------------------

void CMainFrame::ApplyLook(int id)
{
    QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    _app._iAppLook = id;
    const looks::Look look = looks::ForId(id);
    _visuals.Apply(look.known ? look.schemeName : QString(), this);
    switch (look.appButton) {
    case looks::AppButton::ImageF45:
        _pRibbon->SetApplicationButtonImage(true);
        _pRibbon->SetApplicationButtonText(QStringLiteral("f"));
        _pRibbon->SetApplicationButtonSize(QSize(45, 45));
        break;
    case looks::AppButton::NoImage56:
        _pRibbon->SetApplicationButtonImage(false);
        _pRibbon->SetApplicationButtonText(Ribbon::ApplicationButtonDefaultText());
        _pRibbon->SetApplicationButtonSize(QSize(56, 45));
        break;
    case looks::AppButton::Unchanged:
        break;
    }
    _pRibbon->SetWindows7Look(look.windows7Appearance);
    _pRibbon->RecalcLayout();
    repaint();
    _app.Store().WriteInt(settingskeys::ApplicationLook, id);
    QApplication::restoreOverrideCursor();
}

// --- device lists --------------------------------------------------------------------------

void CMainFrame::FillSoundCardList()
{
    auto *list = _pRibbon->FindLast<RibbonComboBox>(cmd::ID_CB_SCOUT);
    if (list) {
        list->RemoveAllItems();
        KestSoundCardTX &soundCard = _pView->Engine().SoundCard();
        QStringList names;
        for (int i = 0; i < soundCard.DeviceCount(); ++i)
            names.append(soundCard.DeviceName(i));
        const QStringList items = DeviceListSelection::SoundCardItems(names);
        for (const QString &item : items)
            list->AddItem(item);
        list->SelectItem(DeviceListSelection::SoundCardItem(items, practicesettings::ReadSoundCard(_app.Store())));
    }
    FillSerialLists();
}

void CMainFrame::FillSerialLists()
{
    auto *trx = _pRibbon->FindLast<RibbonComboBox>(cmd::ID_CB_CW);
    auto *key = _pRibbon->FindLast<RibbonComboBox>(cmd::ID_CB_KEY);
    if (!trx || !key)
        return;
    trx->RemoveAllItems();
    key->RemoveAllItems();
    const QStringList ports = _app.Platform().serialPortNames();
    const QStringList trxItems = TransceiverChoices(ports);
    const QStringList keyItems = KeyChoices(ports);
    for (const QString &choice : trxItems)
        trx->AddItem(choice);
    for (const QString &choice : keyItems)
        key->AddItem(choice);
    trx->SelectItem(DeviceListSelection::TransceiverItem(trxItems, practicesettings::ReadCwPtt(_app.Store())));
    key->SelectItem(DeviceListSelection::KeyItem(keyItems));
}

// --- frame commands --------------------------------------------------------------------------

void CMainFrame::OnShowMorseTable()
{
    auto *table = new dlgSHowMorseCode(this);
    table->setAttribute(Qt::WA_DeleteOnClose);
    table->show();
}

QString CMainFrame::Address(const QString &key, const QString &fallback) const
{
    const QString value = _app.Store().GetProfileString(kLinksSection, key, fallback).trimmed();
    return value.isEmpty() ? fallback : value;
}

QString CMainFrame::HelpUrl() const { return Address(kHelpKey, kDefaultHelp); }
QString CMainFrame::WebUrl() const { return Address(kWebKey, kDefaultWeb); }
QString CMainFrame::SupportUrl() const { return Address(kSupportKey, kDefaultSupport); }
QString CMainFrame::SupportEmail() const { return Address(kSupportMailKey, kDefaultSupportMail); }

QString CMainFrame::ErrorReportMailto() const
{
    const QString lineBreak = QStringLiteral("%0d%0a");
    return QStringLiteral("mailto:") + SupportEmail() + QStringLiteral("?subject=Telvaro Error Report") +
           QStringLiteral("&body=Describe here the problem you have.") + lineBreak + lineBreak;
}

void CMainFrame::OnHelp()
{
    _app.OpenUrl(QUrl(HelpUrl()));
}

void CMainFrame::OnWebLocation()
{
    _app.OpenUrl(QUrl(WebUrl()));
}

void CMainFrame::OnTechnicalSupport()
{
    _app.OpenUrl(QUrl(SupportUrl()));
}

void CMainFrame::OnErrorReport()
{
    _app.OpenUrl(QUrl(ErrorReportMailto(), QUrl::TolerantMode));
}

void CMainFrame::OnLiveUpdate()
{
    _app.Messages().Show(QStringLiteral("Not Implemented Yet!!!"), QStringLiteral("Telvaro"), IMessageBox::Icon::Error,
                         IMessageBox::Buttons::Ok);
}

// --- window events ---------------------------------------------------------------------------

void CMainFrame::closeEvent(QCloseEvent *event)
{
    if (_pView && !_pView->Session().OnCloseRequest()) {
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
}

void CMainFrame::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        FocusLowerPane();
}

void CMainFrame::focusInEvent(QFocusEvent *event)
{
    QMainWindow::focusInEvent(event);
    if (_pView)
        _pView->setFocus();
}
