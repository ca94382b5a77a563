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
    const int64_t start = clock.NowNs();
    timer.WaitMs(15);
    EXPECT_GE(clock.NowNs() - start, 15 * 1000000 - timer.ReadCostNs());
}

TEST(PreciseTimer, ChainedWaitsEndOnTheirDueTimes)
{
    constexpr int64_t kMs = 1000000;
    FakeClock clock(1000);  // a microsecond per reading
    PreciseTimer timer(&clock);
    const int64_t start = clock.Peek();
    // Each wait ends within a reading of m ms after the previous one was due,
    // whatever happened in between, up to the resync limit.
    const struct {
        int64_t elsewhereNs;  // time spent before the wait
        uint32_t ms;
        int64_t dueNs;        // from start
    } cases[] = {
        {0, 10, 10 * kMs},
        {900000, 10, 20 * kMs},  // a slow line change is taken from the wait
        {1900000, 5, 25 * kMs},
        {0, 0, 25 * kMs},
        {PreciseTimer::kResyncNs + 500000, 10, 25 * kMs + PreciseTimer::kResyncNs + 500000 + 10 * kMs},  // a stall
        {300000, 1, 25 * kMs + PreciseTimer::kResyncNs + 500000 + 11 * kMs},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.dueNs);
        clock.Advance(c.elsewhereNs);
        timer.WaitNextMs(c.ms);
        EXPECT_NEAR(static_cast<double>(clock.Peek() - start), static_cast<double>(c.dueNs), 2000.0);
    }
    // Plain waits still count from their own start.
    const int64_t before = clock.Peek();
    timer.WaitMs(3);
    EXPECT_NEAR(static_cast<double>(clock.Peek() - before), 3.0 * kMs, 2000.0);
}
