#pragma once
// Keeps a signal's peaks under a ceiling by turning it down just before and
// for a while after each one: a look-ahead limiter, for the peaks of speech.
//
// 1. Each value's need is ceiling / |value| (at most 1). The gain at a value
//    is the running mean, over the look-ahead, of the least need in the
//    look-ahead after each point: it never exceeds the need at the value,
//    and it falls smoothly over the look-ahead before a peak.
// 2. After a peak the gain climbs back towards 1 with the release time,
//    never above what point 1 allows.
// 3. Values come out kLookAheadS later than they go in; Flush passes on the
//    last of them, so as many come out as went in.

#include <cstddef>
#include <deque>
#include <vector>

class PeakLimiter {
public:
    static constexpr double kLookAheadS = 0.005;
    static constexpr double kReleaseS = 0.08;

    PeakLimiter(int rateHz, double ceilingDb);

    // Appends to out the values that are ready.
    void Process(const float *values, std::size_t count, std::vector<float> &out);
    void Flush(std::vector<float> &out);

private:
    void Push(float value, std::vector<float> &out);

    float _ceiling;
    std::size_t _lookAhead;
    double _release;
    std::size_t _pushed = 0;
    std::deque<float> _delay;                          // the values not yet out
    std::deque<std::pair<std::size_t, float>> _least;  // increasing needs of the look-ahead window
    std::deque<float> _windowMins;                     // the last look-ahead's least needs
    double _minSum = 0;
    double _gain = 1;
};
