#pragma once
// Turns the time stamps of a hand key's edges into text, adapting to the
// sender's speed and spacing.
//
// 1. Edge() takes each key-down and key-up with its time in milliseconds.
//    A mark or a space shorter than the debounce time (a bouncing contact) is
//    no element: a short space joins the marks on both sides, a short mark
//    vanishes.
// 2. The marks of a character wait until a space long enough to end the
//    character (or Idle() seeing that much silence) closes it. The marks are
//    then split into dots and dashes: when the character holds two clearly
//    different lengths (a ratio of 1.75 or more) they split where the ratio
//    is largest; otherwise all of them fall on one side of the geometric mean
//    of the current dot and dash estimates. The pattern is looked up in the
//    Morse table; a pattern without an entry shows as "*", a prosign as
//    "^AR", "^SK" and so on.
// 3. Spaces are classed against the current element gap estimate g and the
//    sender's character gap ratio r (character gap / element gap): below
//    g x sqrt(r) an element gap (sqrt(5) at most: a character gap is never
//    under 3 dots), below the word threshold a character gap, longer a word
//    gap (one space in the text). Once the last spaces between characters
//    fall into two clear clusters (the first jump of 1.6 times or more from
//    the shortest) the word threshold lies between them, so the learner's
//    own word gaps are learnt, standard (7 dots), Telvaro's (12) or wider.
//    Before that it is g x r x 1.53 (word gaps keep about 2.35 times the
//    character gap in both usual spacings) but never under 6 g, which lies
//    between the widest usual character gap (5) and the narrowest usual word
//    gap (7), so the first word space is seen in either spacing.
// 4. Every closed character moves the estimates towards what was sent:
//    dot length, dash/dot ratio, element gap and character gap ratio are
//    running averages, the first few values plain means (the very first
//    character sets the speed), so a slowing or speeding sender is followed
//    within a few characters. Marks far outside the two clusters (a key held
//    down) teach nothing.
// 5. Elements() keeps every classified mark and space with its time, for the
//    fist analysis.
//
// DecodeMorse() is the whole decoder as one pure function over a list of
// edges, for tests and the command line.

#include "engine/ElementTiming.h"

#include <QString>
#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

namespace keying {
struct KeyEdge {
    double timeMs;  // [ms] on any monotonic clock
    bool down;
};

enum class ElementKind { Dot, Dash, ElementGap, CharGap, WordGap };

struct Element {
    ElementKind kind;
    double startMs;   // [ms]
    double lengthMs;  // [ms]
};
}  // namespace keying

class MorseDecoder {
public:
    struct Options {
        int startWpm = 20;         // the speed the learner is expected to send at [WPM]
        double charGapDots = 3.0;  // the expected character gap, in element gaps
        double debounceMs = 5.0;   // [ms] shorter marks and spaces are contact bounce
    };

    MorseDecoder();
    explicit MorseDecoder(const Options &options);

    void Edge(bool down, double timeMs);
    void Edge(const keying::KeyEdge &edge) { Edge(edge.down, edge.timeMs); }
    // The key has stayed as it is up to nowMs: closes a character and adds a
    // word space when the silence has grown long enough.
    void Idle(double nowMs);
    // Closes whatever is pending, as a long silence would.
    void Flush();

    // The text decoded so far, and the part of it not yet taken.
    const QString &Text() const { return _text; }
    QString TakeNewText();

    const std::vector<keying::Element> &Elements() const { return _elements; }
    bool KeyIsDown() const { return _bDown; }
    bool HasPendingMarks() const { return !_marks.empty(); }

    double DotMs() const { return _dotMs; }
    double DashMs() const { return _dotMs * _dashRatio; }
    double ElementGapMs() const { return _gapMs; }
    double CharGapMs() const { return _gapMs * _charRatio; }
    double CharGapThresholdMs() const;
    double WordGapThresholdMs() const;
    double SpeedWpm() const { return ElementTiming::WpmOf(1, _dotMs); }

    // The text a code pattern (".-") decodes to: a character, a prosign as
    // "^AR", or "*".
    static QString PatternText(const std::string &pattern);

private:
    struct Mark {
        double startMs;
        double lengthMs;
    };
    void CloseCharacter();
    void ClassSpace(double startMs, double lengthMs);
    void AppendText(const QString &text);
    void LearnSpacing(double lengthMs);

    Options _options;
    double _dotMs;                     // [ms] running dot length
    double _dashRatio = 3;             // dash / dot
    double _gapMs;                     // [ms] running element gap
    double _charRatio;                 // character gap / element gap
    std::deque<double> _recentSpaces;  // the last spaces between characters, in element gaps
    double _learntGapMs;               // [ms] the element gap those spaces were measured against
    double _wordSplit = 0;             // where word gaps begin, in element gaps; 0 until learnt
    int _iDotSamples = 0;              // values the estimates have learnt from so far
    int _iGapSamples = 0;
    int _iCouplings = 0;
    int _iCharGapSamples = 0;

    bool _bDown = false;
    bool _bStarted = false;          // a first edge was seen
    double _markStartMs = 0;         // of the mark in progress
    double _lastUpMs = 0;            // end of the last mark
    bool _bWordSpaceShown = true;    // no word space before the first character
    std::vector<Mark> _marks;        // of the character in progress
    std::vector<double> _innerGaps;  // spaces between those marks [ms]

    QString _text;
    int _iTaken = 0;
    std::vector<keying::Element> _elements;
};

// The whole decoder over a list of edges, flushed at the end.
QString DecodeMorse(const std::vector<keying::KeyEdge> &edges, const MorseDecoder::Options &options = {});
