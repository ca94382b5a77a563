#pragma once
// A signal's slow fading (QSB), one path's worth.
//
// 1. The gain in dB follows a raised cosine between 0 and -depth. Each fade
//    lasts the period times a random factor of 0.5 to 1.5, drawn from the
//    fade's own seeded generator, so one seed gives one course of fading.
// 2. The course starts at a random point of the first fade. The gain moves
//    in straight steps over blocks of kBlockFrames, so it costs a cosine and
//    a power per block, not per frame, and never jumps.
// 3. A change of rate starts a new fade period at the new rate from where
//    the gain stands.

#include <cstdint>
#include <random>

class QsbFade {
public:
    static constexpr int kBlockFrames = 64;

    void Configure(double depthDb, double periodS, uint64_t seed);
    void SetRate(int rateHz);
    bool IsActive() const { return _depthDb > 0.0; }
    // The gain of the next frame (1: unchanged).
    double Next();

private:
    double GainAt(double phase) const;

    std::mt19937_64 _rng;
    double _depthDb = 0, _periodS = 1;
    int _iRateHz = 44100;
    double _phase = 0, _step = 0;  // [rad], [rad/frame]
    double _gain = 1, _gainStep = 0;
    int _blockLeft = 0;
};
