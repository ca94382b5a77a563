// The rules the command rows keep among themselves: a number names one
// command and never one of the menu sub-items, a panel control sits in a
// listed panel, key tips and function keys never clash where they show, and
// each row's layout fits its kind, so a mistake in a new row fails here rather
// than on the learner's screen.

#include "training/CommandIds.h"
#include "training/RibbonCommands.h"

#include <QRegularExpression>
#include <QString>
#include <map>
#include <set>
#include <string>

#include <gtest/gtest.h>

namespace {
using ribboncommands::Command;
using ribboncommands::Kind;
using ribboncommands::Place;

std::string Name(const Command &row)
{
    return row.name;
}

TEST(RibbonCommandRows, EveryNumberNamesOneCommandAndNoSubItem)
{
    using namespace cmd;
    // The numbers the window routes without a row: the sub-items of Send
    // Words and Send QSO, the looks, the panes' own commands.
    const std::pair<int, int> subItemRanges[] = {{ID_WORDFILE_FIRST, ID_WORDFILE_LAST},
                                                 {ID_QSOFILE_FIRST, ID_QSOFILE_LAST},
                                                 {ID_WORDFILE_MORE_FIRST, ID_WORDFILE_MORE_LAST},
                                                 {ID_QSOFILE_MORE_FIRST, ID_QSOFILE_MORE_LAST}};
    const std::set<int> others = {ID_EDIT_COPY,
                                  ID_EDIT_CUT,
                                  ID_EDIT_PASTE,
                                  ID_EDIT_UNDO,
                                  ID_NEXT_PANE,
                                  ID_PREV_PANE,
                                  ID_VIEW_APPLOOK_WIN_2000,
                                  ID_VIEW_APPLOOK_OFF_XP,
                                  ID_VIEW_APPLOOK_WIN_XP,
                                  ID_VIEW_APPLOOK_OFF_2003,
                                  ID_VIEW_APPLOOK_VS_2005,
                                  ID_VIEW_APPLOOK_VS_2008,
                                  ID_VIEW_APPLOOK_OFF_2007_BLUE,
                                  ID_VIEW_APPLOOK_OFF_2007_BLACK,
                                  ID_VIEW_APPLOOK_OFF_2007_SILVER,
                                  ID_VIEW_APPLOOK_OFF_2007_AQUA,
                                  ID_VIEW_APPLOOK_WINDOWS_7,
                                  ID_VIEW_APPLOOK_WINDOWS10,
                                  ID_STATUSBAR_PANE1,
                                  ID_STATUSBAR_PANE2};
    // The looks 211-214 are no command, but a stored look of that number
    // is still read as one: a command there would be taken for a look.
    const std::pair<int, int> lookNumbers{ID_VIEW_APPLOOK_WIN_2000, ID_VIEW_APPLOOK_WINDOWS_7};

    std::map<int, std::string> byNumber;
    std::set<std::string> names;
    for (const Command &row : ribboncommands::Commands()) {
        SCOPED_TRACE(Name(row));
        EXPECT_GT(row.id, 0);
        EXPECT_LE(row.id, 0xFFFF) << "a command number fits 16 bits";
        const auto [at, fresh] = byNumber.emplace(row.id, row.name);
        EXPECT_TRUE(fresh) << row.id << " is also " << at->second;
        EXPECT_TRUE(names.insert(row.name).second) << "a second row of that name";
        EXPECT_EQ(others.count(row.id), 0u) << row.id << " is a command without a row";
        for (auto [first, last] : subItemRanges)
            EXPECT_FALSE(row.id >= first && row.id <= last) << row.id << " is a file's menu item";
        EXPECT_FALSE(row.id >= lookNumbers.first && row.id <= lookNumbers.second) << row.id << " is read as a look";
        EXPECT_EQ(ribboncommands::Find(row.id), &row);
    }
    EXPECT_EQ(ribboncommands::Find(0), nullptr);
}

TEST(RibbonCommandRows, PanelControlsSitInListedPanelsAndEveryPanelHasOne)
{
    std::set<std::string> categories;
    for (const ribboncommands::Category &category : ribboncommands::Categories())
        EXPECT_TRUE(categories.insert(category.name).second) << category.name;
    std::map<std::string, int> controls;
    for (const ribboncommands::Panel &panel : ribboncommands::Panels()) {
        SCOPED_TRACE(panel.name);
        EXPECT_EQ(categories.count(panel.category), 1u) << "no category " << panel.category;
        // Rows name their panel by name alone.
        EXPECT_TRUE(controls.emplace(panel.name, 0).second) << "a second panel of that name";
        EXPECT_EQ(ribboncommands::FindPanel(panel.name), &panel);
    }
    for (const Command &row : ribboncommands::Commands()) {
        SCOPED_TRACE(Name(row));
        if (ribboncommands::InPanel(row.place)) {
            ASSERT_NE(ribboncommands::FindPanel(row.panel), nullptr) << "no panel \"" << row.panel << "\"";
            ++controls[row.panel];
        } else {
            EXPECT_STREQ(row.panel, "") << "only a panel's controls name a panel";
        }
    }
    for (const auto &[panel, count] : controls)
        EXPECT_GT(count, 0) << "panel " << panel << " would show no control";
    // Every category shows at least one panel.
    for (const std::string &category : categories) {
        int panels = 0;
        for (const ribboncommands::Panel &panel : ribboncommands::Panels())
            panels += category == panel.category;
        EXPECT_GT(panels, 0) << category;
    }
}

// A key tip is one letter or digit, and no two show at once: the tabs'
// letters and the tab row's buttons together, each category's panels among
// themselves. Rows outside the tab row have no key tip to show.
TEST(RibbonCommandRows, KeyTipsAreSingleAndNeverShareALetterWhereTheyShow)
{
    const QRegularExpression oneLetter(QStringLiteral("^[A-Z0-9]$"));
    std::map<std::string, std::set<std::string>> shown;  // what shows together -> letters
    auto add = [&](const std::string &where, const char *letter, const std::string &what) {
        SCOPED_TRACE(what);
        EXPECT_TRUE(oneLetter.match(QString::fromLatin1(letter)).hasMatch()) << "key tip \"" << letter << "\"";
        EXPECT_TRUE(shown[where].insert(letter).second) << letter << " is taken in " << where;
    };
    // The application button ("F") and the Style menu ("S") show with the tabs.
    add("tab row", "F", "the application button");
    add("tab row", "S", "the Style menu");
    for (const ribboncommands::Category &category : ribboncommands::Categories())
        add("tab row", category.keyTip, category.name);
    for (const ribboncommands::Panel &panel : ribboncommands::Panels())
        add(std::string("category ") + panel.category, panel.keyTip, panel.name);
    for (const Command &row : ribboncommands::Commands()) {
        if (!*row.keyTip)
            continue;
        EXPECT_EQ(row.place, Place::TabRow) << row.name << ": a key tip shows only on the tab row";
        add("tab row", row.keyTip, row.name);
    }
}

// Function keys are bound in the whole window: one command each, and none
// of the keys the window keeps for the panes (F6, Shift+F6).
TEST(RibbonCommandRows, FunctionKeysAreFreeAndOneCommandEach)
{
    const QRegularExpression functionKey(QStringLiteral("^F([1-9]|1[0-2])$"));
    std::map<std::string, std::string> taken = {{"F6", "the panes"}};
    int rowsWithKeys = 0;
    for (const Command &row : ribboncommands::Commands()) {
        if (!*row.shortcut)
            continue;
        ++rowsWithKeys;
        SCOPED_TRACE(Name(row));
        EXPECT_TRUE(functionKey.match(QString::fromLatin1(row.shortcut)).hasMatch()) << row.shortcut;
        const auto [at, fresh] = taken.emplace(row.shortcut, row.name);
        EXPECT_TRUE(fresh) << row.shortcut << " is " << at->second << "'s";
    }
    EXPECT_GT(rowsWithKeys, 0);
}

// What a row says of its layout is what its kind can show: the window would
// quietly drop the rest (a large check box, the items of an edit box).
TEST(RibbonCommandRows, EachRowsLayoutFitsItsKindAndPlace)
{
    for (const Command &row : ribboncommands::Commands()) {
        SCOPED_TRACE(Name(row));
        EXPECT_STRNE(row.text, "") << "every command shows a text or names itself to a screen reader";
        const bool button = row.kind == Kind::Button;
        if (!ribboncommands::InPanel(row.place)) {
            EXPECT_TRUE(button) << "outside the panels every command is a button or menu item";
        }
        if (row.place == Place::Large || row.place == Place::AlwaysLarge) {
            EXPECT_TRUE(button) << "only a button takes a large place";
        }
        if (row.repeatable) {
            EXPECT_TRUE(button) << "only a button repeats";
        }
        if (row.separatorBefore || row.newColumn) {
            EXPECT_TRUE(ribboncommands::InPanel(row.place));
        }
        const bool list = row.kind == Kind::List;
        const bool edit = row.kind == Kind::Edit;
        if (list || edit) {
            EXPECT_GT(row.widthPx, 0) << "a list or edit box needs its width";
        } else {
            EXPECT_EQ(row.widthPx, 0);
        }
        if (!list) {
            EXPECT_TRUE(row.items.empty()) << "only a list has items";
            EXPECT_FALSE(row.editable);
        }
        for (const char *item : row.items)
            EXPECT_STRNE(item, "");
        if (edit) {
            EXPECT_LT(row.minValue, row.maxValue);
            EXPECT_GE(row.initialValue, row.minValue);
            EXPECT_LE(row.initialValue, row.maxValue);
        } else {
            EXPECT_EQ(row.minValue, 0);
            EXPECT_EQ(row.maxValue, 0);
            EXPECT_EQ(row.initialValue, 0);
        }
        // A tooltip has its title and its description, or neither.
        EXPECT_EQ(*row.title == '\0', *row.description == '\0') << "title \"" << row.title << "\"";
    }
}
}  // namespace
