/*
 * Builds the ribbon (a top row with application menu, quick access, tabs and right-hand buttons
 * above a stack of category pages) and runs it by mouse and keyboard. Elements are entered through
 * Register, which routes their use through ElementUsed to the commandTriggered signal;
 * UpdateCommandStates brings the states back the other way. Tabs, stacked pages and _arrCategories
 * share one index, so they have to grow together. The keyboard comes in through an
 * application-wide event filter, which hands keys to Navigate when the focus is in the ribbon and
 * otherwise looks after the key tips. Key tips have two levels, the window's and one category's
 * panels, and showing one takes the other down.
 */
#include "shell/ribbon/Ribbon.h"

#include "shell/ribbon/RibbonAccessible.h"

#include "shell/ribbon/RibbonButton.h"
#include "shell/ribbon/RibbonCategory.h"
#include "shell/ribbon/RibbonEditBox.h"
#include "shell/ribbon/RibbonElement.h"
#include "shell/ribbon/RibbonMenuItem.h"
#include "shell/ribbon/RibbonPanel.h"

#include <QAbstractSpinBox>
#include <QActionGroup>
#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QStackedWidget>
#include <QStyle>
#include <QTabBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidgetAction>
#include <algorithm>

Ribbon::Ribbon(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Ribbon"));
    ribbonaccessible::Install();
    setAccessibleName(QStringLiteral("Ribbon"));
    setAttribute(Qt::WA_StyledBackground, true);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // One point smaller than the inherited font, unless that is already 8.5 points or less. A font
    // sized in pixels reports -1 points and so stays as it is.
    QFont compact = font();
    if (compact.pointSizeF() > 8.5)
        compact.setPointSizeF(compact.pointSizeF() - 1.0);
    setFont(compact);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    auto *topRow = new QWidget(this);
    _pTopRowWidget = topRow;
    topRow->setObjectName(QStringLiteral("RibbonTabRow"));
    topRow->setAttribute(Qt::WA_StyledBackground, true);
    _pTopRow = new QHBoxLayout(topRow);
    _pTopRow->setContentsMargins(0, 0, 4, 0);
    _pTopRow->setSpacing(2);

    _pAppButton = new QToolButton(topRow);
    _pAppButton->setObjectName(QStringLiteral("RibbonApplicationButton"));
    _pAppButton->setText(ApplicationButtonDefaultText());
    _pAppButton->setAccessibleName(QStringLiteral("File"));
    _pAppButton->setToolButtonStyle(Qt::ToolButtonTextOnly);
    _pAppButton->setPopupMode(QToolButton::InstantPopup);
    _pAppButton->setFixedSize(_appButtonSize.width(), 26);
    _pAppMenu = new QMenu(_pAppButton);
    _pAppMenu->setObjectName(QStringLiteral("RibbonApplicationMenu"));
    _pAppMenu->setAccessibleName(QStringLiteral("File"));
    _pAppMenu->setToolTipsVisible(true);
    _pAppButton->setMenu(_pAppMenu);
    ForgetHoverAfterMenu(_pAppButton, _pAppMenu);
    _pTopRow->addWidget(_pAppButton);
    AddKeyTip(QStringLiteral("F"), _pAppButton,
              [this] { _pAppMenu->popup(_pAppButton->mapToGlobal(QPoint(0, _pAppButton->height()))); });

    _pQuickAccess = new QHBoxLayout;
    _pQuickAccess->setSpacing(0);
    _pTopRow->addLayout(_pQuickAccess);
    _pTopRow->addSpacing(8);

    _pTabs = new QTabBar(topRow);
    _pTabs->setObjectName(QStringLiteral("RibbonTabs"));
    _pTabs->setAccessibleName(QStringLiteral("Categories"));
    _pTabs->setDrawBase(false);
    _pTabs->setExpanding(false);
    _pTopRow->addWidget(_pTabs, 0, Qt::AlignBottom);
    _pTopRow->addStretch(1);
    _pRightTabs = new QHBoxLayout;
    _pRightTabs->setSpacing(0);
    _pTopRow->addLayout(_pRightTabs);
    outer->addWidget(topRow);

    _pCategories = new QStackedWidget(this);
    _pCategories->setProperty(ribbonaccessible::kRibbonControl, true);
    _pCategories->setObjectName(QStringLiteral("RibbonCategories"));
    _pCategories->setAttribute(Qt::WA_StyledBackground, true);
    outer->addWidget(_pCategories);
    // The tab bar leads and the page stack follows: whoever changes the category does so through
    // the tabs, so that popups close and categoryChanged goes out.
    connect(_pTabs, &QTabBar::currentChanged, this, [this](int index) {
        ClosePopups();
        _pCategories->setCurrentIndex(index);
        emit categoryChanged(index);
    });

    // The filter sits on the application and not on the window, because collapsed panels open
    // popups that are windows of their own and Alt must be noticed wherever the focus is.
    qApp->installEventFilter(this);
}

Ribbon::~Ribbon()
{
    qApp->removeEventFilter(this);
}

RibbonMenuItem *Ribbon::AddApplicationMenuItem(int id, const QString &text)
{
    auto *item = new RibbonMenuItem(id, text, _pAppMenu);
    _pAppMenu->addAction(item);
    Register(item);
    return item;
}

RibbonMenuItem *Ribbon::AddApplicationExit(int id, const QString &text)
{
    _pAppMenu->addSeparator();
    return AddApplicationMenuItem(id, text);
}

QAction *Ribbon::AddRecentDocuments(const QString &text, int widthPx)
{
    auto *label = new QLabel(text);
    label->setObjectName(QStringLiteral("RibbonRecentDocuments"));
    label->setMinimumWidth(widthPx);
    label->setEnabled(false);
    label->setAccessibleName(text);
    label->setContentsMargins(8, 4, 8, 4);
    // The label has no parent until setDefaultWidget hands it to the action, which then owns it.
    // Label and action are both disabled, so the entry can be read but not chosen.
    auto *action = new QWidgetAction(_pAppMenu);
    action->setDefaultWidget(label);
    action->setText(text);
    action->setEnabled(false);
    _pAppMenu->addSeparator();
    _pAppMenu->addAction(action);
    return action;
}

RibbonButton *Ribbon::AddQuickAccessButton(int id, const QString &text)
{
    auto *button = new RibbonButton(id, text, false);
    button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    _pQuickAccess->addWidget(button);
    Register(button);
    return button;
}

QToolButton *Ribbon::NewTabRowButton(const QString &name)
{
    auto *button = new QToolButton;
    button->setProperty(ribbonaccessible::kRibbonControl, true);
    button->setAutoRaise(true);
    button->setAccessibleName(name);
    button->setFocusPolicy(Qt::TabFocus);
    // Adding the button to the layout makes it a child of the top row's widget; TabRowStops finds
    // it there, as it looks at direct children only.
    _pRightTabs->addWidget(button);
    return button;
}

void Ribbon::ForgetHoverAfterMenu(QToolButton *button, QMenu *menu)
{
    // The pointer that left the button while its menu was open never told it
    // so (the menu had the pointer): unless it is back over the button, the
    // button is no longer under it and is drawn plain again.
    connect(menu, &QMenu::aboutToHide, button, [button] {
        // aboutToHide comes while the menu is still open, so the check waits for the next turn of
        // the event loop. With the button as context, the timer's call is dropped if the button is
        // deleted first.
        QTimer::singleShot(0, button, [button] {
            if (!button->rect().contains(button->mapFromGlobal(QCursor::pos()))) {
                button->setAttribute(Qt::WA_UnderMouse, false);
                button->update();
            }
        });
    });
}

QToolButton *Ribbon::AddTabMenu(const QString &text, const QString &keyTip)
{
    QToolButton *button = NewTabRowButton(text);
    button->setObjectName(QStringLiteral("RibbonTabMenu_%1").arg(text));
    button->setText(text);
    button->setPopupMode(QToolButton::InstantPopup);
    auto *menu = new QMenu(button);
    menu->setAccessibleName(text);
    menu->setToolTipsVisible(true);
    button->setMenu(menu);
    ForgetHoverAfterMenu(button, menu);
    AddKeyTip(keyTip, button, [button, menu] { menu->popup(button->mapToGlobal(QPoint(0, button->height()))); });
    return button;
}

RibbonMenuItem *Ribbon::AddTabMenuItem(QToolButton *menuButton, int id, const QString &text)
{
    // The items of a tab-row menu are one choice: drawn as radio items.
    QMenu *menu = menuButton->menu();
    // The first item creates the group as a child of the menu and later items find it there, so
    // each menu has one group of its own.
    auto *group = menu->findChild<QActionGroup *>(QString(), Qt::FindDirectChildrenOnly);
    if (!group) {
        group = new QActionGroup(menu);
        group->setExclusionPolicy(QActionGroup::ExclusionPolicy::Exclusive);
    }
    auto *item = new RibbonMenuItem(id, text, menu);
    item->setCheckable(true);
    group->addAction(item);
    menuButton->menu()->addAction(item);
    Register(item);
    return item;
}

RibbonButton *Ribbon::AddTabButton(int id, const QString &name, const QString &keyTip)
{
    auto *button = new RibbonButton(id, name, false);
    button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    _pRightTabs->addWidget(button);
    Register(button);
    if (!keyTip.isEmpty())
        AddKeyTip(keyTip, button, [this, id] { SendCommand(id); });
    return button;
}

int Ribbon::AddCategory(const QString &name, const QString &keyTip)
{
    auto *category = new RibbonCategory(name, keyTip);
    // The page goes in before its tab: the first tab added to an empty bar becomes current at
    // once, and the handler of currentChanged then needs a page at that index.
    _pCategories->addWidget(category);
    _arrCategories.push_back(category);
    const int index = _pTabs->addTab(name);
    _pTabs->setAccessibleTabName(index, name);
    // All categories share the tab bar as their target; the index passed last tells ShowBadges
    // which tab the letter belongs to.
    AddKeyTip(
        keyTip, _pTabs,
        [this, index, category] {
            SetCurrentCategory(index);
            // The first usable control takes the focus before the panel letters appear, so that an
            // arrow or Tab pressed instead of a letter has a place to go on from.
            for (QWidget *w : category->findChildren<QWidget *>()) {
                if ((w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && w->isVisibleTo(category)) {
                    w->setFocus(Qt::ShortcutFocusReason);
                    break;
                }
            }
            ShowPanelKeyTips(index);
        },
        index);
    return index;
}

RibbonPanel *Ribbon::AddPanel(int category, const QString &name, bool justified, const QString &keyTip)
{
    RibbonPanel *panel = Category(category)->AddPanel(name, justified);
    // Kept in upper case because HandleKeyTip compares with an upper-case letter.
    panel->SetKeyTip(keyTip.toUpper());
    connect(panel, &RibbonPanel::popupClosed, this, &Ribbon::popupClosed);
    // The panel hands over a key meant for the window. LeaveKeyboard comes first, so that
    // listeners of keyboardLeft can move the focus before the key is sent again to whichever
    // widget then holds it.
    connect(panel, &RibbonPanel::keyForWindow, this, [this](const QKeyEvent *key) {
        LeaveKeyboard();
        if (QWidget *focus = QApplication::focusWidget()) {
            QKeyEvent again(key->type(), key->key(), key->modifiers(), key->text(), key->isAutoRepeat(),
                            static_cast<ushort>(key->count()));
            QCoreApplication::sendEvent(focus, &again);
        }
    });
    return panel;
}

void Ribbon::AddToPanel(RibbonPanel *panel, RibbonElement *element, Place place)
{
    // Only a button can be placed large; any other element goes among the small ones whatever
    // place is asked for.
    auto *button = dynamic_cast<RibbonButton *>(element);
    if (place != Place::Small && button)
        panel->AddLarge(button, place == Place::AlwaysLarge);
    else
        panel->AddSmall(element->Widget());
    Register(element);
}

int Ribbon::FindCategory(const QString &name) const
{
    for (std::size_t i = 0; i < _arrCategories.size(); ++i)
        if (_arrCategories[i]->Name() == name)
            return static_cast<int>(i);
    return -1;
}

QString Ribbon::CategoryName(int index) const
{
    return index >= 0 && index < CategoryCount() ? Category(index)->Name() : QString();
}

int Ribbon::CurrentCategory() const
{
    return _pTabs->currentIndex();
}

void Ribbon::SetCurrentCategory(int index)
{
    // An index out of range changes nothing, so the -1 of a failed FindCategory may be passed in
    // as it is.
    if (index >= 0 && index < CategoryCount())
        _pTabs->setCurrentIndex(index);
}

void Ribbon::ClosePopups()
{
    for (RibbonCategory *category : _arrCategories)
        for (RibbonPanel *panel : category->Panels())
            panel->ClosePopup();
}

void Ribbon::Register(RibbonElement *element)
{
    // The sink and _arrElements hold the bare pointer and nothing here takes an element out again,
    // so a registered element has to live as long as the ribbon is in use.
    element->SetCommandSink([this, element](int id) { ElementUsed(element, id); });
    // Enter ends an edit: its popup closes and the keyboard goes back to the window.
    if (auto *box = dynamic_cast<RibbonEditBox *>(element))
        connect(box, &RibbonEditBox::entered, this, [this] {
            ClosePopups();
            LeaveKeyboard();
        });
    _arrElements.push_back(element);
}

// Lists each registered element followed by its sub-elements, one level deep. State updates and
// searches by id go through this list, so they reach sub-elements that were never registered
// themselves.
std::vector<RibbonElement *> Ribbon::Elements() const
{
    std::vector<RibbonElement *> all;
    all.reserve(_arrElements.size());
    for (RibbonElement *e : _arrElements) {
        all.push_back(e);
        for (RibbonElement *sub : e->SubElements())
            all.push_back(sub);
    }
    return all;
}

void Ribbon::ElementUsed(const RibbonElement *element, int id)
{
    // A spin step or a repeatable button keeps a popup open; everything else is done with it.
    const auto *button = dynamic_cast<const RibbonButton *>(element);
    // The popups close before the command is sent, so its handler, which may open a dialog, does
    // not run with a popup still up.
    if (element->GetKind() != RibbonElement::Kind::EditBox && !(button && button->IsRepeatable()))
        ClosePopups();
    SendCommand(id);
}

bool Ribbon::HasId(const RibbonElement *e, int id)
{
    return e->Id() == id;
}

std::vector<RibbonElement *> Ribbon::GetElementsByID(int id) const
{
    std::vector<RibbonElement *> found;
    for (RibbonElement *e : Elements())
        if (e->Id() == id)
            found.push_back(e);
    return found;
}

void Ribbon::SendCommand(int id)
{
    emit commandTriggered(id);
}

void Ribbon::UpdateCommandStates(const std::function<bool(int, CommandState &)> &query)
{
    // Each element asks for itself, so a command shown in two places is queried twice. The state
    // starts afresh every time, lest one element's answer carry over to the next.
    for (RibbonElement *e : Elements()) {
        CommandState state;
        // A command the query does not know is disabled and unchecked, whatever the query wrote
        // into the state before it returned false.
        if (!query(e->Id(), state))
            state = CommandState{false, false, false};
        e->ApplyState(state);
    }
}

void Ribbon::RecalcLayout()
{
    // Hidden categories are arranged too, at the width of the stack they share, so that switching
    // tabs finds them already laid out.
    for (RibbonCategory *category : _arrCategories) {
        category->updateGeometry();
        category->Arrange(_pCategories->width());
    }
    if (layout())
        layout()->activate();
    updateGeometry();
    repaint();
}

void Ribbon::SetWindows7Look(bool on)
{
    _bWindows7Look = on;
    _pAppButton->setProperty("windows7", on);
    // Qt evaluates style sheet rules that depend on a property when a widget is polished; without
    // this round the new value would not show.
    _pAppButton->style()->unpolish(_pAppButton);
    _pAppButton->style()->polish(_pAppButton);
}

void Ribbon::SetApplicationButtonImage(bool withImage)
{
    _bAppButtonImage = withImage;
    _pAppButton->setIcon(withImage ? _appIcon : QIcon());
    _pAppButton->setIconSize(QSize(16, 16));
    _pAppButton->setToolButtonStyle(withImage ? Qt::ToolButtonTextBesideIcon : Qt::ToolButtonTextOnly);
}

void Ribbon::SetApplicationButtonText(const QString &text)
{
    _pAppButton->setText(text);
}

void Ribbon::SetApplicationButtonSize(QSize size)
{
    _appButtonSize = size;
    // Only the width is taken over; the height stays at the 26 pixels set in the constructor.
    _pAppButton->setFixedWidth(size.width());
}

void Ribbon::AddKeyTip(const QString &letter, QWidget *target, std::function<void()> run, int tab)
{
    // No letter, no entry: callers can pass an empty key tip on for a control that has none.
    if (letter.isEmpty())
        return;
    _arrKeyTips.push_back(KeyTip{letter.toUpper(), target, std::move(run), nullptr, tab});
}

QStringList Ribbon::KeyTips() const
{
    QStringList letters;
    for (const KeyTip &tip : _arrKeyTips)
        letters << tip.letter;
    return letters;
}

QStringList Ribbon::PanelKeyTips(int category) const
{
    QStringList letters;
    for (const RibbonPanel *panel : Category(category)->Panels())
        letters << panel->KeyTip();
    return letters;
}

void Ribbon::ShowBadges(std::vector<KeyTip> &tips)
{
    for (KeyTip &tip : tips) {
        if (!tip.target || tip.letter.isEmpty())
            continue;
        // The badge is a child of the window, not of the ribbon, so that it can hang over the
        // ribbon's lower edge without being cut off.
        auto *badge = new QLabel(tip.letter, window());
        badge->setObjectName(QStringLiteral("RibbonKeyTip"));
        badge->setStyleSheet(QStringLiteral(
            "background:#fffbe0; color:#202020; border:1px solid #707070; padding:0 3px; font-weight:bold;"));
        badge->adjustSize();
        // The badge is centred on the middle of the target's bottom edge. For a target of 60 by 26
        // and a badge of 20 by 16 that point is (29, 26), and the badge's corner goes to (19, 18).
        const QRect under = tip.tab >= 0 && tip.target == _pTabs ? _pTabs->tabRect(tip.tab) : tip.target->rect();
        const QPoint bottom = tip.target->mapTo(window(), QPoint(under.center().x(), under.bottom() + 1));
        badge->move(bottom - QPoint(badge->width() / 2, badge->height() / 2));
        badge->show();
        badge->raise();
        tip.badge = badge;
    }
}

void Ribbon::HideBadges(const std::vector<KeyTip> &tips)
{
    for (const KeyTip &tip : tips)
        delete tip.badge;
}

// Every call clears both levels first, so it also serves as a reset. _bKeyTipsShown stands for the
// window's level alone; the panel level is recognised by _arrPanelKeyTips not being empty. The
// window's tips stay registered while hidden, which is what lets Alt with a letter work without
// showing them.
void Ribbon::ShowKeyTips(bool show)
{
    HideBadges(_arrPanelKeyTips);
    _arrPanelKeyTips.clear();
    HideBadges(_arrKeyTips);
    _bKeyTipsShown = show;
    if (show)
        ShowBadges(_arrKeyTips);
}

void Ribbon::ShowPanelKeyTips(int category)
{
    ShowKeyTips(false);
    for (RibbonPanel *panel : Category(category)->Panels()) {
        // The tip outlives this call and the panel may be deleted before its letter is pressed;
        // the guard then turns the tip into a no-op.
        QPointer<RibbonPanel> guard(panel);
        _arrPanelKeyTips.push_back(KeyTip{panel->KeyTip(), panel,
                                          [guard] {
                                              if (guard)
                                                  guard->FocusFirstControl();
                                          },
                                          nullptr});
    }
    ShowBadges(_arrPanelKeyTips);
}

bool Ribbon::HandleKeyTip(QChar letter)
{
    const QString key = QString(letter).toUpper();
    // Panel letters take precedence while there are any, so the same letter may serve a panel and
    // a tab. Within a level the first match wins.
    const std::vector<KeyTip> &level = _arrPanelKeyTips.empty() ? _arrKeyTips : _arrPanelKeyTips;
    for (const KeyTip &tip : level) {
        if (tip.letter == key) {
            const std::function<void()> run = tip.run;  // hiding the tips may drop the list
            // The tips go before the action runs: a category's action puts up the panel letters,
            // and hiding afterwards would remove them again.
            ShowKeyTips(false);
            run();
            return true;
        }
    }
    return false;
}

// --- the keyboard ---------------------------------------------------------------------

namespace {
bool TakesFocus(const QWidget *w)
{
    return (w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && w->isVisible();
}

// Whether Left or Right moves the caret of a text field (an edit box or a
// list's edit box) rather than to the next control: not at the text's end.
bool IsTextField(const QWidget *w, int key)
{
    const auto *edit = qobject_cast<const QLineEdit *>(w);
    if (const auto *list = qobject_cast<const QComboBox *>(w); list && list->isEditable())
        edit = list->lineEdit();
    if (!edit)
        return false;
    // With a selection the arrow belongs to the field even at the text's end, since it first has
    // to undo the selection.
    if (edit->hasSelectedText())
        return true;
    // In "20" with the caret at 2, Right gives 2 < 2, false, and moves on to the next control,
    // while Left gives 2 > 0, true, and stays in the field.
    return key == Qt::Key_Right ? edit->cursorPosition() < edit->text().size() : edit->cursorPosition() > 0;
}

// A control where Up and Down choose a value.
bool ChoosesWithArrows(const QWidget *w)
{
    return qobject_cast<const QComboBox *>(w) || qobject_cast<const QLineEdit *>(w) ||
           qobject_cast<const QAbstractSpinBox *>(w);
}
}  // namespace

std::vector<QWidget *> Ribbon::TabRowStops() const
{
    std::vector<QWidget *> stops;
    // Direct children only, so that inner parts such as the tab bar's own scroll buttons do not
    // become stops.
    for (QWidget *w : _pTopRowWidget->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
        if (TakesFocus(w))
            stops.push_back(w);
    // Children come in the order they were added, not as they stand: quick access buttons are
    // added after the tab bar but sit to its left. Sorting by x gives the order the user sees.
    std::stable_sort(stops.begin(), stops.end(), [](QWidget *a, QWidget *b) { return a->x() < b->x(); });
    return stops;
}

std::vector<QWidget *> Ribbon::CategoryStops() const
{
    std::vector<QWidget *> stops;
    const int current = CurrentCategory();
    if (current < 0 || current >= CategoryCount())
        return stops;
    for (RibbonPanel *panel : Category(current)->Panels())
        for (QWidget *w : panel->KeyboardStops())
            if (w->isVisible() || panel->IsPopupOpen())
                stops.push_back(w);
    return stops;
}

std::vector<QWidget *> Ribbon::KeyboardOrder() const
{
    std::vector<QWidget *> order = TabRowStops();
    for (QWidget *w : CategoryStops())
        order.push_back(w);
    return order;
}

void Ribbon::FocusTabs()
{
    ShowKeyTips(false);
    _pTabs->setFocus(Qt::ShortcutFocusReason);
}

// Moves no focus itself; whoever listens to keyboardLeft has to put it back into the window.
void Ribbon::LeaveKeyboard()
{
    ShowKeyTips(false);
    emit keyboardLeft();
}

// Returns true when the key has been used up and false when it should go on to the focused widget.
// The cases run from the general to the particular: popup, Escape, the Tab round, the tabs, the
// tab row's buttons, then the controls of the current category.
bool Ribbon::Navigate(QWidget *focus, const QKeyEvent *key)
{
    // Arrows and Enter on the number pad carry KeypadModifier; without masking it they would count
    // as modified and be turned away.
    const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
    const int k = key->key();
    // Inside a collapsed panel's popup, Tab keeps to the popup's own round;
    // Left and Right go along its controls.
    if (focus->window() != window()) {
        if (mods != Qt::NoModifier || (k != Qt::Key_Left && k != Qt::Key_Right) || IsTextField(focus, k))
            return false;
        for (RibbonCategory *category : _arrCategories)
            for (RibbonPanel *panel : category->Panels()) {
                if (panel->Popup() != focus->window())
                    continue;
                const std::vector<QWidget *> inPopup = panel->FocusableControls();
                const auto at = std::find(inPopup.begin(), inPopup.end(), focus);
                if (at == inPopup.end())
                    return false;
                const std::size_t i = static_cast<std::size_t>(at - inPopup.begin());
                const std::size_t n = inPopup.size();
                // Wraps at both ends: with four controls, Right from 3 gives 4 % 4 = 0 and Left
                // from 0 gives (0 + 4 - 1) % 4 = 3. Adding n first keeps the unsigned index from
                // running below zero.
                inPopup[k == Qt::Key_Right ? (i + 1) % n : (i + n - 1) % n]->setFocus(Qt::TabFocusReason);
                return true;
            }
        return false;
    }
    // Tested before the focus is looked up in the round, so Escape also leaves from a ribbon
    // widget that is not one of the stops.
    if (k == Qt::Key_Escape && mods == Qt::NoModifier) {
        LeaveKeyboard();
        return true;
    }
    const std::vector<QWidget *> order = KeyboardOrder();
    const auto at = std::find(order.begin(), order.end(), focus);
    // Past this point the round holds at least the focused widget, so the divisions by count below
    // never meet a zero.
    if (at == order.end() || order.empty())
        return false;
    const std::size_t index = static_cast<std::size_t>(at - order.begin());
    const std::size_t count = order.size();

    // Qt reports Shift+Tab as Key_Backtab with Shift still set, which is why the modifiers are
    // checked for Tab alone.
    if ((k == Qt::Key_Tab && mods == Qt::NoModifier) || k == Qt::Key_Backtab) {
        const bool forward = k == Qt::Key_Tab;
        const std::size_t next = forward ? (index + 1) % count : (index + count - 1) % count;
        QWidget *entry = _keyboardEntry ? _keyboardEntry() : nullptr;
        const bool entryInRound = std::find(order.begin(), order.end(), entry) != order.end();
        // Tab leaves the ribbon once it has gone all the way round. Of five stops with the entry
        // at 2, Tab from 1 would land on 2 again and so leaves; with no entry in the round, the
        // step from 4 to 0 does it. Backwards the round simply wraps.
        if (forward && (entryInRound ? order[next] == entry : next == 0)) {
            LeaveKeyboard();
            return true;
        }
        order[next]->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        return true;
    }
    if (mods != Qt::NoModifier)
        return false;

    const std::vector<QWidget *> controls = CategoryStops();
    if (focus == _pTabs) {
        if (k == Qt::Key_Down && !controls.empty()) {
            controls.front()->setFocus(Qt::TabFocusReason);
            return true;
        }
        return false;  // Left and Right change the category
    }
    const auto inCategory = std::find(controls.begin(), controls.end(), focus);
    if (inCategory == controls.end()) {
        // The tab row's buttons: Left and Right along the row, Down opens a menu.
        const std::vector<QWidget *> row = TabRowStops();
        const auto inRow = std::find(row.begin(), row.end(), focus);
        if (inRow == row.end())
            return false;
        const std::size_t i = static_cast<std::size_t>(inRow - row.begin());
        if (k == Qt::Key_Left || k == Qt::Key_Right) {
            row[k == Qt::Key_Right ? (i + 1) % row.size() : (i + row.size() - 1) % row.size()]->setFocus(
                Qt::TabFocusReason);
            return true;
        }
        auto *button = qobject_cast<QToolButton *>(focus);
        if (button && button->menu() && (k == Qt::Key_Down || k == Qt::Key_Return || k == Qt::Key_Enter)) {
            button->showMenu();
            return true;
        }
        if (button && (k == Qt::Key_Return || k == Qt::Key_Enter)) {
            button->click();
            return true;
        }
        return false;
    }
    const std::size_t i = static_cast<std::size_t>(inCategory - controls.begin());
    if ((k == Qt::Key_Left || k == Qt::Key_Right) && !IsTextField(focus, k)) {
        controls[k == Qt::Key_Right ? (i + 1) % controls.size() : (i + controls.size() - 1) % controls.size()]
            ->setFocus(Qt::TabFocusReason);
        return true;
    }
    // Up goes back to the tabs, except in a list, text field or spin box, where it picks a value
    // or belongs to the field.
    if (k == Qt::Key_Up && !ChoosesWithArrows(focus)) {
        FocusTabs();
        return true;
    }
    // Collapsed panels are asked before the general button cases below, so that Enter leads to the
    // panel's first control and is not turned into a click.
    for (RibbonCategory *category : _arrCategories)
        for (RibbonPanel *panel : category->Panels())
            if (focus == panel->CollapsedButton() &&
                (k == Qt::Key_Space || k == Qt::Key_Return || k == Qt::Key_Enter || k == Qt::Key_Down)) {
                panel->FocusFirstControl();
                return true;
            }
    if (auto *button = qobject_cast<QToolButton *>(focus)) {
        if (button->menu() && (k == Qt::Key_Down || k == Qt::Key_Return || k == Qt::Key_Enter)) {
            button->showMenu();
            return true;
        }
        // Space is left to the button itself, which Qt already presses with it; Enter is turned
        // into a click here.
        if (k == Qt::Key_Return || k == Qt::Key_Enter) {
            button->click();
            return true;
        }
    }
    if (auto *box = qobject_cast<QAbstractButton *>(focus); box && (k == Qt::Key_Return || k == Qt::Key_Enter)) {
        box->click();
        return true;
    }
    return false;
}

// The widest category decides, so that at this width no tab has less room than its full layout
// asks for. Without categories the result is 0.
int Ribbon::PreferredWidth() const
{
    int width = 0;
    for (const RibbonCategory *category : _arrCategories)
        width = std::max(width, category->FullWidth());
    return width;
}

// The order of the tests matters: the swallowed release first, since it may arrive in another
// window; then panel popups, which are windows too; then movement within the ribbon; and key tips
// last, for those alone depend on _keyTipsAllowed. True ends the key here, false lets it reach its
// widget.
bool Ribbon::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
        return QWidget::eventFilter(watched, event);
    // Key events also pass through the window's QWindow, for which w is null and which is skipped.
    // An ignored key is offered to the parent widgets in turn and seen here each time; comparing w
    // with the focus widget keeps one press from navigating more than once.
    auto *w = qobject_cast<QWidget *>(watched);
    auto *key = static_cast<QKeyEvent *>(event);
    // The release may reach a dialog the key tip opened; it goes nowhere.
    if (w && event->type() == QEvent::KeyRelease && _iSwallowRelease != 0 && key->key() == _iSwallowRelease) {
        // A key held down sends repeated releases on some platforms; only the real one ends the
        // swallowing.
        if (!key->isAutoRepeat())
            _iSwallowRelease = 0;
        return true;
    }
    if (w && event->type() == QEvent::KeyPress && w == QApplication::focusWidget() && w->window() != window() &&
        !_arrCategories.empty()) {
        for (RibbonCategory *category : _arrCategories)
            for (RibbonPanel *panel : category->Panels())
                if (panel->Popup() == w->window() && Navigate(w, key))
                    return true;
    }
    if (!w || w->window() != window() || !isVisible())
        return QWidget::eventFilter(watched, event);
    // The keyboard in the ribbon, also while a sender runs (Stop is reached so).
    if (event->type() == QEvent::KeyPress && w == QApplication::focusWidget() && isAncestorOf(w) && !KeyTipsShown() &&
        Navigate(w, key))
        return true;
    // Where key tips are not allowed, a half-finished Alt is forgotten too, or its release could
    // bring up the letters once they are allowed again.
    if (_keyTipsAllowed && !_keyTipsAllowed()) {
        _bAltPending = false;
        if (KeyTipsShown())
            ShowKeyTips(false);
        return false;
    }

    if (event->type() == QEvent::KeyPress) {
        if (key->key() == Qt::Key_Alt && (key->modifiers() & ~Qt::AltModifier) == Qt::NoModifier) {
            // Alt counts when pressed and released by itself. Held until it repeats it no longer
            // does, and any other key in between cancels it, so Alt+Tab does not bring up the
            // letters.
            _bAltPending = !key->isAutoRepeat();
            return false;
        }
        _bAltPending = false;
        if (!_arrPanelKeyTips.empty()) {
            // A panel's letter runs it; any other key hides the letters and does its own work.
            const QString text = key->text();
            if ((key->modifiers() & ~Qt::ShiftModifier) == Qt::NoModifier && !text.isEmpty() && text.at(0).isLetter()) {
                // Set before the action runs: a dialog opened by it may run its own event loop,
                // and the release then arrives before HandleKeyTip returns. It goes back to 0 if
                // no tip matched, because the key then does its ordinary work, release included.
                _iSwallowRelease = key->key();
                if (HandleKeyTip(text.at(0)))
                    return true;
                _iSwallowRelease = 0;
            }
            ShowKeyTips(false);
            // An arrow or Tab goes on from the control the category's letter reached.
            return isAncestorOf(w) && w == QApplication::focusWidget() && Navigate(w, key);
        }
        // Unlike at the panel level, every key that gets here is used up. A letter without a tip,
        // or a key such as Escape, only hides the letters and types nothing into the window.
        if (_bKeyTipsShown) {
            // An arrow after Alt moves into the ribbon, onto the shown category's tab.
            if (key->key() == Qt::Key_Left || key->key() == Qt::Key_Right || key->key() == Qt::Key_Down ||
                key->key() == Qt::Key_Up) {
                _iSwallowRelease = key->key();
                FocusTabs();
                return true;
            }
            const QString text = key->text();
            ShowKeyTips(false);
            _iSwallowRelease = key->key();
            if (!text.isEmpty() && text.at(0).isLetter())
                HandleKeyTip(text.at(0));
            return true;
        }
        // Alt with a letter runs a tip directly, without the letters being shown. Key_A to Key_Z
        // have the codes of the capital letters, so Alt+F gives "F" and opens the application
        // menu. With no match the key goes on to the window.
        if (key->modifiers() == Qt::AltModifier && key->key() >= Qt::Key_A && key->key() <= Qt::Key_Z) {
            _iSwallowRelease = key->key();
            if (HandleKeyTip(QChar(key->key())))
                return true;
            _iSwallowRelease = 0;
            return false;
        }
        return false;
    }
    if (key->key() == Qt::Key_Alt && _bAltPending) {
        _bAltPending = false;
        // A second press of Alt alone takes the letters down again.
        ShowKeyTips(!KeyTipsShown());
        return true;
    }
    return false;
}
