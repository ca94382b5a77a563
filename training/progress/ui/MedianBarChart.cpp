/*
 * Keeps the bars and the limit it is given, writes the bars out as text for screen readers when
 * they are set, and paints them anew at each paint event. The order is the caller's: nothing here
 * sorts, yet the text names the first bar as the slowest. Painting fits the axis to the data, then
 * divides the plot evenly among the bars.
 */
#include "training/progress/ui/MedianBarChart.h"

#include "training/progress/ui/MsAxis.h"

#include <QPainter>
#include <QStringList>
#include <algorithm>

MedianBarChart::MedianBarChart(QWidget *parent) : QWidget(parent)
{
    setMinimumSize(260, 160);
    setAccessibleName(QStringLiteral("Median response time per character, slowest first"));
    // A Tab stop, so a screen reader reads the chart's text: every bar, slowest first.
    setFocusPolicy(Qt::TabFocus);
}

void MedianBarChart::SetBars(const QList<Bar> &bars, int limitMs)
{
    _bars = bars;
    _iLimitMs = limitMs;
    QStringList values;
    for (const Bar &bar : std::as_const(_bars))
        values << QStringLiteral("%1 %2 ms").arg(bar.label).arg(bar.medianMs);
    setAccessibleDescription(_bars.isEmpty() ? QStringLiteral("No timed answers")
                                             : QStringLiteral("Slowest: %1 at %2 ms. %3")
                                                   .arg(_bars.first().label)
                                                   .arg(_bars.first().medianMs)
                                                   .arg(values.join(QStringLiteral(", "))));
    update();
}

void MedianBarChart::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), palette().base());
    // Starting from the limit keeps its dashed line on the axis even when every bar is lower.
    int maxMs = _iLimitMs;
    for (const Bar &bar : _bars)
        maxMs = std::max(maxMs, bar.medianMs);
    const int topMs = msaxis::TopMs(maxMs);
    const QRectF plot = msaxis::Draw(p, *this, topMs, _iLimitMs);
    if (plot.isEmpty())
        return;
    const QFontMetrics fm(font());
    // Returns before the plot width is divided by the number of bars.
    if (_bars.isEmpty()) {
        p.setPen(palette().color(QPalette::Text));
        p.drawText(plot, Qt::AlignCenter, QStringLiteral("No Instant Recognition answers yet"));
        return;
    }
    const double slot = plot.width() / double(_bars.size());
    // With 10 bars on a 400 pixel plot a slot is 40 and a bar 28, leaving 6 on either side.
    const double barWidth = std::max(2.0, slot * 0.7);
    for (qsizetype i = 0; i < _bars.size(); ++i) {
        const Bar &bar = _bars[i];
        const double x = plot.left() + slot * double(i) + (slot - barWidth) / 2;
        const double y = msaxis::YOf(plot, topMs, std::clamp(bar.medianMs, 0, topMs));
        // The mastered flag is tested first and wins over the time; amber is within the limit but
        // not mastered, red is over it.
        p.fillRect(QRectF(x, y, barWidth, plot.bottom() - y), bar.mastered                ? QColor(0, 140, 0)
                                                              : bar.medianMs <= _iLimitMs ? QColor(220, 150, 0)
                                                                                          : QColor(200, 40, 40));
        p.setPen(palette().color(QPalette::Text));
        p.drawText(QRectF(x - 4, plot.bottom() + 2, barWidth + 8, fm.height()), Qt::AlignCenter, bar.label);
    }
}
