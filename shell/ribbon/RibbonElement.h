#pragma once
// One element of the ribbon: a command id, its text and kind, the tooltip
// (title and description) and an optional key tip.
//
// 1. The ribbon keeps its elements in ribbon order and finds them by id.
// 2. Using an element sends its command id to the ribbon, which hands it on
//    to the window's command routing.
// 3. The idle pass writes the enabled, checked and radio states back through
//    ApplyState.

#include "shell/ribbon/CommandState.h"

#include <QString>

class QWidget;
class Ribbon;

class RibbonElement {
public:
    enum class Kind { Button, CheckBox, ComboBox, EditBox, MenuItem, Separator };

    RibbonElement(int id, const QString &text, Kind kind);
    virtual ~RibbonElement();
    RibbonElement(const RibbonElement &) = delete;
    RibbonElement &operator=(const RibbonElement &) = delete;

    int Id() const { return _iId; }
    QString Text() const { return _strText; }
    Kind GetKind() const { return _kind; }

    void SetToolTip(const QString &title, const QString &description);
    QString ToolTipTitle() const { return _strToolTipTitle; }
    QString ToolTipDescription() const { return _strToolTipDescription; }
    void SetKeyTip(const QString &keyTip) { _strKeyTip = keyTip; }
    QString KeyTip() const { return _strKeyTip; }

    // The control on screen; null for menu items.
    virtual QWidget *Widget() = 0;

    virtual void ApplyState(const CommandState &state) = 0;
    virtual bool IsEnabled() const = 0;
    virtual bool IsChecked() const { return false; }

    void AttachTo(Ribbon *ribbon) { _pRibbon = ribbon; }

protected:
    Ribbon *Owner() const { return _pRibbon; }
    // Hands this element's command (or a sub-item's) to the ribbon.
    void SendCommand(int id) const;
    // Writes tooltip and accessible texts onto the control.
    virtual void RefreshToolTip();

private:
    int _iId;
    QString _strText;
    Kind _kind;
    QString _strToolTipTitle;
    QString _strToolTipDescription;
    QString _strKeyTip;
    Ribbon *_pRibbon = nullptr;
};
