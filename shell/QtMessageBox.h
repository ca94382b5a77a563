#pragma once
// Message boxes shown as QMessageBox dialogs, modal to the active window.

#include "engine/IMessageBox.h"

class QWidget;

class QtMessageBox : public IMessageBox {
public:
    explicit QtMessageBox(QWidget *parent = nullptr) : _pParent(parent) {}
    void SetParent(QWidget *parent) { _pParent = parent; }
    int Show(const QString &text, const QString &caption, Icon icon, Buttons buttons) override;

private:
    QWidget *_pParent;
};
