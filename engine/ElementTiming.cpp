// Element lengths from the speeds.
//
// 1. The constructor clamps both speeds to 1 or more, divides once and works
//    out the two gaps of the spacing asked for.
// 2. The fractional helpers keep the same 1200 ms of a dot at 1 WPM.
#include "engine/ElementTiming.h"

#include <algorithm>
#include <cmath>

namespace {
int AtLeastOne(int speedWpm)
{
    return speedWpm < 1 ? 1 : speedWpm;
}
}  // namespace

ElementTiming::ElementTiming(int speedWpm, int speedEffWpm, Spacing spacing)
    : _iSpeed(AtLeastOne(speedWpm)), _iSpeedEff(AtLeastOne(speedEffWpm)), _iDotMs(kDotMsAtOneWpm / _iSpeed),
      _iEffDotMs(kDotMsAtOneWpm / _iSpeedEff), _spacing(spacing)
{
    if (spacing == Spacing::Own) {
        _iCharGapMs = 4 * _iEffDotMs;
        _iWordPauseMs = 7 * _iEffDotMs;
        _dCharGapExactMs = _iCharGapMs;
        return;
    }
    // PARIS: 31 dots of elements and element gaps, 19 of gaps between
    // characters (4 x 3) and after the word (7).
    double charGapMs = 3.0 * _iDotMs;  // tc
    double wordGapMs = 7.0 * _iDotMs;  // tw
    if (_iSpeedEff < _iSpeed) {
        const double stretchedMs = 60000.0 / _iSpeedEff - 31.0 * _iDotMs;  // ta
        charGapMs = 3.0 * stretchedMs / 19.0;
        wordGapMs = 7.0 * stretchedMs / 19.0;
    }
    _dCharGapExactMs = charGapMs - _iDotMs;
    _iCharGapMs = static_cast<int>(std::lround(_dCharGapExactMs));
    _iWordPauseMs = static_cast<int>(std::lround(wordGapMs - charGapMs));
}

double ElementTiming::ExactDotMs(double speedWpm)
{
    return speedWpm > 0 ? double(kDotMsAtOneWpm) / speedWpm : 0;
}

double ElementTiming::WpmOf(double dots, double ms)
{
    return ms > 0 ? double(kDotMsAtOneWpm) * dots / ms : 0;
}

int64_t ElementTiming::DotSamples(int speedWpm, int rateHz)
{
    return std::max<int64_t>(1, std::llround(1.2 / AtLeastOne(speedWpm) * rateHz));
}
