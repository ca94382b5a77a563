#pragma once
// A clock that advances by a fixed step at every reading, so that busy waits
// end after a known number of readings and timings come out exact.
// Peek reads it without moving it. Sleeping is noted; with sleeps set it also
// moves the clock to the deadline (else the caller spins the whole wait).

#include "engine/IClock.h"

#include <vector>

class FakeClock : public IClock {
public:
    explicit FakeClock(int64_t stepNs = 1000) : _stepNs(stepNs) {}
    int64_t NowNs() override
    {
        const int64_t now = _nowNs;
        _nowNs += _stepNs;
        return now;
    }
    void SleepUntilNs(int64_t deadlineNs) override
    {
        sleptUntil.push_back(deadlineNs);
        if (sleeps && deadlineNs > _nowNs)
            _nowNs = deadlineNs;
    }
    int64_t Peek() const { return _nowNs; }
    bool sleeps = false;
    std::vector<int64_t> sleptUntil;
    // Time spent elsewhere, such as in a slow line change.
    void Advance(int64_t ns) { _nowNs += ns; }

private:
    int64_t _stepNs;
    int64_t _nowNs = 0;
};
