#pragma once
// The line the progress charts draw through their points, oldest to newest:
// spread evenly across the plot area (one point in the middle), a dot on each
// while there are few enough to tell apart.

#include <QRectF>
#include <functional>

class QColor;
class QPainter;
class QPalette;

namespace pointsline {
// Draws n points whose heights yOf(i) gives, in the palette's highlight.
void Draw(QPainter &p, const QPalette &palette, const QRectF &plot, qsizetype n,
          const std::function<double(qsizetype)> &yOf);
// The same in a colour and width of its own, with or without the dots.
void Draw(QPainter &p, const QColor &color, double width, bool dots, const QRectF &plot, qsizetype n,
          const std::function<double(qsizetype)> &yOf);
}  // namespace pointsline
