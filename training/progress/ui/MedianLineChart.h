#pragma once
// A line chart of the median response time over time: one point per run of
// Instant Recognition, oldest to newest, the mastery limit drawn dashed.
// Drawn with QPainter; the same figures are in the Progress view's tables.

#include <QList>
#include <QWidget>

class MedianLineChart : public QWidget {
    Q_OBJECT
public:
    explicit MedianLineChart(QWidget *parent = nullptr);
    void SetPoints(const QList<int> &medianMs, int limitMs);
    const QList<int> &Points() const { return _points; }
    QSize sizeHint() const override { return {420, 200}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QList<int> _points;
    int _iLimitMs = 0;
};
