#pragma once
// Compare Text: scores the learner's copy in the lower pane against the sent
// text in the upper pane, marks the errors in both and shows the score.
//
// 1. _bCompared is set first, whatever follows; then a sent text held back
//    by Hide Sent Text is shown, so there is something to compare.
// 2. AnswerComparison aligns and scores the two texts; nothing typed or
//    nothing sent ends the command quietly, the panes untouched.
// 3. Both panes are rewritten with the aligned, upper-cased texts (this
//    cannot be undone in the panes); every error position turns white on
//    black and is underlined in both, so it is seen without telling colours
//    apart, with every other attribute kept. The score goes to the practice
//    session, which keeps it as the run's progress record.
// 3a. With Aligned Scoring on, AlignedComparison marks and scores instead: the
//    copy keeps its own spacing, upper-cased, with a "_" gap mark put in for
//    each missed character; wrong characters and gap marks turn white on black
//    in the copy, extra ones are struck through; in the sent text the wrong and
//    missed characters turn white on black; the message gives the aligned
//    figures. Both scores go to the practice session either way.
// 4. The upper pane's selection is dropped, the lower pane's caret goes to
//    the end, and "%d Errors of %d Chars %d%% Correct" is shown (caption
//    "Telvaro", information icon). showScore, when given, gets the same line
//    just before, for a place that stays readable after the box is closed.
// 5. A positional score whose aligned figure differs from it by kHintPoints
//    or more gives showHint, when given, the aligned figure and where Aligned
//    Scoring is turned on (HintText); every other scored comparison gives it
//    an empty text, so that no hint outlives the score it was about. The
//    score box itself stays as it is.

#include <QList>
#include <QString>
#include <functional>

class IMessageBox;
class PracticeSession;
class QTextCharFormat;
class QTextEdit;

class CompareText {
public:
    static constexpr int kHintPoints = 10;

    static void OnActionsComparetext(PracticeSession &session, QTextEdit &upperPane, QTextEdit &lowerPane,
                                     IMessageBox &messages, const std::function<void(const QString &)> &showScore = {},
                                     const std::function<void(const QString &)> &showHint = {});
    // "By alignment: 96% Correct. Aligned Scoring: Training category, Scoring panel."
    static QString HintText(int alignedPct);

    // Replaces a pane's whole text through its selection, leaving no undo record.
    static void ReplaceAllWithoutUndo(QTextEdit &pane, const QString &text);
    // White text on black, underlined, at each position (UTF-16 units) of the pane's text.
    static void MarkPositions(QTextEdit &pane, const QList<int> &positions);
    // Struck through at each position, every other attribute kept.
    static void StrikePositions(QTextEdit &pane, const QList<int> &positions);

private:
    static void MergeAt(QTextEdit &pane, const QList<int> &positions, const QTextCharFormat &format);
};
