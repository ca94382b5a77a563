#pragma once
// Message boxes shown as QMessageBox dialogs, modal to the active window.
//
// Every box answers the keyboard alike: Enter presses the first button
// (OK or Yes), Escape the safe one (OK alone, else No or Cancel), and Y, N
// (alone or with Alt) press Yes and No. The button texts are set here, not
// taken from the desktop theme, so the mnemonics never go missing. A box is
// at least as wide as its title bar needs for the whole caption.

#include "engine/IMessageBox.h"

class QWidget;

class QtMessageBox : public IMessageBox {
public:
    explicit QtMessageBox(QWidget *parent = nullptr) : _pParent(parent) {}
    void SetParent(QWidget *parent) { _pParent = parent; }
    int Show(const QString &text, const QString &caption, Icon icon, Buttons buttons) override;
    // The width a title bar needs for the caption as the desktop shows it.
    static int CaptionWidthPx(const QString &caption);

private:
    QWidget *_pParent;
};
