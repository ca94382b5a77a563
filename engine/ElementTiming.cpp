// Element lengths from the speeds.
//
// 1. The constructor clamps both speeds to 1 or more and divides once.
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

ElementTiming::ElementTiming(int speedWpm, int speedEffWpm)
    : _iSpeed(AtLeastOne(speedWpm)),
      _iSpeedEff(AtLeastOne(speedEffWpm)),
      _iDotMs(kDotMsAtOneWpm / _iSpeed),
      _iEffDotMs(kDotMsAtOneWpm / _iSpeedEff)
{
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
