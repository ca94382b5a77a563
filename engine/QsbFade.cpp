/*
 * Turns a phase that advances once per block into a gain for each frame, interpolated linearly.
 * Configure and SetRate clear the step and the block count, so the following Next draws a new fade
 * length at the current rate.
 */
#include "engine/QsbFade.h"

#include "engine/SeededRandom.h"

#include <cmath>

namespace {
constexpr double kPi = 3.14159265358979323846;
}  // namespace

void QsbFade::Configure(double depthDb, double periodS, uint64_t seed)
{
    _depthDb = depthDb;
    _periodS = periodS;
    _rng.seed(seed);
    _phase = 2.0 * kPi * seeded::Unit(_rng);
    _step = 0;
    _blockLeft = 0;
    _gain = GainAt(_phase);
}

void QsbFade::SetRate(int rateHz)
{
    _iRateHz = rateHz;
    _step = 0;
    _blockLeft = 0;
}

double QsbFade::GainAt(double phase) const
{
    // The 40 joins the 20 of amplitude decibels with the cosine term's range of 0 to 2: a depth of
    // 20 at phase pi gives 10^-1, or 0.1.
    return std::pow(10.0, -_depthDb * (1.0 - std::cos(phase)) / 40.0);
}

double QsbFade::Next()
{
    if (_blockLeft == 0) {
        if (_step == 0)
            _step = 2.0 * kPi / (_periodS * (0.5 + seeded::Unit(_rng)) * _iRateHz);
        _phase += _step * kBlockFrames;
        if (_phase >= 2.0 * kPi) {  // the gain is back at 0 dB: the next fade gets its own length
            _phase -= 2.0 * kPi;
            _step = 2.0 * kPi / (_periodS * (0.5 + seeded::Unit(_rng)) * _iRateHz);
        }
        _gainStep = (GainAt(_phase) - _gain) / kBlockFrames;
        _blockLeft = kBlockFrames;
    }
    --_blockLeft;
    _gain += _gainStep;
    return _gain;
}
