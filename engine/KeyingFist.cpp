/*
 * Varies nominal dot, dash and gap lengths through one shared random generator, so after Configure
 * the order of calls decides each duration.
 */
#include "engine/KeyingFist.h"

#include "engine/SeededRandom.h"

#include <algorithm>
#include <cmath>

using seeded::Unit;

void KeyingFist::Configure(double jitterPercent, double weight, uint64_t seed)
{
    _jitterPercent = std::max(0.0, jitterPercent);
    _weight = weight > 0 ? weight : 3.0;
    _bOn = _jitterPercent > 0 || _weight != 3.0;
    _rng.seed(seed);
}

int KeyingFist::Jitter(double ms, int dotMs)
{
    if (_jitterPercent > 0) {
        // Two uniform draws on [-1, 1) sum to a variance of 2/3; scaled to 1.
        const double t = (2.0 * Unit(_rng) - 1.0 + 2.0 * Unit(_rng) - 1.0) * std::sqrt(1.5);
        // At 10 percent and a 60 ms dot, t = 1 lengthens the element by 6 ms.
        ms += t * _jitterPercent / 100.0 * dotMs;
    }
    // A 60 ms dot gives a floor of 20 ms; the 1 ms minimum keeps very short dots from rounding to
    // zero.
    const double shortest = std::max(1.0, dotMs / 3.0);
    return static_cast<int>(std::lround(std::max(ms, shortest)));
}

int KeyingFist::DotMs(int dotMs)
{
    return _bOn ? Jitter(dotMs, dotMs) : dotMs;
}

int KeyingFist::DashMs(int dotMs)
{
    return _bOn ? Jitter(_weight * dotMs, dotMs) : 3 * dotMs;
}

int KeyingFist::GapMs(int gapMs, int dotMs)
{
    return _bOn ? Jitter(gapMs, dotMs) : gapMs;
}
