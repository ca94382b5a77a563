#pragma once
// A bar chart of each character's median response time, slowest first: one
// bar per character, green when the character is mastered, the mastery limit
// drawn dashed. Drawn with QPainter; the same figures are in the Progress
// view's Response times table.

#include <QList>
#include <QString>
#include <QWidget>

class MedianBarChart : public QWidget {
    Q_OBJECT
public:
    struct Bar {
        QString label;
        int medianMs = 0;
        bool mastered = false;
    };
    explicit MedianBarChart(QWidget *parent = nullptr);
    void SetBars(const QList<Bar> &bars, int limitMs);
    const QList<Bar> &Bars() const { return _bars; }
    QSize sizeHint() const override { return {420, 200}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QList<Bar> _bars;
    int _iLimitMs = 0;
};
