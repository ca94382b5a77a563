#pragma once
// What a screen reader learns of the ribbon's controls beyond Qt's defaults.
//
// 1. A ribbon list (RibbonComboBox) is named by its label and reports its
//    selected item (or its edit box's text) as its value and as its text, so
//    a screen reader says "Speed (WPM) combo box 25".
// 2. A button with a menu (split buttons, the Style button) is a menu button
//    whose menu is its child in the accessible tree, hidden or shown; its
//    actions open the menu.
// 3. Press and Toggle of a ribbon button click it, every time: a checked
//    button's Toggle sends its command like a click, instead of only flipping
//    the check mark.
// 4. The stack of categories is a plain container, which a screen reader
//    does not name on the way to a control.
// 5. A collapsed panel's button holds the panel's popup as its child, shown
//    or hidden, and is expanded while it is open; the popup's parent is the
//    button. Qt leaves popups out of the application's children, so without
//    this the controls of a collapsed panel were in nobody's tree.
// 6. Install is called once, before the first ribbon is built; it is safe to
//    call again.

namespace ribbonaccessible {
// The property that marks a ribbon control for these interfaces: set it
// before anything (an accessible name, showing) makes Qt create the interface.
inline constexpr const char *kRibbonControl = "ribbonControl";
void Install();
}  // namespace ribbonaccessible
