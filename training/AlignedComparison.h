#pragma once
// Scoring the learner's copy by alignment: what was heard against what was typed.
//
// 1. The sent text is read back as the signs the learner heard. Whitespace
//    separates groups; a run of it is one group gap. A "^" token is read as
//    the QSO sender walks it: a known prosign token ("^AR", "^K", ...) at the
//    "^" is one sign (three-letter tokens are tried before "^K"); a run
//    "^" + T + T[3..] that repeats its own tail is an unknown token that sent
//    nothing, followed by its tail, which was sent; any other "^" and the two
//    characters after it sent nothing. Silent tokens are not counted at all.
// 2. The copy: runs of whitespace are one group gap; "_" is padding that
//    stands for a character the learner did not copy. Case never counts.
// 3. A sign may be copied as itself; a prosign also as its token, its letters
//    run together ("AR"), or its common symbol ("+" for AR, "=" for BT); a sent
//    "+" or "=" takes the same copies.
// 4. Edit-distance alignment of signs and gaps against the copy. Costs are
//    (errors, misfits), compared errors first: a dropped sign, an extra typed
//    character and a wrong character are one error each; "_" paired with a sign
//    marks it missed (one error), "_" left over costs nothing; a group gap left
//    unpaired on either side is one misfit and never an error, so groups pair
//    up with groups wherever the spaces allow. Among equal costs a pairing is
//    preferred to a drop, a drop to an extra.
// 5. Verdicts per sign: right, wrong (the copy typed instead), missed, or not
//    reached. A sign after the copy's last paired character is missed, unless
//    it belongs to the sent text's last group: that one may still have been
//    sounding when the learner compared, so it is not reached and not counted.
//    Typed characters paired with nothing are extra.
// 6. Score: errors = wrong + missed + extra; chars = the signs and the sent
//    whitespace characters up to the last sign not "not reached" (each sign is
//    one character, a whitespace character one each, as the positional score
//    counts spaces); percent = (chars - errors) * 100 / chars rounded down,
//    and 0 when the errors reach chars (extras can outnumber the characters
//    sent), so any error at all scores below 100 %.
// 7. The band: row by row over the sent items, only the cells from
//    kBandHalfWidth items before the previous row's first cell of fewest
//    errors to kBandHalfWidth after its last such cell are computed, at most
//    kBandMaxHalfWidth either side of their middle. While a slip is unsettled
//    (dropping and mistyping cost the same) the band widens and so follows
//    both; time and memory stay linear in the sent length. A copy that drops or
//    adds more than about kBandHalfWidth items in one place may be aligned less
//    well. The alignment may end where either text runs out; the rest of the
//    other is then missed/not reached or extra.
//
// Positions are UTF-16 units of the upper-cased texts (a..z to A..Z only, as
// the positional comparison writes them back).

#include <QList>
#include <QString>

struct AlignedComparison {
    static constexpr int kBandHalfWidth = 32;
    static constexpr int kBandMaxHalfWidth = 128;

    enum class Verdict { Right, Wrong, Missed, NotReached, Extra };

    // One step of the alignment, in order: a sent sign with its verdict, or an
    // extra typed character (sentLength 0).
    struct Step {
        Verdict verdict = Verdict::Right;
        int sentPos = -1;     // the sign's first unit in `sent`; -1 for an extra
        int sentLength = 0;   // 1, or a prosign token's length
        char16_t sign = 0;    // the sign for tallies: the character, or a prosign code (2000..)
        int typedPos = -1;    // the copy's first unit paired with the sign, or the extra;
                              // for a missed sign, where it would have stood
        int typedLength = 0;  // 0 for a missed sign without "_"
        bool operator==(const Step &other) const = default;
    };

    bool scored = false;  // false: nothing typed (or only whitespace) or nothing sent
    QString sent;         // upper-cased sent text
    QString typed;        // upper-cased copy, spacing as typed
    QList<Step> steps;
    int right = 0;
    int wrong = 0;
    int missed = 0;
    int notReached = 0;
    int extra = 0;
    int errorCount = 0;  // wrong + missed + extra
    int charCount = 0;
    int percentCorrect = 0;
    QString message;  // "%d Errors of %d Chars %d%% Correct"

    static AlignedComparison Compare(const QString &sentText, const QString &typedText);

    // The sent sign of a step as a person reads it ("R", "^K", "space"), and
    // what was typed for it.
    QString SentText(const Step &step) const;
    QString TypedText(const Step &step) const;
    // "P right", "A missed", "R wrong, typed S", "E not reached", "extra X": one line per step.
    QStringList VerdictLines() const;
    // The copy with a "_" gap mark put in for every missed sign that has none;
    // gapPositions gets the positions of every gap mark ("_" typed or put in),
    // wrongPositions and extraPositions the copy's wrong and extra characters,
    // all in the returned text.
    QString CopyWithGaps(QList<int> *gapPositions, QList<int> *wrongPositions, QList<int> *extraPositions) const;
    // The sent text's units of every wrong or missed sign.
    QList<int> SentErrorPositions() const;
};
