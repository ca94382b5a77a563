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
// 5. Standard spacing (PARIS timing) keeps the elements and the element gap
//    and changes the two gaps between characters and words: 3 dots between
//    characters and 7 between words at the character speed. With an
//    effective speed below the character speed the gaps stretch as
//    Farnsworth timing does: a PARIS word (31 dots of elements and element
//    gaps, 19 dots of gaps between characters and words) lasts 60 / eff s,
//    so the 19 gap dots share ta = 60000 / eff - 31 x dot ms, 3/19 of it
//    between characters and 7/19 between words (ARRL's formula, with the
//    dot as sent). An effective speed above the character speed stretches
//    nothing.
// 6. CharGapMs and WordPauseMs are what follows a character on top of its
//    last element gap, and what a word pause adds after that character's
//    own gap: with standard spacing tc - dot and tw - tc. CharGapExactMs
//    keeps the fraction, so a sender can carry it from gap to gap; the word
//    pause is rounded to the nearest millisecond.

#include <cstdint>

class ElementTiming {
public:
    static constexpr int kDotMsAtOneWpm = 1200;  // PARIS: 50 dots a word, 60 000 ms a minute

    // The gaps between characters and words: the program's own (4 and 7
    // effective dots after the element gap) or standard (PARIS) spacing.
    enum class Spacing { Own, Standard };

    ElementTiming() : ElementTiming(20, 20) {}
    ElementTiming(int speedWpm, int speedEffWpm, Spacing spacing = Spacing::Own);

    int SpeedWpm() const { return _iSpeed; }
    int SpeedEffWpm() const { return _iSpeedEff; }

    int DotMs() const { return _iDotMs; }
    int DashMs() const { return 3 * _iDotMs; }
    int ElementGapMs() const { return _iDotMs; }
    int CharGapMs() const { return _iCharGapMs; }
    int WordPauseMs() const { return _iWordPauseMs; }
    // The character gap with its fraction of a millisecond (standard spacing).
    double CharGapExactMs() const { return _dCharGapExactMs; }
    Spacing GapSpacing() const { return _spacing; }

    bool operator==(const ElementTiming &other) const = default;

    // The exact dot of a speed; 0 for a speed of 0 or less.
    static double ExactDotMs(double speedWpm);
    // The speed at which `dots` dot lengths last `ms`; 0 for no time.
    static double WpmOf(double dots, double ms);
    // A dot at speedWpm in samples of rateHz, rounded, at least one.
    static int64_t DotSamples(int speedWpm, int rateHz);

private:
    int _iSpeed;     // [WPM], at least 1
    int _iSpeedEff;  // [WPM], at least 1
    int _iDotMs;     // 1200 / _iSpeed
    int _iEffDotMs;  // 1200 / _iSpeedEff
    Spacing _spacing;
    double _dCharGapExactMs;  // after the last element gap
    int _iCharGapMs;
    int _iWordPauseMs;  // after the character's own gap
};
