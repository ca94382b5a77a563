#include "shell/ribbon/RibbonCheckBox.h"

#include <QSignalBlocker>

RibbonCheckBox::RibbonCheckBox(int id, const QString &text, QWidget *parent)
    : QCheckBox(text, parent), RibbonElement(id, text, Kind::CheckBox)
{
    setAccessibleName(QString(text).remove(QLatin1Char('&')));
    setObjectName(QStringLiteral("RibbonCheckBox_%1").arg(id));
    setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
    // Reached with Tab, never kept by a click: Space in the copy is no toggle.
    setFocusPolicy(Qt::TabFocus);
    connect(this, &QCheckBox::clicked, this, [this] { SendCommand(Id()); });
}

void RibbonCheckBox::ApplyState(const CommandState &state)
{
    setEnabled(state.enabled);
    const QSignalBlocker block(this);
    setChecked(state.checked || state.radio);
}
