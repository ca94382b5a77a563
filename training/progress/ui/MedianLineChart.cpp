/*
 * Stores one median per run with the limit, describes the medians in text for screen readers when
 * they are set, and draws them as a line at paint time. The vertical scale is not fixed: each
 * paint derives it from the largest value. The same top must go to the axis and to the points, or
 * the line would not match its grid.
 */
#include "training/progress/ui/MedianLineChart.h"

#include "training/progress/ui/MsAxis.h"
#include "training/progress/ui/PointsLine.h"

#include <QPainter>
#include <QStringList>
#include <algorithm>

MedianLineChart::MedianLineChart(QWidget *parent) : QWidget(parent)
{
    setMinimumSize(260, 160);
    setAccessibleName(QStringLiteral("Median response time per run"));
    // A Tab stop, so a screen reader reads the chart's text: every point, in order.
    setFocusPolicy(Qt::TabFocus);
}

void MedianLineChart::SetPoints(const QList<int> &medianMs, int limitMs)
{
    _points = medianMs;
    _iLimitMs = limitMs;
    QStringList values;
    for (int ms : std::as_const(_points))
        values << QString::number(ms);
    setAccessibleDescription(_points.isEmpty()
                                 ? QStringLiteral("No runs")
                                 : QStringLiteral("%1 %2, last %3 ms. Oldest to newest: %4 ms")
                                       .arg(_points.size())
                                       .arg(_points.size() == 1 ? QStringLiteral("run") : QStringLiteral("runs"))
                                       .arg(_points.last())
                                       .arg(values.join(QStringLiteral(", "))));
    update();
}

void MedianLineChart::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), palette().base());
    // The limit counts as a value too, so its line fits on the axis when every run is faster or
    // there are none.
    int maxMs = _iLimitMs;
    for (int ms : _points)
        maxMs = std::max(maxMs, ms);
    const int topMs = msaxis::TopMs(maxMs);
    const QRectF plot = msaxis::Draw(p, *this, topMs, _iLimitMs);
    if (plot.isEmpty())
        return;
    const QFontMetrics fm(font());
    p.setPen(palette().color(QPalette::Text));
    // The caption comes before the empty check, so a chart without runs still shows a message
    // under its axis.
    p.drawText(QRectF(plot.left(), plot.bottom() + 2, plot.width(), fm.height()), Qt::AlignCenter,
               _points.isEmpty() ? QStringLiteral("No Instant Recognition runs yet")
                                 : QStringLiteral("Median per run, oldest to newest (%1)").arg(_points.size()));
    if (_points.isEmpty())
        return;
    // The top already covers the largest median, so the clamp matters only for a negative one.
    pointsline::Draw(p, palette(), plot, _points.size(),
                     [&](qsizetype i) { return msaxis::YOf(plot, topMs, std::clamp(_points[i], 0, topMs)); });
}
