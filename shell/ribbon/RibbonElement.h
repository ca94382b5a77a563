#pragma once
// One element of the ribbon: a command id, its text and kind, the tooltip
// (title and description) and an optional key tip.
//
// 1. The ribbon keeps its elements in ribbon order and finds them by id.
// 2. Using an element sends its command id into the sink the ribbon gave it
//    when it was placed; the element knows nothing else of the ribbon.
// 3. The idle pass writes the enabled, checked and radio states back through
//    ApplyState.

#include "shell/ribbon/CommandState.h"

#include <QString>
#include <functional>
#include <vector>

class QWidget;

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
    // A key that runs this command from anywhere in the window ("F7"): the
    // tooltip's title shows it, and a screen reader hears it as the shortcut.
    void SetShortcutText(const QString &keys);
    QString ShortcutText() const { return _strShortcut; }
    void SetKeyTip(const QString &keyTip) { _strKeyTip = keyTip; }
    QString KeyTip() const { return _strKeyTip; }

    // The control on screen; null for menu items.
    virtual QWidget *Widget() = 0;

    virtual void ApplyState(const CommandState &state) = 0;
    virtual bool IsEnabled() const = 0;
    virtual bool IsChecked() const { return false; }

    // Elements that belong to this one (a button's menu items), in order.
    virtual std::vector<RibbonElement *> SubElements() const { return {}; }

    // Where this element's commands go (set by whoever places it).
    using CommandSink = std::function<void(int id)>;
    void SetCommandSink(CommandSink sink) { _sink = std::move(sink); }

protected:
    // Hands this element's command (or a sub-item's) to the sink.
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
    QString _strShortcut;
    CommandSink _sink;
};
