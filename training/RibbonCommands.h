#pragma once
// The ribbon's commands as data: one row per command (RibbonCommands.inc)
// and the categories and panels they sit in. Plain texts and numbers, no
// widgets, so the practice rules and their tests read the same table the
// window builds its ribbon from.
//
// 1. RibbonCommands.inc holds the rows in ribbon order. CommandIds.h reads
//    it for the ids (cmd::ID_...), RibbonCommands.cpp for everything else.
// 2. A row says where its command sits (Place, and the panel's name for a
//    panel's control), what it is (Kind), its text and layout, its tooltip,
//    its key tip and function key, and the key of its picture.
// 3. Categories() and Panels() list the tabs and their panels in ribbon
//    order; a panel's controls are the rows that name it, in row order.
// 4. The window (shell/RibbonDefinition) turns the rows into ribbon elements
//    and paints each picture by its key (shell/RibbonIcons); the features
//    give the commands their handlers in a CommandTable.

#include <span>

namespace ribboncommands {

// What the learner uses.
enum class Kind { Button, CheckBox, List, Edit };

// Where a command sits.
enum class Place {
    Menu,         // the application menu ("File")
    MenuBottom,   // the application menu's bottom bar (Exit)
    QuickAccess,  // the quick access toolbar above the ribbon
    TabRow,       // the right of the tab row, after the Style menu
    Small,        // in a panel, stacked three to a column
    Large,        // in a panel, a column of its own, small when room is short
    AlwaysLarge,  // in a panel, a column of its own at every width
};

// One command. The fields are given by name in the rows, in this order.
struct Command {
    int id = 0;
    const char *name = "";  // the id's name, for messages
    Place place = Place::Small;
    const char *panel = "";  // the panel's name, for the panel places
    Kind kind = Kind::Button;
    const char *text = "";
    // --- layout ---------------------------------------------------------------------
    bool separatorBefore = false;             // a separator line before it in its panel
    bool newColumn = false;                   // small controls: starts the next column
    bool repeatable = false;                  // a button that repeats while held
    int widthPx = 0;                          // lists and edit boxes
    bool editable = false;                    // a list with an edit box
    std::span<const char *const> items = {};  // a list's fixed items
    int minValue = 0;                         // edit boxes: the spin range and the first value
    int maxValue = 0;
    int initialValue = 0;
    // --- help -----------------------------------------------------------------------
    const char *keyTip = "";    // the tab row's buttons
    const char *shortcut = "";  // a function key that runs it anywhere in the window ("F7")
    const char *icon = "";      // the picture's key; "" for none
    const char *title = "";     // the tooltip: title and description; both "" for none
    const char *description = "";
};

struct Category {
    const char *name;
    const char *keyTip;
};

struct Panel {
    const char *category;
    const char *name;
    const char *keyTip;
    bool justified;    // every row of a column as wide as the column
    const char *icon;  // the picture of the collapsed panel
};

// Every row, in ribbon order.
std::span<const Command> Commands();
std::span<const Category> Categories();
std::span<const Panel> Panels();

// The row of an id, or null.
const Command *Find(int id);
// The panel of that name, or null.
const Panel *FindPanel(const char *name);
// Whether the place is inside a panel.
bool InPanel(Place place);

}  // namespace ribboncommands
