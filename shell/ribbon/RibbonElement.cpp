/*
 * Holds what ribbon elements share: the texts, and the way a command reaches the sink.
 */
#include "shell/ribbon/RibbonElement.h"

#include <QWidget>

RibbonElement::RibbonElement(int id, const QString &text, Kind kind) : _iId(id), _strText(text), _kind(kind) {}

RibbonElement::~RibbonElement() = default;

void RibbonElement::SetToolTip(const QString &title, const QString &description)
{
    _strToolTipTitle = title;
    _strToolTipDescription = description;
    RefreshToolTip();
}

void RibbonElement::SetShortcutText(const QString &keys)
{
    _strShortcut = keys;
    RefreshToolTip();
}

void RibbonElement::SendCommand(int id) const
{
    // Until a sink is set, commands are dropped silently.
    if (_sink)
        _sink(id);
}

void RibbonElement::RefreshToolTip()
{
    QWidget *w = Widget();
    if (!w)
        return;
    if (_strToolTipTitle.isEmpty() && _strToolTipDescription.isEmpty()) {
        w->setToolTip(QString());
        return;
    }
    // A title "Next" with the shortcut "F7" shows as "Next (F7)".
    const QString title =
        _strShortcut.isEmpty() ? _strToolTipTitle : QStringLiteral("%1 (%2)").arg(_strToolTipTitle, _strShortcut);
    // The tooltip is rich text, so the texts are escaped to show characters such as < literally.
    w->setToolTip(QStringLiteral("<b>%1</b><br>%2").arg(title.toHtmlEscaped(), _strToolTipDescription.toHtmlEscaped()));
    w->setAccessibleDescription(_strToolTipDescription);
}
