#pragma once
// The practice view's splitter: the upper pane (row 0) above the lower pane
// (row 1). Key releases of the lower pane are sent on to the view.

#include <QSplitter>
#include <cstdint>

class PaneEdit;

class SpliterCtr : public QSplitter {
    Q_OBJECT
public:
    explicit SpliterCtr(QWidget *parent = nullptr);

    PaneEdit *Pane(int row) const;
    // Row 0's height, at least minPx.
    void SetUpperHeight(int heightPx, int minPx);
    int UpperHeight() const;

signals:
    void lowerPaneKeyReleased(int32_t key);

private:
    PaneEdit *_pUpper;
    PaneEdit *_pLower;
    int _iUpperMinPx = 10;
};
