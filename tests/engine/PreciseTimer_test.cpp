#include "engine/IClock.h"
#include "engine/PreciseTimer.h"
#include "support/FakeClock.h"

#include <gtest/gtest.h>

#include <ctime>

TEST(PreciseTimer, WaitsTheTargetLessOneReading)
{
    FakeClock clock(250000);  // a quarter millisecond per reading
    PreciseTimer timer(&clock);
    EXPECT_EQ(timer.ReadCostNs(), 250000);
    const struct {
        uint32_t ms;
        int64_t readings;  // readings taken by the wait, the start included
    } cases[] = {
        {0, 1},  // target 0 - cost: after the one reading
        {1, 4},  // target 0.75 ms: elapsed 0.75 after three more readings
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
    // whatever happened in between, unless it would keep less than half of
    // its period.
    const struct {
        int64_t elsewhereNs;  // time spent before the wait
        uint32_t ms;
        int64_t dueNs;  // from start
    } cases[] = {
        {0, 10, 10 * kMs},        {900000, 10, 20 * kMs},   // a slow line change is taken from the wait
        {3 * kMs, 13, 33 * kMs},                            // so is a late wake-up of a few milliseconds
        {0, 0, 33 * kMs},         {4 * kMs, 26, 59 * kMs},  // 4 of 26 ms late: still on the schedule
        {20 * kMs, 13, 92 * kMs},                           // 20 ms held up: 13 ms from now, not a sliver
        {300000, 1, 93 * kMs},                              // and chained again from there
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

TEST(PreciseTimer, SleepsUntilShortlyBeforeEachEndAndSpinsOnlyTheRest)
{
    constexpr int64_t kMs = 1000000;
    constexpr int64_t kStep = 1000;  // a microsecond per reading
    FakeClock clock(kStep);
    clock.sleeps = true;
    PreciseTimer timer(&clock);
    ASSERT_EQ(timer.ReadCostNs(), kStep);

    // A plain wait: the start is read, the sleep ends kSpinNs before the
    // target (10 ms less one reading's cost), the spin reaches it.
    const int64_t start = clock.Peek();
    timer.WaitMs(10);
    ASSERT_EQ(clock.sleptUntil.size(), 1u);
    EXPECT_EQ(clock.sleptUntil[0], start + 10 * kMs - kStep - PreciseTimer::kSpinNs);
    EXPECT_GE(clock.Peek() - start, 10 * kMs - kStep);
    EXPECT_LE(clock.Peek() - start, 10 * kMs + kStep);

    // Waits no longer than the spin, and empty ones, never sleep.
    timer.WaitMs(0);
    timer.StartChain();
    const int64_t chainStart = clock.Peek() - kStep;
    clock.Advance(kMs / 4);
    ASSERT_LT(2 * kMs - kMs / 4, PreciseTimer::kSpinNs);
    timer.WaitNextMs(2);  // due 2 ms after the chain start, 1.75 ms left: spun
    EXPECT_EQ(clock.sleptUntil.size(), 1u);
    EXPECT_NEAR(static_cast<double>(clock.Peek() - chainStart), 2.0 * kMs, 2.0 * kStep);

    // Chained waits sleep towards their due times, not towards "now + m".
    const struct {
        int64_t elsewhereNs;  // a slow line change before the wait
        uint32_t ms;
        int64_t dueNs;  // from the chain start
    } cases[] = {
        {0, 13, 15 * kMs},
        {900000, 26, 41 * kMs},
        {0, 39, 80 * kMs},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.dueNs);
        clock.Advance(c.elsewhereNs);
        const std::size_t sleeps = clock.sleptUntil.size();
        timer.WaitNextMs(c.ms);
        ASSERT_EQ(clock.sleptUntil.size(), sleeps + 1);
        EXPECT_EQ(clock.sleptUntil.back(), chainStart + c.dueNs - kStep - PreciseTimer::kSpinNs);
        EXPECT_NEAR(static_cast<double>(clock.Peek() - chainStart), static_cast<double>(c.dueNs), 2.0 * kStep);
    }
}

TEST(PreciseTimer, LeavesTheProcessorFreeWhileWaitingOnTheSteadyClock)
{
    auto threadCpuNs = [] {
        timespec t{};
        ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return static_cast<int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
    };
    SteadyClock &clock = SteadyClock::Instance();
    PreciseTimer timer;
    const int64_t cpuBefore = threadCpuNs();
    const int64_t start = clock.NowNs();
    timer.StartChain();
    timer.WaitNextMs(40);
    timer.WaitNextMs(40);
    const int64_t elapsed = clock.NowNs() - start;
    const int64_t cpu = threadCpuNs() - cpuBefore;
    EXPECT_GE(elapsed, 80 * 1000000 - timer.ReadCostNs());
    // A wait that spun all along would use about 80 ms of processor time.
    EXPECT_LT(cpu, 25 * 1000000) << "cpu " << cpu << " ns for " << elapsed << " ns of waiting";
}

TEST(PreciseTimer, AnIdleFunctionRunsDuringLongWaitsAndTheEndStaysExact)
{
    struct Case {
        uint32_t waitMs;
        int idleRunsAtLeast;
        int idleRunsAtMost;
    };
    // Steps of at most 10 ms, none in the last 7.5 ms (guard and spin).
    const Case cases[] = {{5, 0, 0}, {7, 0, 0}, {20, 2, 3}, {100, 9, 11}, {1000, 99, 101}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.waitMs);
        FakeClock clock(1000);
        clock.sleeps = true;
        PreciseTimer timer(&clock);
        int runs = 0;
        timer.SetIdle([&] { ++runs; });
        const int64_t start = clock.Peek();
        timer.WaitMs(c.waitMs);
        EXPECT_GE(runs, c.idleRunsAtLeast);
        EXPECT_LE(runs, c.idleRunsAtMost);
        const int64_t waited = clock.Peek() - start;
        EXPECT_GE(waited, static_cast<int64_t>(c.waitMs) * 1000000 - timer.ReadCostNs());
        EXPECT_LE(waited, static_cast<int64_t>(c.waitMs) * 1000000 + 5000);
    }
}

TEST(PreciseTimer, ASlowIdlePassIsTakenFromTheNextChainedWait)
{
    FakeClock clock(1000);
    clock.sleeps = true;
    PreciseTimer timer(&clock);
    // Every idle pass costs 4 ms: the edges stay due at 60 ms apart.
    timer.SetIdle([&] { clock.Advance(4000000); });
    timer.StartChain();
    const int64_t start = clock.Peek();
    for (int edge = 1; edge <= 5; ++edge) {
        timer.WaitNextMs(60);
        const int64_t at = clock.Peek() - start;
        EXPECT_NEAR(static_cast<double>(at), edge * 60e6, 20000.0) << edge;
    }
}
