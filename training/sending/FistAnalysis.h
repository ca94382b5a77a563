#pragma once
// What a learner's sending looked like, measured against ideal Morse timing.
//
// 1. Analyse() takes the decoder's classified elements (marks and spaces with
//    their times), the decoded text and the practice's speeds.
// 2. Each kind of element gets its mean length, its mean in dots (the
//    learner's own mean dot) and its spread, the coefficient of variation
//    (standard deviation / mean).
// 3. The speed sent is the character speed: 1200 x the ideal dot units of
//    every mark and element gap (dot 1, dash 3, gap 1) / their measured
//    milliseconds. The effective speed counts character gaps (3) and word
//    gaps (7) and the time they took as well.
// 4. The ideal spacing is 1, 3 and 7 dots, or the practice's own character
//    and word gaps when the learner's spacing is nearer to those (someone
//    who copies the practice's wide spacing is not told to close it up).
// 5. The timeline is the last line's marks beside the same elements laid
//    out with ideal lengths at the measured speed, from the same start; it
//    is given as spans (for drawing) and as two rows of text, broken into
//    pairs of rows narrow enough to be read without wrapping.

#include "training/sending/MorseDecoder.h"

#include <QString>
#include <vector>

struct FistStat {
    int count = 0;
    double meanMs = 0;    // [ms]
    double meanDots = 0;  // mean / the learner's mean dot
    double cv = 0;        // standard deviation / mean
};

struct TimelineSpan {
    double startMs;   // [ms] from the line's first mark
    double lengthMs;  // [ms]
};

struct FistAnalysis {
    bool valid = false;   // false when nothing was sent
    double idealWpm = 0;  // the practice speed
    double charSpeedWpm = 0;
    double effSpeedWpm = 0;
    FistStat dot, dash, elementGap, charGap, wordGap;
    double dashDotRatio = 0;
    double idealCharGapDots = 3;
    double idealWordGapDots = 7;
    bool practiceSpacing = false;  // the ideal spacing is the practice's own
    QString text;
    // Sending practice with a text to send: the text, and the decoded copy's
    // score against it as Compare Text words it (empty when nothing was decoded).
    QString givenText;
    QString givenScore;

    // The last line (at most kLineChars characters of text, whole words).
    static constexpr int kLineChars = 40;
    std::vector<TimelineSpan> sentMarks;
    std::vector<TimelineSpan> idealMarks;

    // speedWpm / effWpm: the practice's; the practice's character gap is
    // 1 + 4 x speed / eff dots and its word gap 7 x speed / eff more.
    static FistAnalysis Analyse(const std::vector<keying::Element> &elements, const QString &text, int speedWpm,
                                int effWpm);

    // One line per figure, each with its ideal; then the timeline rows.
    QString Report() const;
    // Two rows, "sent  " and "ideal ", one column per half ideal dot: '#'
    // while keyed, '_' between. A longer line comes as pairs of rows of at
    // most kTimelineColumns columns, one blank line between pairs, each pair
    // cut where both rows are silent (when that lies within the last quarter).
    static constexpr int kTimelineColumns = 64;
    QString TimelineText() const;
};
