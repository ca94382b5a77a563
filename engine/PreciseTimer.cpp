#include "engine/PreciseTimer.h"

#include "engine/IClock.h"

#include <chrono>

int64_t SteadyClock::NowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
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

void PreciseTimer::WaitMs(uint32_t durationMs)
{
    // Nanosecond ticks: the frequency is 1e9 per second.
    constexpr double kTicksPerMs = 1e9 / 1000.0;
    const int64_t target = static_cast<int64_t>(kTicksPerMs * durationMs + 0.5) - _readCostNs;
    const int64_t start = _clock->NowNs();
    if (target <= 0)
        return;
    while (_clock->NowNs() - start < target) {
    }
}

void PreciseTimer::StartChain()
{
    _dueNs = _clock->NowNs();
    _bChained = true;
}

void PreciseTimer::WaitNextMs(uint32_t durationMs)
{
    const int64_t now = _clock->NowNs();
    if (!_bChained || now - _dueNs > kResyncNs)
        _dueNs = now;
    _bChained = true;
    _dueNs += static_cast<int64_t>(1e6 * durationMs + 0.5);
    const int64_t target = _dueNs - _readCostNs;
    for (int64_t t = now; t < target; t = _clock->NowNs()) {
    }
}
