#pragma once
// The high-resolution clock the engine times its waits on.
//
// 1. NowNs reads a monotonic counter in nanoseconds; only differences matter.
// 2. SleepUntilNs sleeps until the counter reads a given value. A clock that
//    cannot sleep returns at once and its caller spins on NowNs instead.
// 3. The product uses SteadyClock: std::chrono::steady_clock, which is
//    CLOCK_MONOTONIC on Linux, and there it sleeps with an absolute deadline
//    (clock_nanosleep with TIMER_ABSTIME), so a sleep that is interrupted or
//    starts late still ends on time. Tests plug in a clock that advances by a
//    fixed step at every reading, so that keying timings can be checked
//    exactly without waiting for them.

#include <cstdint>

class IClock {
public:
    virtual ~IClock() = default;
    virtual int64_t NowNs() = 0;
    virtual void SleepUntilNs(int64_t deadlineNs) { (void)deadlineNs; }
};

class SteadyClock : public IClock {
public:
    int64_t NowNs() override;
    void SleepUntilNs(int64_t deadlineNs) override;
    // The one shared instance, used wherever no other clock is given.
    static SteadyClock &Instance();
};
