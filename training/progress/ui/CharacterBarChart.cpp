/*
 * Paints one coloured bar per entry over a shared percent axis, in the order the entries were
 * given. SetBars stores them, rebuilds the accessible description and requests a repaint;
 * paintEvent derives the positions anew from the current widget size, so resizing needs no extra
 * state.
 */
#include "training/progress/ui/CharacterBarChart.h"

#include "training/progress/ui/PercentAxis.h"

#include <QPainter>
#include <QStringList>
#include <algorithm>

CharacterBarChart::CharacterBarChart(QWidget *parent) : QWidget(parent)
{
    setMinimumSize(260, 160);
    setAccessibleName(QStringLiteral("Accuracy per character, worst first"));
    // A Tab stop, so a screen reader reads the chart's text: every bar, worst first.
    setFocusPolicy(Qt::TabFocus);
}

// Nothing is sorted here: the first bar is announced as the worst, so the caller must pass the
// list worst first.
void CharacterBarChart::SetBars(const QList<Bar> &bars)
{
    _bars = bars;
    QStringList values;
    for (const Bar &bar : std::as_const(_bars))
        values << QStringLiteral("%1 %2 %").arg(bar.label).arg(bar.pct, 0, 'f', 0);
    setAccessibleDescription(_bars.isEmpty() ? QStringLiteral("No characters")
                                             : QStringLiteral("Worst: %1 at %2 %. %3")
                                                   .arg(_bars.first().label)
                                                   .arg(_bars.first().pct, 0, 'f', 0)
                                                   .arg(values.join(QStringLiteral(", "))));
    update();
}

void CharacterBarChart::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), palette().base());
    const QFontMetrics fm(font());
    const QRectF plot = percentaxis::Draw(p, *this);
    if (plot.isEmpty())
        return;
    auto yOf = [&](double pct) { return percentaxis::YOf(plot, pct); };
    if (_bars.isEmpty()) {
        p.setPen(palette().color(QPalette::Text));
        p.drawText(plot, Qt::AlignCenter, QStringLiteral("No characters copied yet"));
        return;
    }
    // Each bar gets an equal slot and fills 70 % of it, centred: 10 bars on 350 pixels have slots
    // of 35, bars of 24.5 and 5.25 free on either side. The empty list has returned above, so the
    // division has a count of at least 1.
    const double slot = plot.width() / double(_bars.size());
    // The minimum keeps bars visible when there are very many; once slots are narrower than 2
    // pixels, neighbours overlap.
    const double barWidth = std::max(2.0, slot * 0.7);
    for (qsizetype i = 0; i < _bars.size(); ++i) {
        const Bar &bar = _bars[i];
        const double pct = std::clamp(bar.pct, 0.0, 100.0);
        const double x = plot.left() + slot * double(i) + (slot - barWidth) / 2;
        // Colour follows the unrounded value: 89.6 is read out as 90 % but still painted amber,
        // not green.
        const QColor colour = pct >= 90 ? QColor(0, 140, 0) : pct >= 70 ? QColor(220, 150, 0) : QColor(200, 40, 40);
        p.fillRect(QRectF(x, yOf(pct), barWidth, plot.bottom() - yOf(pct)), colour);
        p.setPen(palette().color(QPalette::Text));
        p.drawText(QRectF(x - 4, plot.bottom() + 2, barWidth + 8, fm.height()), Qt::AlignCenter, bar.label);
    }
}
