/*
 * Draws a fixed percent scale in the chart's own font and returns the rectangle left for data,
 * which callers pass to YOf for their heights.
 */
#include "training/progress/ui/PercentAxis.h"

#include <QFontMetrics>
#include <QPainter>
#include <QWidget>

namespace percentaxis {
QRectF Draw(QPainter &p, const QWidget &chart)
{
    const QFontMetrics fm(chart.font());
    // The widest label sets the margin, so a larger font narrows the plot instead of cutting
    // labels off.
    const int left = fm.horizontalAdvance(QStringLiteral("100 %")) + 8;
    const QRectF plot(left, 8, chart.width() - left - 12, chart.height() - 16 - fm.height());
    if (plot.width() < 10 || plot.height() < 10)
        return {};
    p.setPen(chart.palette().color(QPalette::Mid));
    for (int pct : {0, 50, 100}) {
        p.drawLine(QPointF(plot.left(), YOf(plot, pct)), QPointF(plot.right(), YOf(plot, pct)));
        p.drawText(QRectF(0, YOf(plot, pct) - fm.height() / 2.0, left - 4, fm.height()),
                   Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("%1 %").arg(pct));
    }
    return plot;
}
}  // namespace percentaxis
