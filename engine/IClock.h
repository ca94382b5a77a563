#pragma once
// The high-resolution clock the engine busy-waits on.
//
// 1. NowNs reads a monotonic counter in nanoseconds; only differences matter.
// 2. The product uses SteadyClock (std::chrono::steady_clock); tests plug in a
//    clock that advances by a fixed step at every reading, so that keying
//    timings can be checked exactly without waiting for them.

#include <cstdint>

class IClock {
public:
    virtual ~IClock() = default;
    virtual int64_t NowNs() = 0;
};

class SteadyClock : public IClock {
public:
    int64_t NowNs() override;
    // The one shared instance, used wherever no other clock is given.
    static SteadyClock &Instance();
};
