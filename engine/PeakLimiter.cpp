/*
 * Limits peaks with a delay line and a sliding minimum: Push turns each value into the gain it
 * needs, averages the least needs, and applies the result to the value that went in _lookAhead
 * values earlier. Process and Flush share this state, so one limiter serves one continuous signal.
 */
#include "engine/PeakLimiter.h"

#include <algorithm>
#include <cmath>

PeakLimiter::PeakLimiter(int rateHz, double ceilingDb)
    : _ceiling(static_cast<float>(std::pow(10.0, ceilingDb / 20.0))),
      _lookAhead(std::max<std::size_t>(1, static_cast<std::size_t>(kLookAheadS * rateHz))),
      _release(1.0 - std::exp(-1.0 / (kReleaseS * std::max(1, rateHz))))
{
}

void PeakLimiter::Process(const float *values, std::size_t count, std::vector<float> &out)
{
    for (std::size_t i = 0; i < count; ++i)
        Push(values[i], out);
}

void PeakLimiter::Flush(std::vector<float> &out)
{
    const std::size_t left = _delay.size();
    // Silence behind the end lets the window run past the last values.
    for (std::size_t i = 0; i < left; ++i)
        Push(0.0f, out);
    _delay.clear();
}

void PeakLimiter::Push(float value, std::vector<float> &out)
{
    const float magnitude = std::fabs(value);
    const float need = magnitude > _ceiling ? _ceiling / magnitude : 1.0f;
    const std::size_t at = _pushed++;
    // The least need of the values at..at+lookAhead, seen from the newest one.
    while (!_least.empty() && _least.back().second >= need)
        _least.pop_back();
    _least.emplace_back(at, need);
    while (_least.front().first + _lookAhead < at)
        _least.pop_front();
    _windowMins.push_back(_least.front().second);
    _minSum += _least.front().second;
    if (_windowMins.size() > _lookAhead + 1) {
        _minSum -= _windowMins.front();
        _windowMins.pop_front();
    }
    _delay.push_back(value);
    if (_delay.size() <= _lookAhead)
        return;
    // Each window averaged here contains the value about to leave, so the mean cannot exceed that
    // value's need.
    const double smooth = _minSum / double(_windowMins.size());
    // A lower mean takes effect at once; a higher one is approached by _release of the remaining
    // way to 1 per value.
    _gain = std::min(smooth, _gain + (1.0 - _gain) * _release);
    out.push_back(static_cast<float>(_delay.front() * _gain));
    _delay.pop_front();
}
