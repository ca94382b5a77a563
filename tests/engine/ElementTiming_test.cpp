// Element lengths from the speeds: whole milliseconds by integer division,
// the effective speed stretching only the gaps between characters and words,
// speeds below 1 taken as 1; the exact lengths of sending practice; a dot in
// samples for the band conditions' interfering station.
#include "engine/ElementTiming.h"

#include <gtest/gtest.h>

namespace {
TEST(ElementTiming, WholeMillisecondsFromTheTwoSpeeds)
{
    struct Case {
        int speed, eff;
        int dot, dash, elementGap, charGap, wordPause;
    };
    const Case cases[] = {
        // speed eff  dot  dash  gap  char  word
        {20, 20, 60, 180, 60, 240, 420},
        {20, 10, 60, 180, 60, 480, 840},  // effective speed stretches only the gaps
        {25, 15, 48, 144, 48, 320, 560},
        {13, 13, 92, 276, 92, 368, 644},  // 1200 / 13 = 92.3: the division comes first
        {7, 5, 171, 513, 171, 960, 1680},
        {90, 90, 13, 39, 13, 52, 91},  // 13.3 ms dots
        {1, 1, 1200, 3600, 1200, 4800, 8400},
        {1500, 1500, 0, 0, 0, 0, 0},           // faster than 1200 WPM: nothing left
        {0, 0, 1200, 3600, 1200, 4800, 8400},  // 0 is taken as 1
        {-5, 30, 1200, 3600, 1200, 160, 280},
        {40, -1, 30, 90, 30, 4800, 8400},
    };
    for (const Case &c : cases) {
        const ElementTiming t(c.speed, c.eff);
        SCOPED_TRACE(testing::Message() << c.speed << "/" << c.eff);
        EXPECT_EQ(t.DotMs(), c.dot);
        EXPECT_EQ(t.DashMs(), c.dash);
        EXPECT_EQ(t.ElementGapMs(), c.elementGap);
        EXPECT_EQ(t.CharGapMs(), c.charGap);
        EXPECT_EQ(t.WordPauseMs(), c.wordPause);
    }
}

// Standard (PARIS) spacing, worked out by hand: tc = 3 dots and tw = 7 dots
// at equal speeds; below the character speed ta = 60000 / eff - 31 dots,
// tc = 3 ta / 19, tw = 7 ta / 19. The character gap is what follows the
// last element gap (tc - dot), the word pause what follows the character's
// gap (tw - tc).
TEST(ElementTiming, StandardSpacingGivesParisGapsStretchedAsFarnsworthDoes)
{
    using Spacing = ElementTiming::Spacing;
    struct Case {
        int speed, eff;
        int dot;
        double charGapExact;
        int charGap, wordPause;
    };
    const Case cases[] = {
        // speed eff dot  tc - dot         rounded  tw - tc
        {20, 20, 60, 120, 120, 240},
        {25, 25, 48, 96, 96, 192},
        {18, 18, 66, 132, 132, 264},                    // 3 and 7 of the dot as sent (66, not 66.7)
        {20, 30, 60, 120, 120, 240},                    // a higher effective speed stretches nothing
        {20, 10, 60, 12420.0 / 19 - 60, 594, 872},      // ta 4140: tc 653.684, tw 1525.263
        {25, 15, 48, 7536.0 / 19 - 48, 349, 529},       // ta 2512: tc 396.632, tw - tc 528.842
        {5, 1, 240, 157680.0 / 19 - 240, 8059, 11065},  // ta 52560
        {0, 0, 1200, 2400, 2400, 4800},                 // 0 is taken as 1
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.speed << "/" << c.eff);
        const ElementTiming t(c.speed, c.eff, Spacing::Standard);
        EXPECT_EQ(t.GapSpacing(), Spacing::Standard);
        EXPECT_EQ(t.DotMs(), c.dot);
        EXPECT_EQ(t.DashMs(), 3 * c.dot);
        EXPECT_EQ(t.ElementGapMs(), c.dot);
        EXPECT_NEAR(t.CharGapExactMs(), c.charGapExact, 1e-9);
        EXPECT_EQ(t.CharGapMs(), c.charGap);
        EXPECT_EQ(t.WordPauseMs(), c.wordPause);
    }
    // The program's own spacing is unchanged by the new choice, and the two
    // spacings are different timings.
    EXPECT_EQ(ElementTiming(20, 10, Spacing::Own).CharGapMs(), 480);
    EXPECT_DOUBLE_EQ(ElementTiming(20, 10).CharGapExactMs(), 480);
    EXPECT_NE(ElementTiming(20, 20, Spacing::Standard), ElementTiming(20, 20));
}

TEST(ElementTiming, SpeedsBelowOneReadAsOneAndEqualTimingsCompareEqual)
{
    EXPECT_EQ(ElementTiming(0, -3).SpeedWpm(), 1);
    EXPECT_EQ(ElementTiming(0, -3).SpeedEffWpm(), 1);
    EXPECT_EQ(ElementTiming(25, 18).SpeedWpm(), 25);
    EXPECT_EQ(ElementTiming(25, 18).SpeedEffWpm(), 18);
    EXPECT_EQ(ElementTiming(0, 0), ElementTiming(1, -7));
    EXPECT_NE(ElementTiming(20, 20), ElementTiming(20, 19));
    EXPECT_EQ(ElementTiming(), ElementTiming(20, 20));
}

TEST(ElementTiming, ExactLengthsAndSpeedsForSendingPractice)
{
    struct Case {
        double speed;
        double dotMs;
    };
    const Case dots[] = {{20, 60}, {13, 92.307692307692307}, {0.5, 2400}, {0, 0}, {-4, 0}};
    for (const Case &c : dots)
        EXPECT_DOUBLE_EQ(ElementTiming::ExactDotMs(c.speed), c.dotMs) << c.speed;

    struct Measured {
        double dots, ms;
        double wpm;
    };
    const Measured speeds[] = {
        {1, 60, 20}, {12, 480, 30}, {1, 92.307692307692307, 13}, {7, 0, 0}, {3, -10, 0},
    };
    for (const Measured &m : speeds)
        EXPECT_DOUBLE_EQ(ElementTiming::WpmOf(m.dots, m.ms), m.wpm) << m.dots << " in " << m.ms;
}

TEST(ElementTiming, ADotInSamplesIsRoundedAndNeverEmpty)
{
    struct Case {
        int speed, rateHz;
        int64_t samples;
    };
    const Case cases[] = {
        {20, 8000, 480},   {20, 48000, 2880}, {13, 8000, 738},  // 738.46
        {45, 44100, 1176},                                      // 1176.0
        {30, 22050, 882},  {7, 8000, 1371},                     // 1371.43
        {10, 1, 1},                                             // a tenth of a sample still counts as one
        {0, 8000, 9600},                                        // 0 WPM read as 1
    };
    for (const Case &c : cases)
        EXPECT_EQ(ElementTiming::DotSamples(c.speed, c.rateHz), c.samples) << c.speed << " at " << c.rateHz;
}
}  // namespace
