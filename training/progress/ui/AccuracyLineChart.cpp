/*
 * Turns session scores into two forms of the same data: a text for screen readers, built when the
 * scores are set, and a painting made from the stored lists at each paint event. Setting the
 * scores settles what painting relies on: the positional list is either empty or as long as the
 * main one. The axis is drawn first, because the plot area it returns places everything else.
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

void AccuracyLineChart::SetPoints(const QList<int> &pcts, const QList<int> &positional, int unscored)
{
    _points = pcts;
    // A list of another length is dropped whole, so paintEvent can index both lists with the same
    // i.
    _positional = positional.size() == pcts.size() ? positional : QList<int>{};
    _iUnscored = std::max(0, unscored);
    const auto joined = [](const QList<int> &list) {
        QStringList values;
        for (int pct : list)
            values << QString::number(pct);
        return values.join(QStringLiteral(", "));
    };
    const QString none = _iUnscored > 0 ? QStringLiteral("No scored sessions") : QStringLiteral("No sessions");
    // Scores 70 and 85 give "2 sessions, last 85 %. Oldest to newest: 70, 85 %". The empty case is
    // split off because last() needs a non-empty list.
    QString text = _points.isEmpty()
                       ? none
                       : QStringLiteral("%1 %2, last %3 %. Oldest to newest: %4 %")
                             .arg(_points.size())
                             .arg(_points.size() == 1 ? QStringLiteral("session") : QStringLiteral("sessions"))
                             .arg(_points.last())
                             .arg(joined(_points));
    if (!_points.isEmpty() && !_positional.isEmpty() && _positional != _points)
        text += QStringLiteral(". Positional: %1 %").arg(joined(_positional));
    if (_iUnscored > 0)
        text += QStringLiteral("; %1 without a score").arg(_iUnscored);
    setAccessibleDescription(text);
    update();
}

// With 12 points and 3 unscored sessions this gives "Sessions, oldest to newest (12; 3 without a
// score)".
QString AccuracyLineChart::Caption() const
{
    const QString without = _iUnscored > 0 ? QStringLiteral("%1 without a score").arg(_iUnscored) : QString();
    if (_points.isEmpty())
        return _iUnscored > 0 ? QStringLiteral("No scored sessions (%1)").arg(without)
                              : QStringLiteral("No sessions yet");
    return QStringLiteral("Sessions, oldest to newest (%1%2)")
        .arg(_points.size())
        .arg(without.isEmpty() ? QString() : QStringLiteral("; ") + without);
}

void AccuracyLineChart::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), palette().base());
    const QFontMetrics fm(font());
    const QRectF plot = percentaxis::Draw(p, *this);
    if (plot.isEmpty())
        return;
    auto yOf = [&](double pct) { return percentaxis::YOf(plot, pct); };
    QPen ready(QColor(0, 140, 0), 1, Qt::DashLine);
    p.setPen(ready);
    p.drawLine(QPointF(plot.left(), yOf(90)), QPointF(plot.right(), yOf(90)));

    p.setPen(palette().color(QPalette::Text));
    // Drawn before the check for points, so an empty chart still says why it has no line.
    p.drawText(QRectF(plot.left(), plot.bottom() + 2, plot.width(), fm.height()), Qt::AlignCenter, Caption());
    if (_points.isEmpty())
        return;

    // Positional scores equal to the main ones would lie under the same line, so they get neither
    // a line nor a legend.
    const bool twoLines = !_positional.isEmpty() && _positional != _points;
    const QColor faint = palette().color(QPalette::PlaceholderText);
    if (twoLines)
        pointsline::Draw(p, faint, 1, false, plot, _positional.size(),
                         [&](qsizetype i) { return yOf(std::clamp(_positional[i], 0, 100)); });
    // Drawn second, so this line stays on top where the two cross. The clamp keeps odd values
    // inside the plot; the accessible text gives them unclamped.
    pointsline::Draw(p, palette(), plot, _points.size(),
                     [&](qsizetype i) { return yOf(std::clamp(_points[i], 0, 100)); });
    if (!twoLines)
        return;
    // The legend, at the top left inside the plot.
    const double y = plot.top() + fm.height() / 2.0 + 2;
    double x = plot.left() + 6;
    // Each call moves x past its sample, label and gaps, so the entries run left to right in call
    // order.
    const auto entry = [&](const QPen &pen, const QString &label) {
        p.setPen(pen);
        p.drawLine(QPointF(x, y), QPointF(x + 16, y));
        x += 20;
        p.setPen(palette().color(QPalette::Text));
        p.drawText(QPointF(x, y + fm.ascent() / 2.0 - 1), label);
        x += fm.horizontalAdvance(label) + 12;
    };
    entry(QPen(palette().color(QPalette::Highlight), 2), QStringLiteral("aligned"));
    entry(QPen(faint, 1), QStringLiteral("positional"));
}
