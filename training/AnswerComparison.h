#pragma once
// Scoring the learner's copy against the sent text (Compare Text).
//
// 1. Spaces are removed from the typed text; an empty typed or sent text ends
//    the comparison unscored (the panes stay as they are, no message).
// 2. Both texts are upper-cased, a..z only.
// 3. Position by position: where the sent text has a space, a space is put into
//    the typed text (never an error); elsewhere a typed character that differs
//    from the sent one is an error. Sent positions past the end of the typed
//    text do not count.
// 4. Typed positions past the end of the sent text are each one error; the
//    sent text is never read there.
// 5. Score: "%d Errors of %d Chars %d%% Correct" with the aligned typed length
//    and 100 - errors * 100 / length (integer division).
//
// Positions are UTF-16 units of the aligned typed text; below the sent text's
// length they are the same positions in the sent text.

#include <QList>
#include <QString>

struct AnswerComparison {
    bool scored = false;             // false: nothing typed or nothing sent
    QString typed;                   // the aligned, upper-cased typed text
    QString sent;                    // the upper-cased sent text
    QList<int> typedErrorPositions;  // every error, ascending (marks in the lower pane)
    QList<int> sentErrorPositions;   // the errors inside the sent text (marks in the upper pane)
    int errorCount = 0;
    int charCount = 0;  // length of the aligned typed text
    int percentCorrect = 0;
    QString message;  // "%d Errors of %d Chars %d%% Correct"

    static AnswerComparison Compare(const QString &sentText, const QString &typedText);
};

namespace answercomparison {
// a..z to A..Z; nothing else changes.
QString UpperCaseAscii(const QString &text);
}  // namespace answercomparison
