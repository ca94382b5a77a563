#include "engine/IClock.h"
#include "engine/PreciseTimer.h"
#include "support/FakeClock.h"

#include <gtest/gtest.h>

TEST(PreciseTimer, WaitsTheTargetLessOneReading)
{
    FakeClock clock(250000);  // a quarter millisecond per reading
    PreciseTimer timer(&clock);
    EXPECT_EQ(timer.ReadCostNs(), 250000);
    const struct {
        uint32_t ms;
        int64_t readings;  // readings taken by the wait, the start included
    } cases[] = {
        {0, 1},   // target 0 - cost: after the one reading
        {1, 4},   // target 0.75 ms: elapsed 0.75 after three more readings
        {10, 40},
    };
    for (const auto &c : cases) {
        const int64_t before = clock.Peek();
        timer.WaitMs(c.ms);
        EXPECT_EQ((clock.Peek() - before) / 250000, c.readings) << c.ms;
    }
}

TEST(PreciseTimer, WaitsOnTheSteadyClock)
{
    SteadyClock &clock = SteadyClock::Instance();
    PreciseTimer timer;
    EXPECT_GE(timer.ReadCostNs(), 0);
    const int64_t start = clock.NowNs();
    timer.WaitMs(15);
    EXPECT_GE(clock.NowNs() - start, 15 * 1000000 - timer.ReadCostNs());
}
