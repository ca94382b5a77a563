#pragma once
// A human hand on the key: every element and element gap a little longer or
// shorter than the machine would make it, and dashes of the sender's own
// weight.
//
// 1. Jitter: each duration moves by a random amount with a deviation of the
//    given percentage of a dot, drawn from a triangular distribution (the sum
//    of two uniform draws), so it never strays beyond 2.45 deviations; no
//    element or gap becomes shorter than a third of a dot.
// 2. Weight: a dash lasts weight x dot (3 is the standard ratio).
// 3. Switched off (no jitter, weight 3) every duration is the nominal one, so
//    the timing is exactly the machine's.
// 4. The draws come from an mt19937_64 seeded by Configure, so the same seed
//    gives the same timing.

#include <cstdint>
#include <random>

class KeyingFist {
public:
    void Configure(double jitterPercent, double weight, uint64_t seed);
    bool IsOn() const { return _bOn; }

    // The durations as this hand makes them, from the nominal dot.
    int DotMs(int dotMs);
    int DashMs(int dotMs);
    int GapMs(int gapMs, int dotMs);

private:
    int Jitter(double ms, int dotMs);

    bool _bOn = false;
    double _jitterPercent = 0;  // [% of a dot]
    double _weight = 3.0;       // dash-to-dot ratio
    std::mt19937_64 _rng;
};
