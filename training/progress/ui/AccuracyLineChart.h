#pragma once
// A line chart of session accuracy over time: one point per session, 0-100 %
// upwards, the 90 % line of the rule for moving on drawn dashed.
// The points are the scores the rule weighs (aligned where a session has
// one); the positional scores, when given, run beside them as a thinner,
// fainter line, and a legend names both.
// Drawn with QPainter; the same figures are in the Progress view's tables.
// Sessions listed without a score (free keying) are counted under the chart,
// so it never says there are none beside a listed one.

#include <QList>
#include <QWidget>

class AccuracyLineChart : public QWidget {
    Q_OBJECT
public:
    explicit AccuracyLineChart(QWidget *parent = nullptr);
    // positional: one per point, or empty for none; unscored: the sessions of
    // the same list that have no score to draw.
    void SetPoints(const QList<int> &pcts, const QList<int> &positional = {}, int unscored = 0);
    // The line under the chart.
    QString Caption() const;
    const QList<int> &Points() const { return _points; }
    const QList<int> &PositionalPoints() const { return _positional; }
    QSize sizeHint() const override { return {420, 200}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QList<int> _points;
    QList<int> _positional;
    int _iUnscored = 0;
};
