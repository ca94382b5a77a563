#pragma once
// One compared practice session, as the progress store keeps it.
//
// 1. A sender names its source when it starts (ProgressSource); the practice
//    session notes the start time, the speeds and the tone.
// 2. Compare Text scores the copy (AnswerComparison); FromComparison turns the
//    score and the aligned texts into a SessionRecord.
// 3. The aligned pairs are the positions of the aligned typed text: the sent
//    character at that position (none past the end of the sent text) and the
//    typed one. Positions where the sent text has a space carry no pair.
//
// 4. Sending practice is recorded as the kind "sending", with the lesson or
//    word file of the text it was given to send, if any (FromSending). Its
//    copy is what the decoder read from the learner's key, so it is kept
//    apart from the receiving figures.
//
// 5. Every comparison is also scored by alignment (AlignedComparison): the
//    figures and the per-sign tally (sent sign, what was typed) go beside the
//    positional score. A session recorded before aligned scoring existed has
//    none (aligned is false); the rule for moving on and the weights leave it out.
//    ScorePct and its twins give the figure every report shows first: the
//    aligned one where there is one, else the positional one.
//
// Source kinds are plain words ("lesson", "words", ...) so that a new kind of
// practice adds a word, not a schema change.

#include <QList>
#include <QString>
#include <cstdint>

struct AlignedComparison;
struct AnswerComparison;

// How often `sent` was copied as `typed` (equal: copied right). In the aligned
// tallies typed 0 is a missed sign and sent 0 an extra typed character.
struct CharTally {
    char16_t sent = 0;
    char16_t typed = 0;
    int64_t count = 0;
    bool operator==(const CharTally &other) const = default;
};

struct ProgressSource {
    static constexpr const char *kLesson = "lesson";
    static constexpr const char *kWords = "words";
    static constexpr const char *kQso = "qso";
    static constexpr const char *kText = "text";
    static constexpr const char *kCalls = "calls";
    static constexpr const char *kSending = "sending";

    QString kind;      // one of the words above; empty: nothing to record
    int lesson = 0;    // lessons only: the number as shown, 1-based
    int charMode = 0;  // lessons only: 0 KOCH, 1 MFJ
    QString fileName;  // word, QSO and text files: the file's name

    static ProgressSource Lesson(int lessonIndex, int charMode);
    static ProgressSource File(const char *kind, const QString &path);
    static ProgressSource Calls();
    // Sending practice; `text` is the source of the given text (a lesson or
    // a word file), or invalid when the learner keyed freely.
    static ProgressSource Sending();
    static ProgressSource Sending(const ProgressSource &text);

    bool IsLesson() const { return kind == QLatin1String(kLesson); }
    bool IsSending() const { return kind == QLatin1String(kSending); }
    bool IsValid() const { return !kind.isEmpty(); }
    // A key that tells sources apart: "lesson/5/0", "words/Common.txt", "calls",
    // "sending", "sending/lesson/5/0", "sending/words/Common.txt".
    QString Key() const;
    // What a person reads: "Lesson 5 (KOCH)", "Words: Common.txt", "Random callsigns",
    // "Sending: free keying", "Sending: Lesson 5 (KOCH)".
    QString Label() const;
    bool operator==(const ProgressSource &other) const = default;
};

// An aligned pair: the character sent and the character typed at one position.
// sent is 0 where the typed text runs past the end of the sent text.
struct AlignedPair {
    char16_t sent = 0;
    char16_t typed = 0;
    bool operator==(const AlignedPair &other) const = default;
};

struct SessionRecord {
    int64_t id = 0;            // the store's number, 0 before it is stored
    int64_t startedAtSec = 0;  // [s] since 1970-01-01 UTC
    ProgressSource source;
    int speedWpm = 0;   // [WPM]
    int effWpm = 0;     // [WPM]
    int toneHz = 0;     // [Hz]
    int seconds = 0;    // [s] the run's time
    int sentChars = 0;  // "of %d Chars" as Compare Text reports it
    int errors = 0;
    int accuracyPct = 0;   // "%d%% Correct" as Compare Text reports it
    QString sentAligned;   // the sent text over the typed text's length
    QString typedAligned;  // the aligned typed text
    // Sending practice only (0 for receiving):
    double sentWpm = 0;    // [WPM] the character speed the learner keyed
    int decodedChars = 0;  // characters decoded, spaces not counted
    // The aligned score (AlignedComparison); all 0 when aligned is false.
    bool aligned = false;
    int alignedChars = 0;   // "of %d Chars" by alignment
    int alignedErrors = 0;  // wrong + missed + extra
    int alignedPct = 0;
    int alignedRight = 0;
    int alignedWrong = 0;
    int alignedMissed = 0;
    int alignedExtra = 0;
    QList<CharTally> alignedTallies;  // per (sent sign, typed); not read back by Sessions()
    // Signs sent up to the copy's end (not reached ones left out).
    int AlignedSentSigns() const { return alignedRight + alignedWrong + alignedMissed; }
    // The score a person is shown and the rule for moving on weighs: by
    // alignment where the session has one, else the positional one.
    int ScorePct() const { return aligned ? alignedPct : accuracyPct; }
    int ScoreChars() const { return aligned ? alignedChars : sentChars; }
    int ScoreErrors() const { return aligned ? alignedErrors : errors; }

    // Receiving sessions are always scored; a sending session only when it
    // had a text to send and something was decoded.
    bool IsScored() const { return !source.IsSending() || sentChars > 0; }

    QList<AlignedPair> Pairs() const;
    static SessionRecord FromComparison(const AnswerComparison &result);
    static SessionRecord FromComparison(const AnswerComparison &result, const AlignedComparison &aligned);
    void SetAligned(const AlignedComparison &aligned);
    // A sending session: the decoded copy scored against the given text as
    // Compare Text scores it (unscored without a given text).
    static SessionRecord FromSending(const QString &givenText, const QString &decodedText, double sentWpm);
};
