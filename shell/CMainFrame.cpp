/*
 * Builds the main window and joins its parts: the ribbon sends command ids, the practice
 * controller and two further handlers answer them, and the status bar shows the results. The
 * ribbon, its popups and the accelerators lead to ExecuteCommand or straight back to the lower
 * pane, so that typing goes on there. The constructor makes only the ribbon, the view and the
 * controller; Create adds the status panes and the announcer, which several methods use without a
 * check. Looks, ribbon category and device choices are read from the application's store, and the
 * first two are written back when they change.
 */
#include "shell/CMainFrame.h"

#include "engine/CWTransmitter.h"
#include "engine/IMessageBox.h"
#include "engine/KestSoundCardTX.h"
#include "engine/SerialPortEnumerator.h"
#include "shell/AccessibleAnnouncer.h"
#include "shell/CChildView.h"
#include "shell/CTelvaroApp.h"
#include "shell/DeviceListCommands.h"
#include "shell/HearTableDialog.h"
#include "shell/PaneEdit.h"
#include "shell/PracticeController.h"
#include "shell/RibbonDefinition.h"
#include "shell/RibbonIcons.h"
#include "shell/WindowPlacement.h"
#include "shell/dlgSHowMorseCode.h"
#include "shell/ribbon/Ribbon.h"
#include "shell/ribbon/RibbonButton.h"
#include "shell/ribbon/RibbonComboBox.h"
#include "shell/ribbon/RibbonEditBox.h"
#include "styles/LookCatalogue.h"
#include "training/CommandIds.h"
#include "training/DeviceListSelection.h"
#include "training/IProfileStore.h"
#include "training/PracticeSession.h"
#include "training/PracticeSettings.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QPlainTextEdit>
#include <QScreen>
#include <QShortcut>
#include <QStatusBar>
#include <QTabBar>
#include <QUrl>
#include <QVBoxLayout>
#include <memory>
#include <optional>
#include <utility>

namespace {
// Where the addresses of the help, web, support and error-report commands are kept.
const QString kLinksSection = QStringLiteral("LINKS");
const QString kHelpKey = QStringLiteral("HELPURL");
const QString kWebKey = QStringLiteral("WEBURL");
const QString kSupportKey = QStringLiteral("SUPPORTURL");
const QString kSupportMailKey = QStringLiteral("SUPPORTEMAIL");
}  // namespace

// The order matters: the view takes the ribbon by reference, and the controller takes the view and
// the ribbon. The two callbacks bring scores back to the status bar, whose panes exist only once
// Create has run.
CMainFrame::CMainFrame(CTelvaroApp &app) : _app(app)
{
    setObjectName(QStringLiteral("MainFrame"));
    setAccessibleName(QStringLiteral("Telvaro"));
    _pRibbon = new Ribbon(this);
    _pView = new CChildView(app, *_pRibbon, this);
    _pPractice = std::make_unique<PracticeController>(
        app, *this, *_pView, *_pRibbon, [this](const QString &score) { ShowScore(score); },
        [this](const QString &hint) { ShowScoreHint(hint); });
}

CMainFrame::~CMainFrame()
{
    // The practice goes first, then the view it writes, before the ribbon
    // both work on.
    _pPractice.reset();
    // takeCentralWidget gives up the window's ownership, so the view is deleted here and not later
    // with the other children. If Create never installed it, the call returns null and the view
    // goes as an ordinary child.
    delete takeCentralWidget();
    // Focus handling tests this pointer, so events that arrive during the rest of the teardown
    // skip the view.
    _pView = nullptr;
}

// Returns false only when the view cannot be created; the steps after it, from the practice
// controller to the device lists, are then not run.
bool CMainFrame::Create()
{
    setWindowTitle(QStringLiteral("Telvaro"));
    setWindowIcon(ribbonicons::ApplicationIcon());

    ribbondefinition::Build(*_pRibbon, QUrl(WebUrl()).host());
    // Puts the ribbon in the place of the menu bar, above the central widget and across the full
    // width.
    setMenuWidget(_pRibbon);
    connect(_pRibbon, &Ribbon::commandTriggered, this, [this](int id) { ExecuteCommand(id); });
    // A collapsed panel's popup that closes gives the keyboard back to the copy, as a command does.
    connect(_pRibbon, &Ribbon::popupClosed, this, &CMainFrame::FocusLowerPane);
    // The Tab round through the ribbon starts at Compare Text (a Tab or two
    // from the copy) and ends back in the copy; Escape ends it at once.
    _pRibbon->SetKeyboardRound(
        [this]() -> QWidget * { return _pRibbon->FindLast<RibbonButton>(cmd::ID_ACTIONS_COMPARETEXT); });
    connect(_pRibbon, &Ribbon::keyboardLeft, this, &CMainFrame::FocusLowerPane);
    // Must follow Build, since the stored category is looked up by name among the categories
    // already there.
    RestoreRibbonCategory();
    // Typed copy is never taken as a command while a sender runs.
    _pRibbon->SetKeyTipsAllowed([this] { return !_pPractice || !_pPractice->Session().SenderRunning(); });

    setCentralWidget(_pView);
    if (!_pView->Create())
        return false;
    _pPractice->Create();
    // Made before any score can be shown, because ShowScore uses the announcer without testing it.
    // The session gets a reference to the same object.
    _pAnnouncer = new AccessibleAnnouncer(statusBar());
    _pPractice->Session().SetAnnouncer(*_pAnnouncer);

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
    _pScoreHintPane = new QLabel;
    _pScoreHintPane->setObjectName(QStringLiteral("ScoreHintPane"));
    _pScoreHintPane->setAccessibleDescription(QStringLiteral("Aligned score of the last comparison"));
    _pScoreHintPane->setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
    _pScoreHintPane->hide();
    statusBar()->setAccessibleName(QStringLiteral("Status"));
    statusBar()->addWidget(_pActivityPane, 1);
    statusBar()->addWidget(_pScorePane);
    statusBar()->addWidget(_pScoreHintPane);
    statusBar()->addPermanentWidget(_pLessonTimePane);
    // After the copy come its score (once there is one) and Compare Text, a
    // Tab or two from the lower pane rather than a round of the ribbon.
    if (_pView->LowerPane())
        _pView->LowerPane()->installEventFilter(this);
    // The lower pane and the score share one filter; eventFilter tells them apart by the watched
    // object.
    _pScorePane->installEventFilter(this);

    using namespace cmd;
    // Each look's id is copied into its handlers, as the loop variable is gone by the time they
    // run. The radio mark compares that id with the application's current look, so choosing
    // another look moves the mark at the next refresh.
    for (const looks::Look &look : looks::All())
        _commands.Add(
            look.id, [this, id = look.id] { ApplyLook(id); },
            [this, id = look.id](CommandTable::State &s) { s.radio = (id == _app._iAppLook); });
    _commands.Add(ID_BT_SHOWMORSETABLE, [this] { OnShowMorseTable(); });
    _commands.Add(ID_BT_HEAR_TABLE, [this] { OnHearTable(); });
    _commands.Add(ID_HELP, [this] { OnHelp(); });
    _commands.Add(ID_FILE_WEBLOCATION, [this] { OnWebLocation(); });
    _commands.Add(ID_FILE_TECHNICALSUPPORT, [this] { OnTechnicalSupport(); });
    _commands.Add(ID_FILE_ERRORREPORT, [this] { OnErrorReport(); });
    _commands.Add(ID_FILE_LIVEUPDATE, [this] { OnLiveUpdate(); });
    // Goes through closeEvent like the window's own close button, so the session can refuse it
    // too.
    _commands.Add(ID_APP_EXIT, [this] { close(); });
    InstallAccelerators();

    // The look comes before FitToScreen, so the ribbon's preferred width is measured with that
    // look's application button in place.
    ApplyLook(_app._iAppLook);
    FitToScreen();
    FillSoundCardList();
    // Runs after the lists are filled, so that the practice side finds their items and selections
    // in place.
    _pPractice->DeviceLists().OnIniCWDeviceSerialorSoundcard();
    UpdateCommandStates();
    return true;
}

void CMainFrame::RestoreRibbonCategory()
{
    const QString shown =
        _app.Store().GetProfileString(settingskeys::Settings, settingskeys::RibbonCategory, QString());
    // A name that is not found, as on a first start with nothing stored, gives a negative index,
    // which max turns into the first category.
    _pRibbon->SetCurrentCategory(std::max(0, _pRibbon->FindCategory(shown)));
    // Connected only after the stored category is set, so restoring it neither writes the setting
    // again nor moves the focus.
    connect(_pRibbon, &Ribbon::categoryChanged, this, [this](int index) {
        _app.Store().WriteProfileString(settingskeys::Settings, settingskeys::RibbonCategory,
                                        _pRibbon->CategoryName(index));
        // The copy goes on into the lower pane whichever category is shown,
        // unless the learner moves through the tabs with the keyboard.
        if (QApplication::focusWidget() != _pRibbon->Tabs())
            FocusLowerPane();
    });
}

void CMainFrame::FitToScreen()
{
    // Most of the screen, centred; wide enough for the whole ribbon where the
    // screen allows it.
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen) {
        // With no screen to measure, the window is at least 1000 pixels wide: a ribbon preferring
        // 1200 gives 1204, one preferring 900 gives 1000.
        resize(std::max(1000, _pRibbon->PreferredWidth() + 4), 700);
        return;
    }
    setGeometry(windowplacement::FirstStartGeometry(screen->availableGeometry(), _pRibbon->PreferredWidth() + 4));
}

void CMainFrame::InstallAccelerators()
{
    // Each shortcut works wherever the focus is in this window and calls ExecuteCommand, so a
    // disabled command stays disabled from the keyboard too. The id is captured by value because
    // the handler outlives this function.
    auto bind = [this](const QKeySequence &keys, int id) {
        auto *shortcut = new QShortcut(keys, this);
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this, [this, id] { ExecuteCommand(id); });
    };
    bind(QKeySequence(Qt::CTRL | Qt::Key_Return), cmd::ID_ACTIONS_STARTCW);
    // Qt reports the keypad's Enter as a key of its own, so it needs a second binding beside
    // Return.
    bind(QKeySequence(Qt::CTRL | Qt::Key_Enter), cmd::ID_ACTIONS_STARTCW);
    bind(QKeySequence(Qt::CTRL | Qt::Key_S), cmd::ID_ACTIONS_STOPCW);
    // The commands a learner uses every minute, on keys neither Qt nor a
    // screen reader takes; their tooltips name them.
    for (const ribbondefinition::FunctionKey &key : ribbondefinition::FunctionKeys())
        bind(QKeySequence(key.key), key.id);
    // F6 does not go through ExecuteCommand, which ends by focusing the lower pane and would undo
    // a move to the upper one.
    for (auto [keys, next] :
         {std::pair{QKeySequence(Qt::Key_F6), true}, std::pair{QKeySequence(Qt::SHIFT | Qt::Key_F6), false}}) {
        auto *shortcut = new QShortcut(keys, this);
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this, [this, next = next] { next ? OnNextPane() : OnPrevPane(); });
    }
}

void CMainFrame::ExecuteCommand(int id)
{
    // A list or edit box changed from the keyboard: its new value is told
    // once the focus is back in the copy (a focus change would cut it short).
    RibbonElement *changed = nullptr;
    // The focus has to be examined before the command runs, because FocusLowerPane below takes it
    // out of the ribbon. Several elements can carry the same id; the one whose widget holds the
    // focus is wanted.
    if (QWidget *focus = QApplication::focusWidget(); focus && _pAnnouncer && _pRibbon->isAncestorOf(focus)) {
        for (RibbonElement *element : _pRibbon->GetElementsByID(id))
            if (QWidget *w = element->Widget(); w && w->isAncestorOf(focus) &&
                                                (element->GetKind() == RibbonElement::Kind::ComboBox ||
                                                 element->GetKind() == RibbonElement::Kind::EditBox))
                changed = element;
    }
    // Like a menu choice, a command runs only while it is enabled.
    CommandState state;
    // Only a command that some handler knows and reports as disabled is held back. When no handler
    // gives a state, OnUpdateCmdMsg returns false and the id is still passed on to OnCmdMsg.
    if (!(OnUpdateCmdMsg(id, state) && !state.enabled))
        OnCmdMsg(id);
    // A sender that just returned leaves its commands disabled in the last
    // refresh it made; refresh now, not only when the event loop next idles.
    UpdateCommandStates();
    FocusLowerPane();
    // When nothing was changed from the keyboard, the pointer is null, both casts give null and
    // nothing is announced. The value is read after the command, so it is the one the control
    // ended up with.
    if (auto *list = dynamic_cast<RibbonComboBox *>(changed))
        _pAnnouncer->Announce(list->accessibleName() + QLatin1Char(' ') + list->GetEditText());
    else if (auto *edit = dynamic_cast<RibbonEditBox *>(changed))
        _pAnnouncer->Announce(edit->accessibleName() + QLatin1Char(' ') + edit->GetEditText());
}

bool CMainFrame::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && _pView && (watched == _pView->LowerPane() || watched == _pScorePane)) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Only a plain Tab is handled; Shift+Tab and other combinations keep Qt's usual behaviour.
        if (key->key() == Qt::Key_Tab && key->modifiers() == Qt::NoModifier) {
            QWidget *compare = _pRibbon->FindLast<RibbonButton>(cmd::ID_ACTIONS_COMPARETEXT);
            // From the copy the next stop is the score if one is shown, otherwise Compare Text;
            // from the score it is Compare Text.
            QWidget *next = watched == _pView->LowerPane() && _pScorePane->isVisible() ? _pScorePane : compare;
            // If the target is missing, hidden with its ribbon category or disabled, the key goes
            // on to the base class. Returning true consumes it, so that the pane does not handle
            // the same Tab as well.
            if (next && next->isVisible() && next->isEnabled()) {
                next->setFocus(Qt::TabFocusReason);
                return true;
            }
        }
    }
    return QMainWindow::eventFilter(watched, event);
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
    // When neither pane has the focus, for instance while it is in the ribbon, the lower pane gets
    // it.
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
    // The first handler that accepts the id ends the search, so an id in the practice table hides
    // the same id in the frame's table or the application.
    if (_pPractice && _pPractice->Commands().Execute(id))
        return true;
    if (_commands.Execute(id))
        return true;
    return _app.OnCommand(id);
}

bool CMainFrame::OnUpdateCmdMsg(int id, CommandState &state)
{
    // The tables work on a copy, written back only when one of them knows the id. Otherwise the
    // application receives the caller's state untouched.
    CommandTable::State tableState{state.enabled, state.checked, state.radio};
    if ((_pPractice && _pPractice->Commands().Update(id, tableState)) || _commands.Update(id, tableState)) {
        state = CommandState{tableState.enabled, tableState.checked, tableState.radio};
        return true;
    }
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
    // Laying out and repainting at once shows the text even if the caller does not return to the
    // event loop soon, as during a run. The layout goes first so that the label is drawn at its
    // new width.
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
    // simplified turns line breaks and runs of spaces into single spaces, so "90 %\n45 of 50" is
    // spoken as "90 % 45 of 50", while the label keeps the text as given.
    _pScorePane->setAccessibleName(text.simplified());
    // Once visible, the pane also becomes the first Tab stop after the copy, which eventFilter
    // checks with isVisible.
    _pScorePane->show();
    _pAnnouncer->Announce(text.simplified());
    statusBar()->layout()->activate();
    statusBar()->repaint();
}

void CMainFrame::ShowScoreHint(const QString &text)
{
    // The pane is null until Create has made it; a hint that comes earlier is dropped.
    if (!_pScoreHintPane)
        return;
    _pScoreHintPane->setText(text);
    _pScoreHintPane->setAccessibleName(text);
    // An empty hint clears and hides the pane without an announcement, so a hint from an earlier
    // comparison does not stay beside a new score.
    _pScoreHintPane->setVisible(!text.isEmpty());
    if (!text.isEmpty() && _pAnnouncer)
        _pAnnouncer->Announce(text);
    statusBar()->layout()->activate();
    statusBar()->repaint();
}

// --- looks -------------------------------------------------------------------------------

void CMainFrame::ApplyLook(int id)
{
    // Paired with the restore at the end; a return added in between would leave the wait cursor on
    // for the whole application.
    QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    _app._iAppLook = id;
    const looks::Look look = looks::ForId(id);
    // An id that is not in the catalogue passes an empty scheme name to the visuals; the rest of
    // the returned look is still applied.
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
    // Leaves the button as the look before set it, so its appearance can depend on the order in
    // which looks were chosen.
    case looks::AppButton::Unchanged: break;
    }
    _pRibbon->SetWindows7Look(look.windows7Appearance);
    // Comes after the button and the appearance are set, so one layout pass covers both.
    _pRibbon->RecalcLayout();
    repaint();
    _app.Store().WriteInt(settingskeys::ApplicationLook, id);
    QApplication::restoreOverrideCursor();
}

// --- device lists --------------------------------------------------------------------------

void CMainFrame::FillSoundCardList()
{
    // A ribbon without this list skips only this part; the serial lists are filled either way.
    auto *list = _pRibbon->FindLast<RibbonComboBox>(cmd::ID_CB_SCOUT);
    if (list) {
        // The list can be filled again later, so the old items go first or they would appear
        // twice.
        list->RemoveAllItems();
        KestSoundCardTX &soundCard = _pPractice->Engine().SoundCard();
        QStringList names;
        for (int i = 0; i < soundCard.DeviceCount(); ++i)
            names.append(soundCard.DeviceName(i));
        const QStringList items = DeviceListSelection::SoundCardItems(names);
        for (const QString &item : items)
            list->AddItem(item);
        // The stored card is matched against the items just built, so the selection refers to the
        // devices present now.
        list->SelectItem(DeviceListSelection::SoundCardItem(items, practicesettings::ReadSoundCard(_app.Store())));
    }
    FillSerialLists();
}

void CMainFrame::FillSerialLists()
{
    auto *trx = _pRibbon->FindLast<RibbonComboBox>(cmd::ID_CB_CW);
    auto *key = _pRibbon->FindLast<RibbonComboBox>(cmd::ID_CB_KEY);
    // Both lists must exist, since they are filled together and share one port lookup.
    if (!trx || !key)
        return;
    trx->RemoveAllItems();
    key->RemoveAllItems();
    // The stored transceiver port decides when ports are looked up: with none stored the lookup
    // waits, with one stored it happens now, so that the port can be found among the items and
    // selected.
    const QString storedTrx = practicesettings::ReadCwPtt(_app.Store());
    if (storedTrx.isEmpty()) {
        // Both lists show their first item, which names no port; the ports
        // are looked for when the learner first uses a list.
        const QStringList trxFirst = TransceiverChoices({});
        const QStringList keyFirst = KeyChoices({});
        for (const QString &choice : trxFirst)
            trx->AddItem(choice);
        for (const QString &choice : keyFirst)
            key->AddItem(choice);
        trx->SelectItem(DeviceListSelection::TransceiverItem(trxFirst, storedTrx));
        key->SelectItem(DeviceListSelection::KeyItem(keyFirst));
        // One result shared by both lists: whichever is used first asks the platform, the other
        // reuses the answer. The optional tells "not asked yet" from "asked, no ports found", and
        // the shared pointer keeps it alive after this function returns.
        auto ports = std::make_shared<std::optional<QStringList>>();
        auto rest = [this, ports](QStringList (*choices)(const QStringList &), qsizetype held) {
            if (!*ports)
                *ports = _app.Platform().serialPortNames();
            // Drops the items the list already shows: with one held and four choices in all, the
            // last three are returned. This relies on the full choices beginning with the same
            // items as those made without ports.
            return choices(**ports).mid(held);
        };
        // The count is captured by value, since the local list it comes from is gone when the
        // function is called.
        trx->SetRestOnFirstUse([rest, held = trxFirst.size()] { return rest(&TransceiverChoices, held); });
        key->SetRestOnFirstUse([rest, held = keyFirst.size()] { return rest(&KeyChoices, held); });
        return;
    }
    const QStringList ports = _app.Platform().serialPortNames();
    const QStringList trxItems = TransceiverChoices(ports);
    const QStringList keyItems = KeyChoices(ports);
    for (const QString &choice : trxItems)
        trx->AddItem(choice);
    for (const QString &choice : keyItems)
        key->AddItem(choice);
    trx->SelectItem(DeviceListSelection::TransceiverItem(trxItems, storedTrx));
    key->SelectItem(DeviceListSelection::KeyItem(keyItems));
}

// --- frame commands --------------------------------------------------------------------------

void CMainFrame::OnShowMorseTable()
{
    // Every call opens another table, which stays open beside the main window and is deleted when
    // closed.
    auto *table = new dlgSHowMorseCode(this);
    table->setAttribute(Qt::WA_DeleteOnClose);
    windowplacement::PlaceBeside(table, this);
    // One more table opens a little below and right of the last.
    const QList<dlgSHowMorseCode *> open = findChildren<dlgSHowMorseCode *>(QString(), Qt::FindDirectChildrenOnly);
    // Each visible table at the same spot pushes the new one on by 24 pixels. If all are first
    // placed at (100, 100), the second moves to (124, 124); the third meets the first, then the
    // second, and ends at (148, 148).
    for (dlgSHowMorseCode *other : open)
        if (other != table && other->isVisible() && other->pos() == table->pos())
            table->move(table->pos() + QPoint(24, 24));
    table->show();
}

void CMainFrame::OnHearTable()
{
    // Only a direct child of this window counts, and show also brings back one that is hidden.
    if (auto *open = findChild<HearTableDialog *>(QString(), Qt::FindDirectChildrenOnly)) {
        open->show();
        open->raise();
        open->activateWindow();
        return;
    }
    // The dialog calls this function with a character code and gets back a message; an empty
    // string means that the character was played. A running sender is checked first, so that
    // listening does not interrupt it.
    auto *table = new HearTableDialog(
        [this](int32_t code) {
            PracticeSession &session = _pPractice->Session();
            if (session.SenderRunning())
                return QStringLiteral("Not now: Morse code is being sent.");
            return session.HearCharacter(code) ? QString() : QStringLiteral("Not played: no output is selected.");
        },
        this);
    table->setAttribute(Qt::WA_DeleteOnClose);
    windowplacement::PlaceBeside(table, this);
    table->show();
}

QString CMainFrame::Address(const QString &key) const
{
    // Trimming makes an address of nothing but spaces empty, so the isEmpty tests in the commands
    // treat it as not stored.
    return _app.Store().GetProfileString(kLinksSection, key, QString()).trimmed();
}

QString CMainFrame::HelpUrl() const
{
    return Address(kHelpKey);
}
QString CMainFrame::WebUrl() const
{
    return Address(kWebKey);
}
QString CMainFrame::SupportUrl() const
{
    return Address(kSupportKey);
}
QString CMainFrame::SupportEmail() const
{
    return Address(kSupportMailKey);
}

QString CMainFrame::ErrorReportMailto() const
{
    // A carriage return and line feed in percent form, as a mailto address cannot hold raw line
    // breaks.
    const QString lineBreak = QStringLiteral("%0d%0a");
    return QStringLiteral("mailto:") + SupportEmail() + QStringLiteral("?subject=Telvaro Error Report") +
           QStringLiteral("&body=Describe here the problem you have.") + lineBreak + lineBreak;
}

void CMainFrame::SayThereIsNone(const QString &text)
{
    _app.Messages().Show(text, QStringLiteral("Telvaro"), IMessageBox::Icon::Information, IMessageBox::Buttons::Ok);
}

void CMainFrame::ShowManual(const QString &text)
{
    // Shown without blocking, so the manual can stay open during practice. The window owns the
    // text and the buttons, and all go when it is closed.
    auto *manual = new QDialog(this);
    manual->setObjectName(QStringLiteral("ManualWindow"));
    manual->setAttribute(Qt::WA_DeleteOnClose);
    manual->setWindowTitle(QStringLiteral("Telvaro Manual"));
    auto *page = new QPlainTextEdit(text, manual);
    page->setObjectName(QStringLiteral("ManualText"));
    page->setAccessibleName(QStringLiteral("Manual"));
    page->setReadOnly(true);
    // A fixed-width font keeps columns and indents aligned in text laid out with spaces.
    page->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, manual);
    // The Close button has the reject role, so its click arrives as rejected and not as accepted.
    connect(buttons, &QDialogButtonBox::rejected, manual, &QDialog::close);
    auto *layout = new QVBoxLayout(manual);
    layout->addWidget(page);
    layout->addWidget(buttons);
    manual->resize(720, 600);
    manual->show();
}

void CMainFrame::OnHelp()
{
    // A stored address takes precedence; the manual text is fetched only when there is none.
    if (const QString url = HelpUrl(); !url.isEmpty()) {
        _app.OpenUrl(QUrl(url));
        return;
    }
    // The platform's function may be unset, and calling an empty std::function throws. Unset, or
    // returning only blanks, leads to the message below.
    const QString manual = _app.Platform().manualText ? _app.Platform().manualText() : QString();
    if (manual.trimmed().isEmpty()) {
        SayThereIsNone(QStringLiteral("The Telvaro manual is not installed (it is the manual page telvaro(1))."));
        return;
    }
    ShowManual(manual);
}

void CMainFrame::OnWebLocation()
{
    if (const QString url = WebUrl(); url.isEmpty())
        SayThereIsNone(QStringLiteral("Telvaro has no web site. Help shows its manual."));
    else
        _app.OpenUrl(QUrl(url));
}

void CMainFrame::OnTechnicalSupport()
{
    if (const QString url = SupportUrl(); url.isEmpty())
        SayThereIsNone(QStringLiteral("Telvaro has no support forum. Help shows its manual."));
    else
        _app.OpenUrl(QUrl(url));
}

void CMainFrame::OnErrorReport()
{
    // Tested before the address is built, because ErrorReportMailto would give a mailto without a
    // recipient. Tolerant parsing accepts the plain spaces in the subject and body and encodes
    // them.
    if (SupportEmail().isEmpty())
        SayThereIsNone(QStringLiteral("Telvaro has no address for error reports."));
    else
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
    // When the session refuses, the event is ignored and the window stays open, so closing takes
    // another request.
    if (_pPractice && !_pPractice->Session().OnCloseRequest()) {
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
}

void CMainFrame::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    // Qt sends this event when the window gains activation and when it loses it; the second test
    // leaves only the gain. Coming back from a message box or another program thus puts the keys
    // in the copy again.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        FocusLowerPane();
}

void CMainFrame::focusInEvent(QFocusEvent *event)
{
    QMainWindow::focusInEvent(event);
    // The view's focus proxy passes this on to the lower pane.
    if (_pView)
        _pView->setFocus();
}
