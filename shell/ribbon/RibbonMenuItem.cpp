/*
 * Joins a QAction to the ribbon's command sink and state pass, so that a menu entry works like any
 * other element.
 */
#include "shell/ribbon/RibbonMenuItem.h"

RibbonMenuItem::RibbonMenuItem(int id, const QString &text, QObject *parent)
    : QAction(text, parent), RibbonElement(id, text, Kind::MenuItem)
{
    connect(this, &QAction::triggered, this, [this] { SendCommand(Id()); });
}

void RibbonMenuItem::ApplyState(const CommandState &state)
{
    setEnabled(state.enabled);
    const bool checkable = state.checked || state.radio;
    // The item becomes checkable at its first checked or radio state and stays so. setChecked does
    // not emit triggered, so no command is sent.
    if (checkable != isCheckable() && checkable)
        setCheckable(true);
    if (isCheckable())
        setChecked(state.checked || state.radio);
}

void RibbonMenuItem::RefreshToolTip()
{
    setToolTip(ToolTipTitle().isEmpty() ? QString()
                                        : QStringLiteral("%1\n%2").arg(ToolTipTitle(), ToolTipDescription()));
    setStatusTip(ToolTipDescription());
}
