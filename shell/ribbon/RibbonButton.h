#pragma once
// A ribbon push button, large (picture above the text) or small (picture
// beside it). A button with sub-items opens its menu from an arrow; the
// button face still sends the button's own command.

#include "shell/ribbon/RibbonElement.h"

#include <QToolButton>
#include <vector>

class QMenu;
class RibbonMenuItem;

class RibbonButton : public QToolButton, public RibbonElement {
    Q_OBJECT
public:
    RibbonButton(int id, const QString &text, bool large, QWidget *parent = nullptr);

    QWidget *Widget() override { return this; }
    void ApplyState(const CommandState &state) override;
    bool IsEnabled() const override { return isEnabled(); }
    bool IsLarge() const { return _bLarge; }

    // Appends a menu item that sends id; the ribbon learns of it at once.
    RibbonMenuItem *AddSubItem(int id, const QString &text);
    const std::vector<RibbonMenuItem *> &SubItems() const { return _arrSubItems; }
    QMenu *SubMenu() const { return _pMenu; }

private:
    bool _bLarge;
    QMenu *_pMenu = nullptr;
    std::vector<RibbonMenuItem *> _arrSubItems;
};
