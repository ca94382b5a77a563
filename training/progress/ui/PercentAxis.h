#pragma once
// The vertical 0–100 % axis the progress charts share: the plot area left
// beside its labels, its grid lines at 0, 50 and 100 %, and the height of a
// percentage inside that area.

#include <QRectF>

class QPainter;
class QWidget;

namespace percentaxis {
// Draws the axis on chart and returns the plot area; empty when the chart is
// too small to plot in (nothing is drawn then).
QRectF Draw(QPainter &p, const QWidget &chart);
// The y coordinate of pct inside plot.
inline double YOf(const QRectF &plot, double pct)
{
    return plot.bottom() - plot.height() * pct / 100.0;
}
}  // namespace percentaxis
