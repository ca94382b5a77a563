#pragma once
// A line chart of session accuracy over time: one point per session, 0-100 %
// upwards, the 90 % line of the rule for moving on drawn dashed.
// Drawn with QPainter; the same figures are in the Progress view's tables.

#include <QList>
#include <QWidget>

class AccuracyLineChart : public QWidget {
    Q_OBJECT
public:
    explicit AccuracyLineChart(QWidget *parent = nullptr);
    void SetPoints(const QList<int> &pcts);
    const QList<int> &Points() const { return _points; }
    QSize sizeHint() const override { return {420, 200}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QList<int> _points;
};
