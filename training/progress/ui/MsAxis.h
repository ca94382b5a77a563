#pragma once
// The vertical axis of response times the progress charts share: 0 ms at the
// bottom, a top rounded up to whole half seconds above the largest value (at
// least one second), grid lines at 0, half and full, and the mastery limit
// drawn dashed.

#include <QRectF>

class QPainter;
class QWidget;

namespace msaxis {
// The top of the axis for values up to maxMs.
int TopMs(int maxMs);
// Draws the axis and returns the plot area; empty when the chart is too small.
QRectF Draw(QPainter &p, const QWidget &chart, int topMs, int limitMs);
inline double YOf(const QRectF &plot, int topMs, double ms)
{
    return plot.bottom() - plot.height() * ms / double(topMs);
}
}  // namespace msaxis
