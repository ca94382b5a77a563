/*
 * Holds a ribbon panel's controls and shows them large, small, or behind one button that opens a
 * popup. The Add methods append to _arrItems; Columns turns that list into columns for both
 * MeasureColumns and BuildColumns, so a size asked for beforehand matches what is built later.
 * SetMode rebuilds the columns and moves _pBody, with all controls, between the panel and the
 * popup. The popup's events come through eventFilter, which notes the closing time that the
 * collapsed button's click checks.
 */
#include "shell/ribbon/RibbonPanel.h"

#include "shell/ribbon/RibbonButton.h"

#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace {
constexpr int kRowsPerColumn = 3;
constexpr int kColumnGapPx = 4;
constexpr int kRowGapPx = 2;
constexpr QMargins kPanelMargins(4, 3, 4, 1);
constexpr int kTitleGapPx = 1;
// A click on the collapsed button that closed its popup does not open it again.
constexpr qint64 kReopenGuardMs = 200;

// What a layout gives a control, as QWidgetItem reckons it.
QSize LayoutSize(const QWidget *w)
{
    // The minimum size is applied after the maximum, so it wins where the two conflict.
    QSize s = w->sizeHint().expandedTo(w->minimumSizeHint());
    s = s.boundedTo(w->maximumSize()).expandedTo(w->minimumSize());
    if (w->sizePolicy().horizontalPolicy() == QSizePolicy::Ignored)
        s.setWidth(0);
    if (w->sizePolicy().verticalPolicy() == QSizePolicy::Ignored)
        s.setHeight(0);
    return s;
}
}  // namespace

RibbonPanel::RibbonPanel(const QString &name, bool justified, QWidget *parent)
    : QWidget(parent), _strName(name), _bJustified(justified)
{
    setObjectName(QStringLiteral("RibbonPanel"));
    setAccessibleName(name);
    setAttribute(Qt::WA_StyledBackground, true);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    _pOuter = new QVBoxLayout(this);
    _pOuter->setContentsMargins(kPanelMargins);
    _pOuter->setSpacing(kTitleGapPx);

    _pBody = new QWidget(this);
    _pBody->setObjectName(QStringLiteral("RibbonPanelBody"));
    _pOuter->addWidget(_pBody, 1);

    _pCollapsed = new QToolButton(this);
    _pCollapsed->setObjectName(QStringLiteral("RibbonCollapsedPanel"));
    _pCollapsed->setText(name);
    _pCollapsed->setAccessibleName(name);
    _pCollapsed->setToolTip(name);
    _pCollapsed->setAutoRaise(true);
    _pCollapsed->setFocusPolicy(Qt::TabFocus);
    _pCollapsed->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    _pCollapsed->setIconSize(QSize(32, 32));
    _pCollapsed->setMinimumWidth(48);
    _pCollapsed->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Expanding);
    _pCollapsed->hide();
    _pOuter->addWidget(_pCollapsed, 1);
    connect(_pCollapsed, &QToolButton::clicked, this, [this] {
        // The press on the button closes the open popup, and the click follows when the mouse is
        // released. A click 120 ms after the closing is ignored, one after 300 ms opens the popup;
        // a negative time skips the check.
        if (_iPopupClosedMs < 0 || QDateTime::currentMSecsSinceEpoch() - _iPopupClosedMs > kReopenGuardMs)
            OpenPopup();
    });

    _pTitle = new QLabel(name, this);
    _pTitle->setObjectName(QStringLiteral("RibbonPanelTitle"));
    _pTitle->setAlignment(Qt::AlignCenter);
    _pOuter->addWidget(_pTitle);

    // Kept in _pPopup before its name is set: a screen reader's view of it
    // (RibbonAccessible) knows it as this panel's popup.
    auto *popup = new QFrame(this, Qt::Popup);
    _pPopup = popup;
    popup->setObjectName(QStringLiteral("RibbonPanelPopup"));
    popup->setAccessibleName(name);
    popup->setFrameShape(QFrame::StyledPanel);
    popup->setAttribute(Qt::WA_StyledBackground, true);
    auto *popupLayout = new QVBoxLayout(popup);
    popupLayout->setContentsMargins(kPanelMargins);
    popupLayout->setSpacing(kTitleGapPx);
    auto *popupTitle = new QLabel(name, popup);
    popupTitle->setObjectName(QStringLiteral("RibbonPanelTitle"));
    popupTitle->setAlignment(Qt::AlignCenter);
    // The popup's title and the panel's controls are drawn in the
    // application's font; the ribbon's smaller one is for its tab row and the
    // panels' own titles.
    popupTitle->setFont(QApplication::font());
    popupLayout->addWidget(popupTitle);
    popup->installEventFilter(this);

    // Gives the empty body its layout and sets _bBuiltLarge, which the Add methods read.
    BuildColumns(true);
}

void RibbonPanel::SetImage(const QIcon &image)
{
    _pCollapsed->setIcon(image);
}

// --- building ------------------------------------------------------------------

void RibbonPanel::AddLarge(RibbonButton *button, bool alwaysLarge)
{
    button->setFont(QApplication::font());
    button->setParent(_pBody);
    // An always-large button gets its look here for good; BuildColumns switches only the items
    // with Role::Large.
    button->SetLarge(_bBuiltLarge || alwaysLarge);
    _arrItems.push_back({button, button, alwaysLarge ? Role::AlwaysLarge : Role::Large});
    BuildColumns(_bBuiltLarge);
}

void RibbonPanel::AddSmall(QWidget *control)
{
    control->setFont(QApplication::font());
    control->setParent(_pBody);
    _arrItems.push_back({control, nullptr, Role::Small});
    BuildColumns(_bBuiltLarge);
}

void RibbonPanel::AddSeparator()
{
    auto *line = new QFrame(_pBody);
    line->setFrameShape(QFrame::VLine);
    line->setFrameShadow(QFrame::Sunken);
    _arrItems.push_back({line, nullptr, Role::Separator});
    BuildColumns(_bBuiltLarge);
}

void RibbonPanel::StartColumn()
{
    // The break holds no control, so code that walks the items must expect a null one. Nothing is
    // rebuilt, since a break shows only once another control follows.
    _arrItems.push_back({nullptr, nullptr, Role::Break});
}

// Small, small, large, small gives three columns when large is true: two controls, the large
// button, one control. When it is false the button stacks as the third control of the first column
// and the last control starts a second one.
std::vector<RibbonPanel::Column> RibbonPanel::Columns(bool large) const
{
    std::vector<Column> columns;
    bool open = false;  // the last column takes more small controls
    for (const Item &item : _arrItems) {
        const bool tall =
            item.role == Role::Separator || item.role == Role::AlwaysLarge || (item.role == Role::Large && large);
        if (item.role == Role::Break) {
            // Only closes the column, so breaks in a row, or one at the end, leave no empty
            // column.
            open = false;
        } else if (tall) {
            columns.push_back(Column{{item.control}, true});
            open = false;
        } else {
            // open is true only after a column was pushed, and it is tested first, so back() is
            // never called on an empty list.
            if (!open || columns.back().controls.size() == kRowsPerColumn)
                columns.push_back(Column{});
            columns.back().controls.push_back(item.control);
            open = true;
        }
    }
    return columns;
}

QSize RibbonPanel::ControlSize(QWidget *control, bool large) const
{
    // Only switchable buttons differ between the modes; they are asked for the size of the wanted
    // look without taking it on.
    for (const Item &item : _arrItems)
        if (item.control == control && item.role == Role::Large)
            return item.button->SizeHintAs(large);
    return LayoutSize(control);
}

QSize RibbonPanel::MeasureColumns(bool large) const
{
    int width = 0;
    int height = 0;
    const std::vector<Column> columns = Columns(large);
    for (const Column &column : columns) {
        int columnWidth = 0;
        int columnHeight = 0;
        for (QWidget *control : column.controls) {
            const QSize s = ControlSize(control, large);
            columnWidth = std::max(columnWidth, s.width());
            columnHeight += s.height();
        }
        // Three controls of 22 px give 66 plus two gaps of 2, so 70.
        columnHeight += kRowGapPx * std::max(0, int(column.controls.size()) - 1);
        width += columnWidth;
        height = std::max(height, columnHeight);
    }
    // A panel without controls has no columns; the lower bound keeps its width at 0 instead of
    // minus one gap.
    width += kColumnGapPx * std::max(0, int(columns.size()) - 1);
    return {width, height};
}

void RibbonPanel::BuildColumns(bool large)
{
    // The buttons take their look before they are laid out, so the new layouts start from the
    // right size hints.
    for (const Item &item : _arrItems)
        if (item.role == Role::Large)
            item.button->SetLarge(large);
    // A widget can hold only one layout, so the old one must go before the new one is made.
    // Deleting it frees the nested column layouts but leaves the controls alive.
    delete _pBody->layout();
    auto *row = new QHBoxLayout(_pBody);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(kColumnGapPx);
    for (const Column &column : Columns(large)) {
        if (column.tall) {
            row->addWidget(column.controls.front());
            continue;
        }
        auto *stack = new QVBoxLayout;
        stack->setContentsMargins(0, 0, 0, 0);
        stack->setSpacing(kRowGapPx);
        stack->setAlignment(Qt::AlignTop);
        row->addLayout(stack);
        // Without an alignment a control fills the column's width; with AlignLeft it keeps its
        // own.
        for (QWidget *control : column.controls)
            stack->addWidget(control, 0, _bJustified ? Qt::Alignment() : Qt::AlignLeft);
    }
    _bBuiltLarge = large;
    _pBody->updateGeometry();
}

// --- shrinking -----------------------------------------------------------------

bool RibbonPanel::CanShrinkButtons() const
{
    // Always-large buttons do not count: they look the same in both modes.
    return std::any_of(_arrItems.begin(), _arrItems.end(), [](const Item &i) { return i.role == Role::Large; });
}

// Works for any mode, whichever one is shown. A collapsed panel has no title row, so only its
// button counts. Otherwise the title can set the width: columns of 90 px under a title of 110 give
// 118 with the margins.
QSize RibbonPanel::SizeFor(Mode mode) const
{
    const int frameWidth = kPanelMargins.left() + kPanelMargins.right();
    const int frameHeight = kPanelMargins.top() + kPanelMargins.bottom();
    if (mode == Mode::Collapsed) {
        const QSize button = LayoutSize(_pCollapsed);
        return {frameWidth + button.width(), frameHeight + button.height()};
    }
    const QSize columns = MeasureColumns(mode == Mode::Large);
    const QSize title = LayoutSize(_pTitle);
    return {frameWidth + std::max(columns.width(), title.width()),
            frameHeight + columns.height() + kTitleGapPx + title.height()};
}

void RibbonPanel::SetMode(Mode mode)
{
    // A collapsed panel counts as large, so its popup shows the large buttons even when the panel
    // was small just before.
    const bool large = mode != Mode::Small;
    if (large != _bBuiltLarge)
        BuildColumns(large);
    // Between Large and Small the rebuild above is all there is to do; the branches below only
    // move the body into or out of the popup.
    if (mode == _mode)
        return;
    auto *popupLayout = static_cast<QVBoxLayout *>(_pPopup->layout());
    if (mode == Mode::Collapsed) {
        // A popup is a window of its own: it takes the ribbon's font explicitly.
        _pPopup->setFont(font());
        _pOuter->removeWidget(_pBody);
        _pBody->setParent(_pPopup);
        popupLayout->insertWidget(0, _pBody, 1);
        // setParent hides the widget it moves, so the body must be shown again, here and on the
        // way back.
        _pBody->show();
        _pTitle->hide();
        _pCollapsed->show();
    } else if (_mode == Mode::Collapsed) {
        // Closed while it still holds the body, so that no emptied popup stays on screen.
        ClosePopup();
        popupLayout->removeWidget(_pBody);
        _pBody->setParent(this);
        _pOuter->insertWidget(0, _pBody, 1);
        _pBody->show();
        _pCollapsed->hide();
        _pTitle->show();
    }
    _mode = mode;
}

// --- the collapsed panel -----------------------------------------------------------

bool RibbonPanel::IsPopupOpen() const
{
    return _pPopup->isVisible();
}

void RibbonPanel::OpenPopup()
{
    if (_mode != Mode::Collapsed || IsPopupOpen())
        return;
    // Sized first, because the placement below reads the popup's width and height.
    _pPopup->adjustSize();
    QPoint at = _pCollapsed->mapToGlobal(QPoint(0, _pCollapsed->height()));
    if (const QScreen *screen = _pCollapsed->screen()) {
        const QRect room = screen->availableGeometry();
        // QRect::right() is the last pixel inside, hence the +1. On a screen from 0 to 1919, a
        // popup 300 wide under a button at 1800 moves to 1620.
        at.setX(std::max(room.left(), std::min(at.x(), room.right() + 1 - _pPopup->width())));
        // Without room below, the popup goes above the button, but not past the top of the screen.
        if (at.y() + _pPopup->height() > room.bottom() + 1)
            at.setY(std::max(room.top(), _pCollapsed->mapToGlobal(QPoint(0, 0)).y() - _pPopup->height()));
    }
    _pPopup->move(at);
    // Each opening starts with no control in hand (the keyboard's opening
    // then puts the focus on the first one, FocusFirstControl).
    if (QWidget *focused = _pPopup->focusWidget())
        focused->clearFocus();
    _pPopup->show();
}

void RibbonPanel::ClosePopup()
{
    if (IsPopupOpen())
        _pPopup->hide();
}

// Visibility is asked relative to the body, so the controls of a closed popup count too, while
// those hidden on their own do not. A control with a focus proxy is left out, as it hands its
// focus on.
std::vector<QWidget *> RibbonPanel::FocusableControls() const
{
    std::vector<QWidget *> stops;
    for (QWidget *w : _pBody->findChildren<QWidget *>()) {
        if (!(w->focusPolicy() & Qt::TabFocus) || !w->isEnabled() || !w->isVisibleTo(_pBody) || w->focusProxy())
            continue;
        // The parts of a list (its edit box) are the list's.
        bool part = false;
        // Climbs from the control to the body; a combo box anywhere between makes the control a
        // part of it.
        for (QWidget *up = w->parentWidget(); up && up != _pBody; up = up->parentWidget())
            part = part || qobject_cast<QComboBox *>(up) != nullptr;
        if (!part)
            stops.push_back(w);
    }
    return stops;
}

std::vector<QWidget *> RibbonPanel::KeyboardStops() const
{
    // While collapsed the controls are out of reach until the popup opens, so the button is the
    // one stop.
    if (_mode == Mode::Collapsed)
        return {_pCollapsed};
    return FocusableControls();
}

bool RibbonPanel::FocusFirstControl()
{
    // The popup must be open first, as a control in a hidden window cannot take the keyboard.
    if (_mode == Mode::Collapsed)
        OpenPopup();
    const std::vector<QWidget *> controls = FocusableControls();
    if (controls.empty())
        return false;
    controls.front()->setFocus(Qt::ShortcutFocusReason);
    return true;
}

void RibbonPanel::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // Keeps the popup in step when the ribbon's font changes while the panel is already collapsed;
    // SetMode returns early then.
    if (event->type() == QEvent::FontChange)
        _pPopup->setFont(font());
}

bool RibbonPanel::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == _pPopup) {
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
            ClosePopup();
            return true;
        }
        // A key typed while no control of the popup is in hand (it was opened
        // or used by the pointer) is the learner's copy: the popup closes and
        // the key goes on to the window.
        if (event->type() == QEvent::KeyPress && !_pPopup->focusWidget()) {
            auto *key = static_cast<QKeyEvent *>(event);
            // Arrow keys carry no text, and Enter or Tab no printable one, so they stay with the
            // popup, as do Ctrl, Alt and Meta combinations. Shift is allowed, for capitals.
            if (!key->text().isEmpty() && key->text().at(0).isPrint() &&
                !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
                // Closed before the signal, so the popup no longer holds the keyboard when the key
                // is passed on. The event belongs to Qt and is valid only while this call runs, so
                // a receiver must not keep the pointer.
                ClosePopup();
                emit keyForWindow(key);
                return true;
            }
        }
        // Noted here and not in ClosePopup, because Qt also hides the popup by itself on a press
        // outside it.
        if (event->type() == QEvent::Hide) {
            _iPopupClosedMs = QDateTime::currentMSecsSinceEpoch();
            emit popupClosed();
        }
    }
    return QWidget::eventFilter(watched, event);
}
