#pragma once
// Command numbers of the ribbon, the application menu and the accelerators.
// Every command reaches the practice commands first (CommandTable), then the
// main window's own, then the application's. Plain numbers, no widgets: the
// practice rules, the material lists and the looks name their commands from
// here.
//
// The ribbon's commands are named by their rows in RibbonCommands.inc, which
// hold each command's number with its text, tooltip, key tip and picture; the
// numbers below are the commands without a row of their own.

namespace cmd {
// The ribbon's commands, ID_ACTIONS_STARTCW and the rest.
#define RIBBON_COMMAND(name, number, ...) constexpr int name = number;
#include "training/RibbonCommands.inc"
#undef RIBBON_COMMAND

// Edit and pane commands handled by the panes themselves.
constexpr int ID_EDIT_COPY = 57634;
constexpr int ID_EDIT_CUT = 57635;
constexpr int ID_EDIT_PASTE = 57637;
constexpr int ID_EDIT_UNDO = 57643;
constexpr int ID_NEXT_PANE = 57680;
constexpr int ID_PREV_PANE = 57681;

// Looks: 205-210 from the classic menu (stored values only), the rest from the Style menu.
constexpr int ID_VIEW_APPLOOK_WIN_2000 = 205;
constexpr int ID_VIEW_APPLOOK_OFF_XP = 206;
constexpr int ID_VIEW_APPLOOK_WIN_XP = 207;
constexpr int ID_VIEW_APPLOOK_OFF_2003 = 208;
constexpr int ID_VIEW_APPLOOK_VS_2005 = 209;
constexpr int ID_VIEW_APPLOOK_VS_2008 = 210;
constexpr int ID_VIEW_APPLOOK_OFF_2007_BLUE = 215;
constexpr int ID_VIEW_APPLOOK_OFF_2007_BLACK = 216;
constexpr int ID_VIEW_APPLOOK_OFF_2007_SILVER = 217;
constexpr int ID_VIEW_APPLOOK_OFF_2007_AQUA = 218;
constexpr int ID_VIEW_APPLOOK_WINDOWS_7 = 219;
constexpr int ID_VIEW_APPLOOK_WINDOWS10 = 32821;

// Menu items of the Send Words and Send QSO buttons, one per listed file.
// The first 21 word files take 10..30 and the first 20 QSO files 31..50;
// further files continue in ranges of their own that no other command uses.
constexpr int ID_WORDFILE_FIRST = 10;
constexpr int ID_WORDFILE_LAST = 30;
constexpr int ID_QSOFILE_FIRST = 31;
constexpr int ID_QSOFILE_LAST = 50;
constexpr int ID_WORDFILE_MORE_FIRST = 40000;
constexpr int ID_WORDFILE_MORE_LAST = 44999;
constexpr int ID_QSOFILE_MORE_FIRST = 45000;
constexpr int ID_QSOFILE_MORE_LAST = 49999;

// Status bar panes.
constexpr int ID_STATUSBAR_PANE1 = 120;  // activity
constexpr int ID_STATUSBAR_PANE2 = 121;  // lesson time
}  // namespace cmd
