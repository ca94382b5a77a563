/*
 * Places points evenly across a plot by index and joins them with straight segments, asking the
 * caller's function for each height, and again for each dot.
 */
#include "training/progress/ui/PointsLine.h"

#include <QPainter>
#include <QPainterPath>
#include <QPalette>

namespace pointsline {
namespace {
constexpr qsizetype kMostDots = 60;
}

void Draw(QPainter &p, const QPalette &palette, const QRectF &plot, qsizetype n,
          const std::function<double(qsizetype)> &yOf)
{
    Draw(p, palette.color(QPalette::Highlight), 2, true, plot, n, yOf);
}

void Draw(QPainter &p, const QColor &color, double width, bool dots, const QRectF &plot, qsizetype n,
          const std::function<double(qsizetype)> &yOf)
{
    if (n <= 0)
        return;
    const auto at = [&](qsizetype i) {
        // Five points on a 400 pixel wide plot stand 100 apart; a single point is split off
        // because n - 1 would be zero.
        const double x = n == 1 ? plot.center().x() : plot.left() + plot.width() * double(i) / double(n - 1);
        return QPointF(x, yOf(i));
    };
    QPainterPath line;
    line.moveTo(at(0));
    for (qsizetype i = 1; i < n; ++i)
        line.lineTo(at(i));
    p.setPen(QPen(color, width));
    // Without this the path would be filled with whatever brush the painter still held.
    p.setBrush(Qt::NoBrush);
    p.drawPath(line);
    if (dots && n <= kMostDots) {
        p.setBrush(color);
        for (qsizetype i = 0; i < n; ++i)
            p.drawEllipse(at(i), 3, 3);
    }
}
}  // namespace pointsline
