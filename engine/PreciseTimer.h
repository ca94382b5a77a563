#pragma once
// A busy wait on the high-resolution clock, for the serial keyer's exact
// millisecond periods.
//
// 1. Construction reads the clock twice in a row and keeps the difference as
//    the cost of one reading.
// 2. WaitMs(m) computes the target m ms in clock ticks, minus that cost, reads
//    the clock as the start and spins (no sleeping, no pumping) until the
//    elapsed ticks are no longer below the target. A target of zero or less
//    returns after that one reading.

#include <cstdint>

class IClock;

class PreciseTimer {
public:
    // nullptr: the steady clock.
    explicit PreciseTimer(IClock *clock = nullptr);

    void WaitMs(uint32_t durationMs);
    int64_t ReadCostNs() const { return _readCostNs; }

private:
    IClock *_clock;
    int64_t _readCostNs = 0;
};
