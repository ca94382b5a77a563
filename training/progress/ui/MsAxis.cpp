/*
 * Scales and draws a millisecond axis: the caller gets a top from TopMs, passes it to Draw, and
 * must use it again in YOf for its own values to match the grid.
 */
#include "training/progress/ui/MsAxis.h"

#include <QFontMetrics>
#include <QPainter>
#include <QWidget>
#include <algorithm>

namespace msaxis {
int TopMs(int maxMs)
{
    // Integer division rounds up to the next 500: 1200 gives 1500, 1500 stays, and 0 or less ends
    // at 1000, which also keeps YOf from dividing by zero.
    return std::max(1000, (std::max(maxMs, 0) + 499) / 500 * 500);
}

QRectF Draw(QPainter &p, const QWidget &chart, int topMs, int limitMs)
{
    const QFontMetrics fm(chart.font());
    const int left = fm.horizontalAdvance(QStringLiteral("00000 ms")) + 8;
    // The strip below the plot leaves one text line for the charts' captions.
    const QRectF plot(left, 8, chart.width() - left - 12, chart.height() - 16 - fm.height());
    if (plot.width() < 10 || plot.height() < 10)
        return {};
    p.setPen(chart.palette().color(QPalette::Mid));
    for (int ms : {0, topMs / 2, topMs}) {
        p.drawLine(QPointF(plot.left(), YOf(plot, topMs, ms)), QPointF(plot.right(), YOf(plot, topMs, ms)));
        p.drawText(QRectF(0, YOf(plot, topMs, ms) - fm.height() / 2.0, left - 4, fm.height()),
                   Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("%1 ms").arg(ms));
    }
    // A limit of 0 or less means no line; one above the top would land outside the plot.
    if (limitMs > 0 && limitMs <= topMs) {
        p.setPen(QPen(QColor(0, 140, 0), 1, Qt::DashLine));
        p.drawLine(QPointF(plot.left(), YOf(plot, topMs, limitMs)), QPointF(plot.right(), YOf(plot, topMs, limitMs)));
    }
    return plot;
}
}  // namespace msaxis
