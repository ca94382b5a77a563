// The fist: nominal timing when off, dashes of the set weight, and a jitter
// whose spread matches the percentage of a dot and repeats with its seed.

#include "engine/KeyingFist.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

// Checks the element and gap durations, in whole milliseconds, that a configured fist returns.
// Configure takes the jitter percentage, the dash weight and the seed, in that order. With jitter
// 0 the results are exact and are compared by equality; with jitter on, the tests check bounds and
// statistics over thousands of draws.
TEST(KeyingFistTest, OffKeepsTheMachineTiming)
{
    KeyingFist fist;
    fist.Configure(0, 3.0, 1);
    EXPECT_FALSE(fist.IsOn());
    EXPECT_EQ(fist.DotMs(60), 60);
    EXPECT_EQ(fist.DashMs(60), 180);
    EXPECT_EQ(fist.GapMs(240, 60), 240);
}

TEST(KeyingFistTest, WeightSetsTheDashToDotRatio)
{
    const struct {
        double weight;
        int dotMs, dashMs;
    } cases[] = {{3.5, 60, 210}, {2.5, 48, 120}, {4.0, 13, 52}};
    for (const auto &c : cases) {
        KeyingFist fist;
        fist.Configure(0, c.weight, 1);
        // A weight other than 3.0 turns the fist on by itself, even with jitter 0.
        EXPECT_TRUE(fist.IsOn());
        EXPECT_EQ(fist.DashMs(c.dotMs), c.dashMs) << c.weight;
        EXPECT_EQ(fist.DotMs(c.dotMs), c.dotMs);
    }
}

TEST(KeyingFistTest, JitterSpreadsByThePercentageOfADotAndRepeatsWithItsSeed)
{
    KeyingFist fist, again;
    fist.Configure(10, 3.0, 77);
    again.Configure(10, 3.0, 77);
    std::vector<int> dots;
    double sum = 0, sumSq = 0;
    for (int i = 0; i < 4000; ++i) {
        const int d = fist.DotMs(100);
        // One call to each object per turn keeps the two sequences aligned.
        ASSERT_EQ(d, again.DotMs(100));
        ASSERT_GE(d, 100 - 25);  // never beyond 2.45 deviations of 10 ms
        ASSERT_LE(d, 100 + 25);
        sum += d;
        sumSq += static_cast<double>(d) * d;
        dots.push_back(d);
    }
    const double mean = sum / 4000, sd = std::sqrt(sumSq / 4000 - mean * mean);
    EXPECT_NEAR(mean, 100, 0.5);
    EXPECT_NEAR(sd, 10, 1.0);

    KeyingFist other;
    other.Configure(10, 3.0, 78);
    int same = 0;
    for (int d : dots)
        same += other.DotMs(100) == d;
    // Another seed still gives the same whole millisecond by chance, about 3 percent of the time
    // at this spread, or near 110 of 4000.
    EXPECT_LT(same, 400);
}

TEST(KeyingFistTest, NoElementOrGapShrinksBelowAThirdOfADot)
{
    KeyingFist fist;
    // The deviation is now a whole dot, 30 ms, so an unlimited draw could fall below zero; the
    // floor is 30 / 3 = 10 ms.
    fist.Configure(100, 3.0, 5);
    for (int i = 0; i < 2000; ++i) {
        ASSERT_GE(fist.DotMs(30), 10);
        ASSERT_GE(fist.GapMs(30, 30), 10);
    }
}
