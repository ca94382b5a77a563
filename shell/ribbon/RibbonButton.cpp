/*
 * A tool button that is also a ribbon element: a click sends its id, unless it has a menu, whose
 * items then send theirs. It has two shapes, large with the icon above the text and small with the
 * icon beside it; SetLarge switches between them, and SizeHintAs measures either one without
 * switching. ApplyState puts a command's state on the button, and the first AddSubItem turns it
 * into a menu button.
 */
#include "shell/ribbon/RibbonButton.h"

#include "shell/ribbon/RibbonAccessible.h"
#include "shell/ribbon/RibbonMenuItem.h"

#include <QMenu>
#include <QStyle>
#include <QStyleOptionToolButton>
#include <cstdlib>

namespace {
constexpr QSize kLargeIconPx(32, 32);
constexpr QSize kSmallIconPx(16, 16);
// Serves as the widget's minimum and as the floor in SizeHintAs, so both agree on the smallest
// large button.
constexpr QSize kLargeMinimumPx(56, 78);

// A large button shows its text in two lines, broken at the blank nearest the middle.
QString TwoLines(const QString &text)
{
    // "Send Text File" has 14 characters and its middle at 7; the blank at 9 is nearer than the
    // one at 4, which gives "Send Text" over "File". On a tie the first blank stays, and a text
    // without blanks keeps one line.
    int best = -1;
    for (int i = 0; i < text.size(); ++i)
        if (text.at(i) == QLatin1Char(' ') &&
            (best < 0 || std::abs(i - text.size() / 2) < std::abs(best - text.size() / 2)))
            best = i;
    if (best < 0)
        return text;
    QString lines = text;
    lines[best] = QLatin1Char('\n');
    return lines;
}
}  // namespace

RibbonButton::RibbonButton(int id, const QString &text, bool large, QWidget *parent)
    : QToolButton(parent), RibbonElement(id, text, Kind::Button)
{
    // Before anything that makes Qt create the accessible interface.
    setProperty(ribbonaccessible::kRibbonControl, true);
    setAccessibleName(QString(text).remove(QLatin1Char('&')));
    setAutoRaise(true);
    // Tab reaches the button, but a mouse click does not take the focus from where it is.
    setFocusPolicy(Qt::TabFocus);
    setObjectName(QStringLiteral("RibbonButton_%1").arg(id));
    _bLarge = !large;  // so that SetLarge below applies every property
    SetLarge(large);
    connect(this, &QToolButton::clicked, this, [this] {
        // Looked up at each click, so a menu added after construction counts too.
        if (!_pMenu)  // a button with a menu has the menu as its command
            SendCommand(Id());
    });
}

void RibbonButton::SetLarge(bool large)
{
    if (large == _bLarge)
        return;
    _bLarge = large;
    // Starts from the element's own text each time, so the line break of the large shape does not
    // stay in the small one.
    setText(large ? TwoLines(Text()) : Text());
    if (large) {
        setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        setIconSize(kLargeIconPx);
        setMinimumSize(kLargeMinimumPx);
        setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Expanding);
    } else {
        setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        setIconSize(kSmallIconPx);
        // Lifts the large minimum; otherwise the button could not get smaller than 56 by 78 again.
        setMinimumSize(QSize(0, 0));
        setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
    }
}

QSize RibbonButton::SizeHintAs(bool large) const
{
    if (large == _bLarge)
        return sizeHint().expandedTo(minimumSize());
    // As QToolButton measures itself, for the other shape.
    QStyleOptionToolButton opt;
    initStyleOption(&opt);
    opt.toolButtonStyle = large ? Qt::ToolButtonTextUnderIcon : Qt::ToolButtonTextBesideIcon;
    opt.iconSize = large ? kLargeIconPx : kSmallIconPx;
    opt.text = large ? TwoLines(Text()) : Text();
    const QFontMetrics fm = fontMetrics();
    int w = opt.iconSize.width();
    int h = opt.iconSize.height();
    QSize textSize = fm.size(Qt::TextShowMnemonic, opt.text);
    // Two blanks' width as side padding. With text 40 wide and 30 high and blanks of 4, the text
    // counts as 48: large gives 48 by 66 (32 + 4 + 30) before the style's margins and the minimum.
    textSize.setWidth(textSize.width() + fm.horizontalAdvance(QLatin1Char(' ')) * 2);
    if (large) {
        h += 4 + textSize.height();
        w = std::max(w, textSize.width());
    } else {
        w += 4 + textSize.width();
        h = std::max(h, textSize.height());
    }
    opt.rect.setSize(QSize(w, h));
    // Only this popup mode has a separate arrow part that needs extra width.
    if (popupMode() == QToolButton::MenuButtonPopup)
        w += style()->pixelMetric(QStyle::PM_MenuButtonIndicator, &opt, this);
    const QSize size = style()->sizeFromContents(QStyle::CT_ToolButton, &opt, QSize(w, h), this);
    return large ? size.expandedTo(kLargeMinimumPx) : size;
}

void RibbonButton::ApplyState(const CommandState &state)
{
    setEnabled(state.enabled);
    if (state.checked || state.radio) {
        // Must come before setChecked, which a button that is not checkable ignores. The button
        // stays checkable afterwards, so a later state without a mark clears it below. Setting the
        // mark does not emit clicked, so no command is sent.
        setCheckable(true);
        setChecked(true);
    } else if (isCheckable()) {
        setChecked(false);
    }
}

std::vector<RibbonElement *> RibbonButton::SubElements() const
{
    return {_arrSubItems.begin(), _arrSubItems.end()};
}

RibbonMenuItem *RibbonButton::AddSubItem(int id, const QString &text)
{
    // The first sub-item creates the menu; later ones join it.
    if (!_pMenu) {
        _pMenu = new QMenu(this);
        _pMenu->setAccessibleName(accessibleName());
        setMenu(_pMenu);
        // The command of a button with a menu is the menu: its face opens it too.
        setPopupMode(QToolButton::InstantPopup);
    }
    auto *item = new RibbonMenuItem(id, text, _pMenu);
    item->setText(QString(text).replace(QLatin1Char('&'), QStringLiteral("&&")));  // file names are shown as they are
    // The item's id goes out through this button's own SendCommand, so sub-items need no sink from
    // outside.
    item->SetCommandSink([this](int subId) { SendCommand(subId); });
    _pMenu->addAction(item);
    _arrSubItems.push_back(item);
    return item;
}
