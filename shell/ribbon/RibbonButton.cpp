#include "shell/ribbon/RibbonButton.h"

#include "shell/ribbon/Ribbon.h"
#include "shell/RibbonIcons.h"
#include "shell/ribbon/RibbonMenuItem.h"

#include <QMenu>
#include <cstdlib>

namespace {
// A large button shows its text in two lines, broken at the blank nearest the middle.
QString TwoLines(const QString &text)
{
    int best = -1;
    for (int i = 0; i < text.size(); ++i)
        if (text.at(i) == QLatin1Char(' ') && (best < 0 || std::abs(i - text.size() / 2) < std::abs(best - text.size() / 2)))
            best = i;
    if (best < 0)
        return text;
    QString lines = text;
    lines[best] = QLatin1Char('\n');
    return lines;
}
}  // namespace

RibbonButton::RibbonButton(int id, const QString &text, bool large, QWidget *parent)
    : QToolButton(parent), RibbonElement(id, text, Kind::Button), _bLarge(large)
{
    setText(large ? TwoLines(text) : text);
    setAccessibleName(QString(text).remove(QLatin1Char('&')));
    setAutoRaise(true);
    setFocusPolicy(Qt::TabFocus);
    setIcon(ribbonicons::ForCommand(id));
    if (large) {
        setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        setIconSize(QSize(32, 32));
        setMinimumSize(QSize(56, 78));
        setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Expanding);
    } else {
        setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        setIconSize(QSize(16, 16));
        setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
    }
    setObjectName(QStringLiteral("RibbonButton_%1").arg(id));
    connect(this, &QToolButton::clicked, this, [this] {
        if (!_pMenu)  // a button with a menu has the menu as its command
            SendCommand(Id());
    });
}

void RibbonButton::ApplyState(const CommandState &state)
{
    setEnabled(state.enabled);
    if (state.checked || state.radio) {
        setCheckable(true);
        setChecked(true);
    } else if (isCheckable()) {
        setChecked(false);
    }
}

RibbonMenuItem *RibbonButton::AddSubItem(int id, const QString &text)
{
    if (!_pMenu) {
        _pMenu = new QMenu(this);
        _pMenu->setAccessibleName(accessibleName());
        setMenu(_pMenu);
        // The command of a button with a menu is the menu: its face opens it too.
        setPopupMode(QToolButton::InstantPopup);
    }
    auto *item = new RibbonMenuItem(id, text, _pMenu);
    item->setText(QString(text).replace(QLatin1Char('&'), QStringLiteral("&&")));  // file names are shown as they are
    _pMenu->addAction(item);
    _arrSubItems.push_back(item);
    if (auto *ribbon = Owner())
        ribbon->Register(item);
    return item;
}
