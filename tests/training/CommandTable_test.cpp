// The command table without a window: what runs, what a state query answers,
// and which numbers it leaves to the next table in line.

#include "training/CommandTable.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
// The commands capture the fixture's address, so it must not be copied or moved once built. Each
// case makes its own, which keeps ran empty at the start.
struct TableFixture {
    CommandTable table;
    std::vector<std::string> ran;
    bool idle = true;

    TableFixture()
    {
        table.Add(1, [this] { ran.push_back("one"); });
        // The rule reads idle when the state is asked for, so a test can change it after the table
        // is built.
        table.Add(
            2, [this] { ran.push_back("two"); }, CommandTable::EnabledWhen([this] { return idle; }));
        // Without a function to run, the number is still held: Update and Contains answer true,
        // Execute answers false.
        table.Add(3, {}, [](CommandTable::State &s) { s.checked = true; });  // a state only
        table.AddRange(
            10, 20, [this](int id) { ran.push_back("range " + std::to_string(id)); },
            [](int id, CommandTable::State &s) { s.checked = id % 2 == 0; });
        // This comes after the range because a later Add takes the number over; 15 then runs
        // "fifteen" and not "range 15".
        table.Add(15, [this] { ran.push_back("fifteen"); });  // one number of the range on its own
    }
};

TEST(CommandTable, ExecuteRunsTheCommandOrAnswersFalse)
{
    const struct {
        int id;
        bool handled;
        const char *ran;  // "" when nothing ran
    } cases[] = {
        {1, true, "one"},      {2, true, "two"}, {3, false, ""},  {10, true, "range 10"}, {20, true, "range 20"},
        {15, true, "fifteen"}, {9, false, ""},   {21, false, ""}, {0, false, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.id);
        TableFixture f;
        EXPECT_EQ(f.table.Execute(c.id), c.handled);
        if (*c.ran)
            EXPECT_EQ(f.ran, std::vector<std::string>{c.ran});
        else
            EXPECT_TRUE(f.ran.empty());
    }
}

TEST(CommandTable, UpdateAnswersForEveryHeldNumberAndLeavesTheOthers)
{
    const struct {
        int id;
        bool idle;
        bool held;
        bool enabled;
        bool checked;
    } cases[] = {
        {1, true, true, true, false},  {2, true, true, true, false},   {2, false, true, false, false},
        {3, true, true, true, true},   {12, true, true, true, true},   {13, true, true, true, false},
        {15, true, true, true, false}, {99, true, false, true, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.id);
        TableFixture f;
        f.idle = c.idle;
        CommandTable::State state;
        // A disabled command is still held, as 2 with idle off shows. For 99 Update answers false
        // and the state keeps its defaults, enabled and unchecked.
        EXPECT_EQ(f.table.Update(c.id, state), c.held);
        EXPECT_EQ(f.table.Contains(c.id), c.held);
        EXPECT_EQ(state.enabled, c.enabled);
        EXPECT_EQ(state.checked, c.checked);
    }
}

TEST(CommandTable, AddingANumberAgainReplacesRunAndState)
{
    TableFixture f;
    // With idle off the old rule would disable 2, so enabled can only come back true if that rule
    // is gone.
    f.idle = false;
    f.table.Add(2, [&f] { f.ran.push_back("new two"); });
    CommandTable::State state;
    ASSERT_TRUE(f.table.Update(2, state));
    EXPECT_TRUE(state.enabled) << "the old state rule is gone with the old run";
    EXPECT_TRUE(f.table.Execute(2));
    EXPECT_EQ(f.ran, std::vector<std::string>{"new two"});
}

TEST(CommandTable, AnEmptyRangeHoldsNothing)
{
    CommandTable table;
    bool ran = false;
    // A first number above the last makes an empty range, and neither end of it is added.
    table.AddRange(5, 4, [&ran](int) { ran = true; });
    EXPECT_FALSE(table.Contains(4));
    EXPECT_FALSE(table.Contains(5));
    EXPECT_FALSE(table.Execute(5));
    EXPECT_FALSE(ran);
}
}  // namespace
