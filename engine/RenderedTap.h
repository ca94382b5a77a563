#pragma once
// What a renderer makes on the device's own thread, handed over to the
// thread that records it, so the recording holds every frame the device was
// given, in order.
//
// 1. The device's thread hands each block over as it is made (Made), with
//    whether it was the last (fewer frames than asked).
// 2. The recording thread takes what has been made (Take), sleeping until
//    some arrives or the limit passes; it also learns whether the end came
//    and when the device last asked, so it can tell a device that stopped
//    asking.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <vector>

class RenderedTap {
public:
    using Clock = std::chrono::steady_clock;
    struct State {
        bool ended = false;
        std::optional<Clock::time_point> lastAt;  // the last block handed over
    };

    void Made(const int16_t *values, std::size_t frames, bool ended);
    // Appends what was made to `out` (interleaved stereo values).
    State Take(std::vector<int16_t> &out, std::chrono::milliseconds limit);

private:
    std::mutex _mutex;
    std::condition_variable _changed;
    std::vector<int16_t> _values;
    State _state;
};
