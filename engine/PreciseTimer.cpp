/*
 * Measures and waits out millisecond periods on a nanosecond clock. WaitMs and WaitNextMs turn a
 * duration into an end time and hand it to WaitUntil, which sleeps towards it and spins at the
 * end. They differ in state: WaitNextMs carries _dueNs from call to call, while WaitMs keeps
 * nothing.
 */
#include "engine/PreciseTimer.h"

#include "engine/IClock.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <thread>

#if defined(__linux__)
#include <time.h>
#endif

int64_t SteadyClock::NowNs()
{
#if defined(__linux__)
    timespec t{};
    ::clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
#else
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
#endif
}

void SteadyClock::SleepUntilNs(int64_t deadlineNs)
{
#if defined(__linux__)
    // The same clock as NowNs, so deadlines computed from its readings hold here. 2500000000 ns
    // splits into 2 s and 500000000 ns.
    timespec until{};
    until.tv_sec = static_cast<time_t>(deadlineNs / 1000000000);
    until.tv_nsec = static_cast<long>(deadlineNs % 1000000000);
    // An absolute deadline: a signal that interrupts the sleep only makes it
    // start again towards the same moment.
    while (::clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR) {
    }
#else
    std::this_thread::sleep_until(std::chrono::steady_clock::time_point(std::chrono::nanoseconds(deadlineNs)));
#endif
}

SteadyClock &SteadyClock::Instance()
{
    static SteadyClock clock;
    return clock;
}

PreciseTimer::PreciseTimer(IClock *clock) : _clock(clock ? clock : &SteadyClock::Instance())
{
    const int64_t first = _clock->NowNs();
    const int64_t second = _clock->NowNs();
    _readCostNs = second - first;
}

void PreciseTimer::WaitUntil(int64_t endNs, int64_t nowNs)
{
    if (_idle) {
        // With instant idle calls and exact wake-ups, a 30 ms wait sleeps to 10, 20 and 22.5 ms
        // here, then to 27.5 ms below, and spins to 30.
        while (endNs - nowNs > kIdleGuardNs + kSpinNs) {
            _idle();
            nowNs = _clock->NowNs();
            const int64_t wake = std::min(nowNs + kIdleStepNs, endNs - kIdleGuardNs - kSpinNs);
            if (wake > nowNs) {
                _clock->SleepUntilNs(wake);
                nowNs = _clock->NowNs();
            }
        }
    }
    if (endNs - nowNs > kSpinNs)
        _clock->SleepUntilNs(endNs - kSpinNs);
    for (int64_t t = nowNs; t < endNs; t = _clock->NowNs()) {
    }
}

void PreciseTimer::WaitMs(uint32_t durationMs)
{
    // Nanosecond ticks: the frequency is 1e9 per second.
    constexpr double kTicksPerMs = 1e9 / 1000.0;
    const int64_t target = std::llround(kTicksPerMs * durationMs) - _readCostNs;
    const int64_t start = _clock->NowNs();
    if (target <= 0)
        return;
    WaitUntil(start + target, start);
}

void PreciseTimer::StartChain()
{
    _dueNs = _clock->NowNs();
    _bChained = true;
}

void PreciseTimer::WaitNextMs(uint32_t durationMs)
{
    const int64_t now = _clock->NowNs();
    const int64_t periodNs = std::llround(1e6 * durationMs);
    const int64_t lateNs = now - _dueNs;
    // A 60 ms period entered 20 ms late keeps the chain and waits 40 ms; entered 35 ms late it
    // starts over with the full 60.
    if (!_bChained || (lateNs > kSpinNs && 2 * lateNs > periodNs))
        _dueNs = now;
    _bChained = true;
    _dueNs += periodNs;
    // The reading cost shortens this wait but stays out of _dueNs, so it does not add up along the
    // chain.
    WaitUntil(_dueNs - _readCostNs, now);
}
