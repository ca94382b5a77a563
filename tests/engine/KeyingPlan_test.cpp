// The keying plan: characters as lessons send them and texts as stations key
// them, each segment's length worked out by hand from the timing rules
// (dot = 1200 / WPM ms, dash = 3 dots, element gap 1 dot; a lesson's
// character gap 4 dots at the effective speed, or standard spacing's 3 dots
// less the element gap; a station's gaps 1, 3 and 7 dots).

#include "engine/ElementTiming.h"
#include "engine/KeyingFist.h"
#include "engine/KeyingPlan.h"
#include "engine/MorseTable.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Segment = KeyingPlan::Segment;
constexpr bool D = true;   // key down
constexpr bool U = false;  // key up

std::string Show(const KeyingPlan &plan)
{
    std::string s;
    for (const Segment &seg : plan.Segments()) {
        s += seg.down ? 'd' : 'u';
        s += std::to_string(seg.length);
        s += ' ';
    }
    return s;
}

std::string Show(const std::vector<Segment> &segments)
{
    KeyingPlan plan;
    for (const Segment &s : segments)
        plan.Add(s.down, s.length);
    return Show(plan);
}

struct CharacterCase {
    const char *name;
    int code;
    int wpm, effWpm;
    ElementTiming::Spacing spacing;
    double fistWeight;  // 3: no fist
    std::vector<Segment> expected;
};

const auto kOwn = ElementTiming::Spacing::Own;
const auto kStandard = ElementTiming::Spacing::Standard;

TEST(KeyingPlanTest, ACharacterIsItsElementsEachWithItsGapThenTheCharacterGap)
{
    const CharacterCase cases[] = {
        // 20 WPM: dot 60 ms; character gap 4 x 60.
        {"E at 20", 'E', 20, 20, kOwn, 3, {{D, 60}, {U, 60}, {U, 240}}},
        {"A at 20", 'A', 20, 20, kOwn, 3, {{D, 60}, {U, 60}, {D, 180}, {U, 60}, {U, 240}}},
        // 5 WPM: dot 240 ms.
        {"K at 5", 'K', 5, 5, kOwn, 3, {{D, 720}, {U, 240}, {D, 240}, {U, 240}, {D, 720}, {U, 240}, {U, 960}}},
        // 90 WPM: dot 1200 / 90 = 13 ms (whole milliseconds).
        {"0 at 90",
         '0',
         90,
         90,
         kOwn,
         3,
         {{D, 39}, {U, 13}, {D, 39}, {U, 13}, {D, 39}, {U, 13}, {D, 39}, {U, 13}, {D, 39}, {U, 13}, {U, 52}}},
        // 40 WPM at an effective 10: elements of 30 ms, the gap 4 x 120 ms.
        {"N at 40 of 10", 'N', 40, 10, kOwn, 3, {{D, 90}, {U, 30}, {D, 30}, {U, 30}, {U, 480}}},
        // Standard spacing at 25 WPM: dot 48, character gap 3 x 48 less the element gap.
        {"S at 25, standard",
         'S',
         25,
         25,
         kStandard,
         3,
         {{D, 48}, {U, 48}, {D, 48}, {U, 48}, {D, 48}, {U, 48}, {U, 96}}},
        // The prosign AR (.-.-.) at 25 WPM.
        {"AR at 25",
         morse::ProsignAR,
         25,
         25,
         kOwn,
         3,
         {{D, 48}, {U, 48}, {D, 144}, {U, 48}, {D, 48}, {U, 48}, {D, 144}, {U, 48}, {D, 48}, {U, 48}, {U, 192}}},
        // A heavy hand without jitter: dashes of 4 dots, the rest as the machine's.
        {"K at 20, weight 4", 'K', 20, 20, kOwn, 4, {{D, 240}, {U, 60}, {D, 60}, {U, 60}, {D, 240}, {U, 60}, {U, 240}}},
    };
    const MorseTable table(MorseTable::Kind::Transmitter);
    for (const CharacterCase &c : cases) {
        SCOPED_TRACE(c.name);
        const ElementTiming timing(c.wpm, c.effWpm, c.spacing);
        KeyingFist fist;
        fist.Configure(0, c.fistWeight, 1);
        const auto symbols = table.Lookup(c.code);
        ASSERT_TRUE(symbols.has_value());
        const KeyingPlan plan = KeyingPlan::Character(*symbols, timing, timing.CharGapMs(), &fist);
        EXPECT_EQ(Show(plan), Show(c.expected));
    }
}

TEST(KeyingPlanTest, AJitteringHandMovesEveryElementAndElementGapButNotTheCharacterGap)
{
    const MorseTable table(MorseTable::Kind::Transmitter);
    const ElementTiming timing(20, 20);
    KeyingFist fist;
    fist.Configure(30, 3, 7);
    const KeyingPlan plan = KeyingPlan::Character(*table.Lookup('H'), timing, 240, &fist);
    ASSERT_EQ(plan.Size(), 9u);
    int moved = 0;
    for (std::size_t i = 0; i + 1 < plan.Size(); ++i) {
        EXPECT_EQ(plan[i].down, i % 2 == 0);
        // A deviation of 30 % of a dot stays within 2.45 deviations: 16..104 ms.
        EXPECT_GE(plan[i].length, 16);
        EXPECT_LE(plan[i].length, 104);
        moved += plan[i].length != 60;
    }
    EXPECT_GE(moved, 4) << Show(plan);
    EXPECT_EQ(plan[8].length, 240);

    // The same seed keys the same character again.
    KeyingFist again;
    again.Configure(30, 3, 7);
    EXPECT_EQ(Show(KeyingPlan::Character(*table.Lookup('H'), timing, 240, &again)), Show(plan));
}

struct TextCase {
    const char *name;
    const char *text;
    int64_t dot;
    double fistWeight;
    std::vector<Segment> expected;
};

TEST(KeyingPlanTest, ATextIsKeyedAtStandardSpacingFromItsFirstElementToItsLast)
{
    const TextCase cases[] = {
        {"CQ",
         "CQ",
         60,
         3,
         {{D, 180},
          {U, 60},
          {D, 60},
          {U, 60},
          {D, 180},
          {U, 60},
          {D, 60},  // C
          {U, 180},
          {D, 180},
          {U, 60},
          {D, 180},
          {U, 60},
          {D, 60},
          {U, 60},
          {D, 180}}},  // Q
        {"a word gap", "E E", 60, 3, {{D, 60}, {U, 420}, {D, 60}}},
        {"blanks around, lower case", "  e \t t ", 60, 3, {{D, 60}, {U, 420}, {D, 180}}},
        {"a character with no code is left out", "E#T", 60, 3, {{D, 60}, {U, 180}, {D, 180}}},
        {"a dot in frames", "T", 441, 3, {{D, 1323}}},
        {"a heavy hand", "T E", 60, 4, {{D, 240}, {U, 420}, {D, 60}}},
        {"nothing to key", " #~ ", 60, 3, {}},
    };
    const MorseTable table(MorseTable::Kind::Transmitter);
    for (const TextCase &c : cases) {
        SCOPED_TRACE(c.name);
        KeyingFist fist;
        fist.Configure(0, c.fistWeight, 1);
        const KeyingPlan plan = KeyingPlan::Text(QString::fromUtf8(c.text), table, c.dot, &fist);
        EXPECT_EQ(Show(plan), Show(c.expected));
    }
}

TEST(KeyingPlanTest, PARISLastsFiftyDotsWithItsWordGap)
{
    const MorseTable table(MorseTable::Kind::Transmitter);
    // 50 dots a word, of which the plan leaves off the last 7 (it ends with
    // the last element).
    EXPECT_EQ(KeyingPlan::Text(QStringLiteral("PARIS"), table, 1, nullptr).Length(), 43);
    EXPECT_EQ(KeyingPlan::Text(QStringLiteral("PARIS PARIS"), table, 1, nullptr).Length(), 93);
    // At 20 WPM one word of it lasts 3 s, its gap included.
    EXPECT_EQ(KeyingPlan::Text(QStringLiteral("PARIS"), table, 60, nullptr).Length() + 7 * 60, 3000);
}

TEST(KeyingPlanTest, InFramesTurnsMillisecondsIntoFramesRoundingDown)
{
    KeyingPlan ms;
    ms.Add(true, 60);
    ms.Add(false, 13);
    ms.Add(true, 1);
    struct Row {
        int rateHz;
        std::vector<Segment> expected;
    };
    const Row rows[] = {
        {44100, {{D, 2646}, {U, 573}, {D, 44}}},  // 13 x 44.1 = 573.3, 44.1
        {22050, {{D, 1323}, {U, 286}, {D, 22}}},  // 286.65, 22.05
        {8000, {{D, 480}, {U, 104}, {D, 8}}},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.rateHz);
        EXPECT_EQ(Show(ms.InFrames(r.rateHz)), Show(r.expected));
    }
}

}  // namespace
