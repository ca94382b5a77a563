#pragma once
// A ribbon check box: a click sends its command; the checked state shown is
// the one the command-state pass reports.

#include "shell/ribbon/RibbonElement.h"

#include <QCheckBox>

class RibbonCheckBox : public QCheckBox, public RibbonElement {
    Q_OBJECT
public:
    RibbonCheckBox(int id, const QString &text, QWidget *parent = nullptr);

    QWidget *Widget() override { return this; }
    void ApplyState(const CommandState &state) override;
    bool IsEnabled() const override { return isEnabled(); }
    bool IsChecked() const override { return isChecked(); }
};
