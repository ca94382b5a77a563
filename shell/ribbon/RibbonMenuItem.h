#pragma once
// A ribbon element that lives in a menu: the application menu's commands,
// the Style menu's looks and the sub-items of a button.

#include "shell/ribbon/RibbonElement.h"

#include <QAction>

class RibbonMenuItem : public QAction, public RibbonElement {
    Q_OBJECT
public:
    RibbonMenuItem(int id, const QString &text, QObject *parent);

    QWidget *Widget() override { return nullptr; }
    void ApplyState(const CommandState &state) override;
    bool IsEnabled() const override { return isEnabled(); }
    bool IsChecked() const override { return isChecked(); }

protected:
    void RefreshToolTip() override;
};
