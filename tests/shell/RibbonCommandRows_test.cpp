// The command rows against the real main window: every command the ribbon
// shows has its row and every row its one element, every command a feature
// handles is one the learner can reach, every row's picture and every panel's
// is painted, and no two key tips share a letter where they show.

#include "shell/CMainFrame.h"
#include "shell/RibbonIcons.h"
#include "shell/ribbon/Ribbon.h"
#include "shell/ribbon/RibbonButton.h"
#include "shell/ribbon/RibbonCategory.h"
#include "shell/ribbon/RibbonElement.h"
#include "shell/ribbon/RibbonMenuItem.h"
#include "shell/ribbon/RibbonPanel.h"
#include "styles/LookCatalogue.h"
#include "support/AppHarness.h"
#include "support/GuiTestEnvironment.h"
#include "training/CommandIds.h"
#include "training/RibbonCommands.h"

#include <QImage>
#include <QPixmap>
#include <map>
#include <set>
#include <string>

#include <gtest/gtest.h>

namespace {
[[maybe_unused]] auto *const gui = ::testing::AddGlobalTestEnvironment(new guitest::GuiTestEnvironment);

using ribboncommands::Command;
using ribboncommands::Place;

bool IsLook(int id)
{
    for (const looks::Look &look : looks::All())
        if (look.id == id)
            return true;
    return false;
}

bool IsFileMenuItem(int id)
{
    using namespace cmd;
    return (id >= ID_WORDFILE_FIRST && id <= ID_QSOFILE_LAST) ||
           (id >= ID_WORDFILE_MORE_FIRST && id <= ID_QSOFILE_MORE_LAST);
}

class RibbonCommandRowsTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(app.Start()); }
    void TearDown() override { app.Stop(); }

    // The panel that holds an element's control, or null (menus, tab row,
    // quick access toolbar).
    RibbonPanel *PanelOf(RibbonElement *element)
    {
        QWidget *control = element->Widget();
        if (!control)
            return nullptr;
        Ribbon &ribbon = app.GetRibbon();
        for (int c = 0; c < ribbon.CategoryCount(); ++c)
            for (RibbonPanel *panel : ribbon.Category(c)->Panels())
                if (panel->isAncestorOf(control) || panel->Body()->isAncestorOf(control))
                    return panel;
        return nullptr;
    }

    AppHarness app;
};

TEST_F(RibbonCommandRowsTest, EveryCommandOnTheRibbonHasItsRowAndEveryRowOneElementInItsPanel)
{
    Ribbon &ribbon = app.GetRibbon();
    std::map<int, int> elements;  // id -> elements with it
    std::map<std::string, std::vector<int>> panelOrder;
    for (RibbonElement *element : ribbon.Elements()) {
        const int id = element->Id();
        if (IsLook(id) || IsFileMenuItem(id))
            continue;  // the Style menu's looks and the files under Send Words and Send QSO
        const Command *row = ribboncommands::Find(id);
        ASSERT_NE(row, nullptr) << "the ribbon shows " << id << " (" << element->Text().toStdString()
                                << ") without a row";
        ++elements[id];
        SCOPED_TRACE(row->name);
        EXPECT_EQ(element->Text(), QString::fromUtf8(row->text));
        RibbonPanel *panel = PanelOf(element);
        if (ribboncommands::InPanel(row->place)) {
            ASSERT_NE(panel, nullptr) << "not in a panel";
            EXPECT_EQ(panel->Name(), QString::fromUtf8(row->panel));
            panelOrder[panel->Name().toStdString()].push_back(id);
        } else {
            EXPECT_EQ(panel, nullptr) << "in panel " << panel->Name().toStdString();
        }
    }
    for (const Command &row : ribboncommands::Commands())
        EXPECT_EQ(elements[row.id], 1) << row.name << " is shown " << elements[row.id] << " times";
    // A panel shows its controls in the order of their rows.
    for (const ribboncommands::Panel &panel : ribboncommands::Panels()) {
        std::vector<int> rows;
        for (const Command &row : ribboncommands::Commands())
            if (ribboncommands::InPanel(row.place) && std::string(row.panel) == panel.name)
                rows.push_back(row.id);
        EXPECT_EQ(panelOrder[panel.name], rows) << panel.name;
    }
}

// A handler for a number without a row could never run; a row whose
// feature gives it no handler is a control that stays grey. Only the quick
// access toolbar's commands are shown without one.
TEST_F(RibbonCommandRowsTest, EveryHandledCommandIsReachableAndEveryRowIsHandled)
{
    CMainFrame &frame = app.Frame();
    std::set<int> handled;
    for (int id = 1; id <= 0xFFFF; ++id) {
        CommandState state;
        if (frame.OnUpdateCmdMsg(id, state))
            handled.insert(id);
    }
    for (int id : handled) {
        if (IsLook(id) || IsFileMenuItem(id))
            continue;
        const Command *row = ribboncommands::Find(id);
        ASSERT_NE(row, nullptr) << "command " << id << " has a handler and no row: the learner cannot reach it";
        EXPECT_FALSE(app.GetRibbon().GetElementsByID(id).empty()) << row->name;
    }
    for (const Command &row : ribboncommands::Commands()) {
        if (row.place == Place::QuickAccess) {
            EXPECT_EQ(handled.count(row.id), 0u) << row.name << ": the quick access toolbar's commands have no handler";
        } else {
            EXPECT_EQ(handled.count(row.id), 1u) << row.name << " has no handler";
        }
    }
}

// Every button and menu command names a picture, and every picture named by
// a row or a panel is painted at both sizes.
TEST_F(RibbonCommandRowsTest, EveryRowsPictureAndEveryPanelsPictureIsPainted)
{
    auto painted = [](const QIcon &icon, int size) {
        if (icon.isNull())
            return false;
        const QImage image = icon.pixmap(size, size).toImage().convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qAlpha(image.pixel(x, y)) > 0)
                    return true;
        return false;
    };
    for (const Command &row : ribboncommands::Commands()) {
        SCOPED_TRACE(row.name);
        if (row.kind == ribboncommands::Kind::Button) {
            EXPECT_STRNE(row.icon, "") << "a button without a picture";
        }
        if (!*row.icon)
            continue;
        for (int size : {16, 32})
            EXPECT_TRUE(painted(ribbonicons::ForKey(row.icon), size))
                << "no painter for \"" << row.icon << "\" at " << size;
        // And the element on the ribbon shows it.
        for (RibbonElement *element : app.GetRibbon().GetElementsByID(row.id)) {
            QIcon shown;
            if (auto *button = dynamic_cast<RibbonButton *>(element))
                shown = button->icon();
            else if (auto *item = dynamic_cast<RibbonMenuItem *>(element))
                shown = item->icon();
            EXPECT_TRUE(painted(shown, 16));
        }
    }
    for (const ribboncommands::Panel &panel : ribboncommands::Panels()) {
        SCOPED_TRACE(panel.name);
        for (int size : {16, 32})
            EXPECT_TRUE(painted(ribbonicons::ForKey(panel.icon), size)) << "no painter for \"" << panel.icon << "\"";
    }
    EXPECT_TRUE(ribbonicons::ForKey("no such picture").isNull());
}

TEST_F(RibbonCommandRowsTest, NoTwoKeyTipsShareALetterWhereTheyShow)
{
    Ribbon &ribbon = app.GetRibbon();
    auto expectUnique = [](const QStringList &letters, const std::string &where) {
        std::set<QString> seen;
        for (const QString &letter : letters)
            EXPECT_TRUE(seen.insert(letter).second) << letter.toStdString() << " twice in " << where;
    };
    expectUnique(ribbon.KeyTips(), "the tab row");
    EXPECT_GE(ribbon.KeyTips().size(), 2 + ribbon.CategoryCount())
        << "the File and Style key tips and one per category";
    for (int c = 0; c < ribbon.CategoryCount(); ++c) {
        expectUnique(ribbon.PanelKeyTips(c), ribbon.CategoryName(c).toStdString());
        EXPECT_EQ(ribbon.PanelKeyTips(c).size(), static_cast<qsizetype>(ribbon.Category(c)->Panels().size()))
            << "a panel without a key tip in " << ribbon.CategoryName(c).toStdString();
    }
}
}  // namespace
