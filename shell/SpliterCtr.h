#pragma once
// The practice view's splitter: the upper pane (row 0) above the lower pane
// (row 1). Key releases of the lower pane are signalled
// (lowerPaneKeyReleased); the practice controller hands them to the session.
// While a key sink is set (sending practice), the lower pane's key presses
// and releases go to it first; the keys it takes never type.

#include <QSplitter>
#include <cstdint>
#include <functional>

class QKeyEvent;

class PaneEdit;

class SpliterCtr : public QSplitter {
    Q_OBJECT
public:
    explicit SpliterCtr(QWidget *parent = nullptr);

    PaneEdit *Pane(int row) const;
    // Row 0's height, at least minPx.
    void SetUpperHeight(int heightPx, int minPx);
    int UpperHeight() const;
    // Returns true for a key event it has taken; an empty sink ends this.
    using KeySink = std::function<bool(QKeyEvent *)>;
    void SetKeySink(KeySink sink) { _keySink = std::move(sink); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

signals:
    void lowerPaneKeyReleased(int32_t key);

private:
    PaneEdit *_pUpper;
    PaneEdit *_pLower;
    int _iUpperMinPx = 10;
    KeySink _keySink;
};
