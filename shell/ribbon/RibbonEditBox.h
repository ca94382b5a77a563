#pragma once
// A labelled ribbon edit box with spin buttons.
//
// 1. The text is kept exactly as typed or set; the spin range limits only
//    what the spin buttons (and the Up/Down keys) produce.
// 2. A spin step, Enter, or leaving the box after typing sends the command;
//    SetEditText never does.
// 3. Enter is also the end of the edit: `entered` follows the command, and
//    the ribbon gives the keyboard back to the window (the learner's copy
//    goes on where it was, not into the box).

#include "shell/ribbon/RibbonElement.h"

#include <QWidget>

class QLabel;
class QLineEdit;
class QToolButton;

class RibbonEditBox : public QWidget, public RibbonElement {
    Q_OBJECT
public:
    RibbonEditBox(int id, const QString &text, int widthPx, int minValue, int maxValue, int initialValue,
                  QWidget *parent = nullptr);

    QWidget *Widget() override { return this; }
    void ApplyState(const CommandState &state) override;
    bool IsEnabled() const override { return isEnabled(); }

    QString GetEditText() const;
    void SetEditText(const QString &text);
    int RangeMin() const { return _iMin; }
    int RangeMax() const { return _iMax; }
    int WidthPx() const { return _iWidthPx; }

    // One spin step up (+1) or down (-1), as the spin buttons do it.
    void Spin(int step);

    QLineEdit *Edit() const { return _pEdit; }

signals:
    void entered();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLabel *_pLabel;
    QLineEdit *_pEdit;
    QToolButton *_pUp;
    QToolButton *_pDown;
    int _iWidthPx;
    int _iMin;
    int _iMax;
    bool _bTyped = false;
    bool _bReturned = false;  // Enter ended this edit
};
