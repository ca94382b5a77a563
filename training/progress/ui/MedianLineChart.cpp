#include "training/progress/ui/MedianLineChart.h"

#include "training/progress/ui/MsAxis.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>

MedianLineChart::MedianLineChart(QWidget *parent) : QWidget(parent)
{
    setMinimumSize(260, 160);
    setAccessibleName(QStringLiteral("Median response time per run"));
}

void MedianLineChart::SetPoints(const QList<int> &medianMs, int limitMs)
{
    _points = medianMs;
    _iLimitMs = limitMs;
    setAccessibleDescription(_points.isEmpty() ? QStringLiteral("No runs")
                                               : QStringLiteral("%1 runs, last %2 ms")
                                                     .arg(_points.size())
                                                     .arg(_points.last()));
    update();
}

void MedianLineChart::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), palette().base());
    int maxMs = _iLimitMs;
    for (int ms : _points)
        maxMs = std::max(maxMs, ms);
    const int topMs = msaxis::TopMs(maxMs);
    const QRectF plot = msaxis::Draw(p, *this, topMs, _iLimitMs);
    if (plot.isEmpty())
        return;
    const QFontMetrics fm(font());
    p.setPen(palette().color(QPalette::Text));
    p.drawText(QRectF(plot.left(), plot.bottom() + 2, plot.width(), fm.height()), Qt::AlignCenter,
               _points.isEmpty() ? QStringLiteral("No Instant Recognition runs yet")
                                 : QStringLiteral("Median per run, oldest to newest (%1)").arg(_points.size()));
    if (_points.isEmpty())
        return;
    const qsizetype n = _points.size();
    auto xOf = [&](qsizetype i) {
        return n == 1 ? plot.center().x() : plot.left() + plot.width() * double(i) / double(n - 1);
    };
    auto yOf = [&](int ms) { return msaxis::YOf(plot, topMs, std::clamp(ms, 0, topMs)); };
    QPainterPath line;
    for (qsizetype i = 0; i < n; ++i) {
        const QPointF at(xOf(i), yOf(_points[i]));
        if (i == 0)
            line.moveTo(at);
        else
            line.lineTo(at);
    }
    p.setPen(QPen(palette().color(QPalette::Highlight), 2));
    p.drawPath(line);
    if (n <= 60) {
        p.setBrush(palette().color(QPalette::Highlight));
        for (qsizetype i = 0; i < n; ++i)
            p.drawEllipse(QPointF(xOf(i), yOf(_points[i])), 3, 3);
    }
}
