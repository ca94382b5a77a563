#pragma once
// A clock that advances by a fixed step at every reading, so that busy waits
// end after a known number of readings and timings come out exact.
// Peek reads it without moving it.

#include "engine/IClock.h"

class FakeClock : public IClock {
public:
    explicit FakeClock(int64_t stepNs = 1000) : _stepNs(stepNs) {}
    int64_t NowNs() override
    {
        const int64_t now = _nowNs;
        _nowNs += _stepNs;
        return now;
    }
    int64_t Peek() const { return _nowNs; }
    // Time spent elsewhere, such as in a slow line change.
    void Advance(int64_t ns) { _nowNs += ns; }

private:
    int64_t _stepNs;
    int64_t _nowNs = 0;
};
