#pragma once
// A ribbon push button, large (picture above the text) or small (picture
// beside it). A button with sub-items opens its menu from its face.
//
// 1. A panel short of room turns its large buttons small (SetLarge) and asks
//    beforehand how wide each would be (SizeHintAs), without switching.
// 2. Sub-items send their ids through the button's own command sink; the
//    ribbon finds them through SubElements.
// 3. A repeatable button (a step such as a bigger font) is pressed several
//    times in a row: used from a collapsed panel's popup, it leaves the popup
//    open.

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
    std::vector<RibbonElement *> SubElements() const override;

    bool IsLarge() const { return _bLarge; }
    void SetLarge(bool large);
    void SetRepeatable(bool repeatable) { _bRepeatable = repeatable; }
    bool IsRepeatable() const { return _bRepeatable; }
    // The size the layout would give this button, large or small.
    QSize SizeHintAs(bool large) const;

    // Appends a menu item that sends id.
    RibbonMenuItem *AddSubItem(int id, const QString &text);
    const std::vector<RibbonMenuItem *> &SubItems() const { return _arrSubItems; }
    QMenu *SubMenu() const { return _pMenu; }

private:
    bool _bLarge = false;
    bool _bRepeatable = false;
    QMenu *_pMenu = nullptr;
    std::vector<RibbonMenuItem *> _arrSubItems;
};
