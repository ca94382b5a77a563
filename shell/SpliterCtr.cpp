/*
 * Stacks the two practice panes and stands in front of the lower one's keyboard input. As an event
 * filter on that pane it sees key events before the pane does, and a sink, when set, decides which
 * of them go further.
 */
#include "shell/SpliterCtr.h"

#include "shell/PaneEdit.h"

#include <QKeyEvent>
#include <algorithm>
#include <cstdint>

SpliterCtr::SpliterCtr(QWidget *parent) : QSplitter(Qt::Vertical, parent)
{
    setObjectName(QStringLiteral("PracticeSplitter"));
    setAccessibleName(QStringLiteral("Practice panes"));
    setChildrenCollapsible(false);
    _pUpper = new PaneEdit(PaneEdit::Role::Upper, this);
    _pLower = new PaneEdit(PaneEdit::Role::Lower, this);
    addWidget(_pUpper);
    addWidget(_pLower);
    // Extra window height goes to the lower pane; the upper one keeps its size.
    setStretchFactor(0, 0);
    setStretchFactor(1, 1);
    connect(_pLower, &PaneEdit::keyReleased, this, &SpliterCtr::lowerPaneKeyReleased);
    _pLower->installEventFilter(this);
}

bool SpliterCtr::eventFilter(QObject *watched, QEvent *event)
{
    if (_keySink && watched == _pLower && (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease))
        return _keySink(static_cast<QKeyEvent *>(event));
    return QSplitter::eventFilter(watched, event);
}

PaneEdit *SpliterCtr::Pane(int row) const
{
    return row == 0 ? _pUpper : row == 1 ? _pLower : nullptr;
}

void SpliterCtr::SetUpperHeight(int heightPx, int minPx)
{
    _iUpperMinPx = minPx;
    _pUpper->setMinimumHeight(minPx);
    // Sums in 64 bits: a height near the int limit must not wrap.
    const int upper = static_cast<int>(std::clamp<int64_t>(std::max(heightPx, minPx), 0, 1 << 20));
    // Leaves the lower pane at least 100 pixels even before the splitter has its real height. With
    // heightPx 30, minPx 50 and height() 100, upper is 50, total 150 and the sizes are 50 and 100.
    const int total = std::max(height(), upper + 100);
    setSizes({upper, total - upper});
}

int SpliterCtr::UpperHeight() const
{
    return sizes().value(0);
}
