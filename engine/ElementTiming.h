#pragma once
// The lengths of the Morse elements at a character speed and an effective
// speed, in one place.
//
// 1. Whole milliseconds, each division done first in integers: dot =
//    1200 / character speed, dash = 3 dots, element gap = 1 dot; character
//    gap = 4 x (1200 / effective speed), word pause = 7 x (1200 / effective
//    speed). The effective speed stretches only the two gaps between
//    characters and words.
// 2. Speeds below 1 are taken as 1, so no length divides by zero.
// 3. Sending practice times keying in fractions of a millisecond: ExactDotMs
//    and WpmOf convert between a speed and exact lengths; a speed or a
//    length of 0 or less gives 0.
// 4. DotSamples gives a dot at a sample rate, rounded to the nearest sample
//    and at least one.

#include <cstdint>

class ElementTiming {
public:
    static constexpr int kDotMsAtOneWpm = 1200;  // PARIS: 50 dots a word, 60 000 ms a minute

    ElementTiming() : ElementTiming(20, 20) {}
    ElementTiming(int speedWpm, int speedEffWpm);

    int SpeedWpm() const { return _iSpeed; }
    int SpeedEffWpm() const { return _iSpeedEff; }

    int DotMs() const { return _iDotMs; }
    int DashMs() const { return 3 * _iDotMs; }
    int ElementGapMs() const { return _iDotMs; }
    int CharGapMs() const { return 4 * _iEffDotMs; }
    int WordPauseMs() const { return 7 * _iEffDotMs; }

    bool operator==(const ElementTiming &other) const = default;

    // The exact dot of a speed; 0 for a speed of 0 or less.
    static double ExactDotMs(double speedWpm);
    // The speed at which `dots` dot lengths last `ms`; 0 for no time.
    static double WpmOf(double dots, double ms);
    // A dot at speedWpm in samples of rateHz, rounded, at least one.
    static int64_t DotSamples(int speedWpm, int rateHz);

private:
    int _iSpeed;       // [WPM], at least 1
    int _iSpeedEff;    // [WPM], at least 1
    int _iDotMs;       // 1200 / _iSpeed
    int _iEffDotMs;    // 1200 / _iSpeedEff
};
