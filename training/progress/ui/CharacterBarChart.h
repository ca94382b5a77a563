#pragma once
// A bar chart of per-character accuracy, worst first: one bar per character,
// its height the share copied right, the character below it.
// Drawn with QPainter; the same figures are in the Progress view's tables.

#include <QList>
#include <QString>
#include <QWidget>

class CharacterBarChart : public QWidget {
    Q_OBJECT
public:
    struct Bar {
        QString label;
        double pct = 0;
    };
    explicit CharacterBarChart(QWidget *parent = nullptr);
    void SetBars(const QList<Bar> &bars);
    const QList<Bar> &Bars() const { return _bars; }
    QSize sizeHint() const override { return {420, 200}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QList<Bar> _bars;
};
