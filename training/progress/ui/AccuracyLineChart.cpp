/*
 * Keeps a list of percentages and paints it as a line over a shared percent axis. SetPoints
 * replaces the list, rewrites the accessible description from it and requests a repaint;
 * paintEvent then draws from the stored list alone. The axis comes first in painting, because the
 * rectangle it returns places the dashed line, the caption and the points.
 */
#include "training/progress/ui/AccuracyLineChart.h"

#include "training/progress/ui/PercentAxis.h"
#include "training/progress/ui/PointsLine.h"

#include <QPainter>
#include <QStringList>
#include <algorithm>

AccuracyLineChart::AccuracyLineChart(QWidget *parent) : QWidget(parent)
{
    setMinimumSize(260, 160);
    setAccessibleName(QStringLiteral("Accuracy per session"));
    // A Tab stop, so a screen reader reads the chart's text: every point, in order.
    setFocusPolicy(Qt::TabFocus);
}

void AccuracyLineChart::SetPoints(const QList<int> &pcts)
{
    _points = pcts;
    QStringList values;
    for (int pct : std::as_const(_points))
        values << QString::number(pct);
    // Spoken figures are the values as given, while painting clamps them to 0-100. last() needs a
    // non-empty list, hence the separate text for none.
    setAccessibleDescription(_points.isEmpty() ? QStringLiteral("No sessions")
                                               : QStringLiteral("%1 sessions, last %2 %. Oldest to newest: %3 %")
                                                     .arg(_points.size())
                                                     .arg(_points.last())
                                                     .arg(values.join(QStringLiteral(", "))));
    update();
}

void AccuracyLineChart::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), palette().base());
    const QFontMetrics fm(font());
    const QRectF plot = percentaxis::Draw(p, *this);
    // With no room for a plot the widget stays a plain background, without caption or line.
    if (plot.isEmpty())
        return;
    auto yOf = [&](double pct) { return percentaxis::YOf(plot, pct); };
    QPen ready(QColor(0, 140, 0), 1, Qt::DashLine);
    p.setPen(ready);
    p.drawLine(QPointF(plot.left(), yOf(90)), QPointF(plot.right(), yOf(90)));

    p.setPen(palette().color(QPalette::Text));
    p.drawText(QRectF(plot.left(), plot.bottom() + 2, plot.width(), fm.height()), Qt::AlignCenter,
               _points.isEmpty() ? QStringLiteral("No sessions yet")
                                 : QStringLiteral("Sessions, oldest to newest (%1)").arg(_points.size()));
    // An empty chart still shows its axis, the 90 % line and the caption saying so.
    if (_points.isEmpty())
        return;

    // Clamping keeps an out-of-range value on the plot's edge instead of over the caption or
    // outside the widget.
    pointsline::Draw(p, palette(), plot, _points.size(),
                     [&](qsizetype i) { return yOf(std::clamp(_points[i], 0, 100)); });
}
