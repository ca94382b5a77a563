#pragma once
// The serial keyer's exact millisecond periods.
//
// 1. Construction reads the clock twice in a row and keeps the difference as
//    the cost of one reading.
// 2. WaitMs(m) computes the target m ms in clock ticks, minus that cost, reads
//    the clock as the start and waits until the elapsed ticks are no longer
//    below the target. A target of zero or less returns after that one
//    reading.
// 3. WaitNextMs(m) chains waits: each ends m ms after the previous one was
//    due (the first counts from StartChain, or from now), so every edge of a
//    character is due at a fixed offset from its first, whatever happened in
//    between. Time spent between two waits - a line change on a USB adapter
//    is a bus transfer of about a millisecond, a late wake-up another - is
//    taken from the next wait instead of shifting every later edge. Only a
//    stall longer than kSpinNs that would leave less than half of the next
//    period (the thread was held up for many milliseconds) counts that
//    period from now again, so an element is never cut to a sliver.
// 4. Every wait sleeps on the clock with an absolute deadline until kSpinNs
//    before its end and spins only that last stretch, with no pumping: the
//    end does not depend on how soon the scheduler wakes the thread, as long
//    as it is within kSpinNs, and the processor is free the rest of the time.
//    The spin window is the price of precision: a virtual machine may wake a
//    sleeping thread a millisecond or more late now and then (its processor
//    was halted and has to be scheduled by the host first), so the window
//    covers that, at about kSpinNs of processor time per line change.
// 5. With an idle function (SetIdle), a wait that has more than
//    kIdleGuardNs + kSpinNs left sleeps in steps of at most kIdleStepNs and
//    runs the function before each step, so the caller's thread can answer
//    (the window: events other than user input) during a long element or
//    gap. The last kIdleGuardNs + kSpinNs are slept and spun as above; an
//    idle pass that overruns its guard is taken from the next chained wait.

#include <cstdint>
#include <functional>

class IClock;

class PreciseTimer {
public:
    // nullptr: the steady clock.
    explicit PreciseTimer(IClock *clock = nullptr);

    static constexpr int64_t kSpinNs = 2500000;
    static constexpr int64_t kIdleGuardNs = 5000000;
    static constexpr int64_t kIdleStepNs = 10000000;

    // Runs during long waits (empty: none).
    void SetIdle(std::function<void()> idle) { _idle = std::move(idle); }

    void WaitMs(uint32_t durationMs);
    // The chain of waits counts from now.
    void StartChain();
    void WaitNextMs(uint32_t durationMs);
    int64_t ReadCostNs() const { return _readCostNs; }

private:
    // Sleeps until shortly before endNs (read at nowNs) and spins the rest.
    void WaitUntil(int64_t endNs, int64_t nowNs);

    IClock *_clock;
    std::function<void()> _idle;
    int64_t _readCostNs = 0;
    bool _bChained = false;
    int64_t _dueNs = 0;  // when the last chained wait was due
};
