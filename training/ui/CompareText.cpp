/*
 * Scores the copy against the sent text, then rewrites and marks both panes to show the result.
 * Both kinds of comparison are made from the panes' text before anything is rewritten, and the
 * scoring mode picks which one is displayed. The new text has to go in before the marks, since the
 * error positions count characters of the rewritten text. The rewriting and marking helpers switch
 * undo off while they work and then put the pane's own setting back.
 */
#include "training/ui/CompareText.h"

#include "engine/IMessageBox.h"
#include "training/AlignedComparison.h"
#include "training/AnswerComparison.h"
#include "training/PracticeSession.h"

#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <algorithm>
#include <cstdlib>

void CompareText::OnActionsComparetext(PracticeSession &session, QTextEdit &upperPane, QTextEdit &lowerPane,
                                       IMessageBox &messages, const std::function<void(const QString &)> &showScore,
                                       const std::function<void(const QString &)> &showHint)
{
    session._bCompared = true;
    session.RevealSentText();  // a run behind Hide Sent Text shows what it has sent

    const QString sentText = upperPane.toPlainText();
    const QString typedText = lowerPane.toPlainText();
    const AnswerComparison result = AnswerComparison::Compare(sentText, typedText);
    const AlignedComparison aligned = AlignedComparison::Compare(sentText, typedText);
    const bool byAlignment = session._bAlignedScoring;
    // The mode in use decides by its own flag whether there is a score. Returning here leaves the
    // panes, the score line and any earlier hint as they are, though the session already counts as
    // compared.
    if (!(byAlignment ? aligned.scored : result.scored))
        return;
    session.RecordComparison(result, aligned);

    QString message = result.message;
    if (byAlignment) {
        QList<int> gaps, wrong, extra;
        ReplaceAllWithoutUndo(lowerPane, aligned.CopyWithGaps(&gaps, &wrong, &extra));
        ReplaceAllWithoutUndo(upperPane, aligned.sent);
        MarkPositions(upperPane, aligned.SentErrorPositions());
        // Gap marks and wrong characters look alike in the copy, so they are marked as one list;
        // extra characters are struck through separately.
        QList<int> marked = gaps + wrong;
        std::sort(marked.begin(), marked.end());
        MarkPositions(lowerPane, marked);
        StrikePositions(lowerPane, extra);
        message = aligned.message;
    } else {
        ReplaceAllWithoutUndo(lowerPane, result.typed);
        ReplaceAllWithoutUndo(upperPane, result.sent);
        MarkPositions(upperPane, result.sentErrorPositions);
        MarkPositions(lowerPane, result.typedErrorPositions);
    }

    // The selection has to go before the format is reset below: with text selected,
    // setCurrentCharFormat applies to that text and would wipe its error marks.
    QTextCursor upperCursor = upperPane.textCursor();
    upperCursor.clearSelection();
    upperPane.setTextCursor(upperCursor);
    QTextCursor lowerCursor(lowerPane.document());
    lowerCursor.movePosition(QTextCursor::End);
    lowerPane.setTextCursor(lowerCursor);
    // Text typed or set from now on starts unmarked, also after a mark at the end.
    upperPane.setCurrentCharFormat(QTextCharFormat());
    lowerPane.setCurrentCharFormat(QTextCharFormat());

    if (showScore)
        showScore(message);
    if (showHint) {
        // A positional 52% against an aligned 96% differs by 44 points and gives the hint; 90%
        // against 96% differs by 6 and clears it.
        const bool apart =
            !byAlignment && aligned.scored && std::abs(aligned.percentCorrect - result.percentCorrect) >= kHintPoints;
        showHint(apart ? HintText(aligned.percentCorrect) : QString());
    }
    // Comes last, so the marked panes and the score line are already up to date when the box is
    // asked for.
    messages.Show(message, QStringLiteral("Telvaro"), IMessageBox::Icon::Information, IMessageBox::Buttons::Ok);
}

QString CompareText::HintText(int alignedPct)
{
    return QStringLiteral("By alignment: %1% Correct. Aligned Scoring: Training category, Scoring panel.")
        .arg(alignedPct);
}

void CompareText::ReplaceAllWithoutUndo(QTextEdit &pane, const QString &text)
{
    QTextDocument *document = pane.document();
    // Turning undo off drops the pane's undo history, so the rewrite cannot be
    // undone into the text as it stood before the comparison.
    const bool undo = document->isUndoRedoEnabled();
    document->setUndoRedoEnabled(false);
    QTextCursor cursor(document);
    cursor.select(QTextCursor::Document);
    // Inserting over a selection replaces it, so this one call removes the old text and puts in
    // the new.
    cursor.insertText(text);
    document->setUndoRedoEnabled(undo);
}

void CompareText::MarkPositions(QTextEdit &pane, const QList<int> &positions)
{
    QTextCharFormat mark;
    mark.setForeground(QColor(255, 255, 255));
    mark.setBackground(QColor(0, 0, 0));
    mark.setFontUnderline(true);
    MergeAt(pane, positions, mark);
}

void CompareText::StrikePositions(QTextEdit &pane, const QList<int> &positions)
{
    QTextCharFormat strike;
    strike.setFontStrikeOut(true);
    MergeAt(pane, positions, strike);
}

void CompareText::MergeAt(QTextEdit &pane, const QList<int> &positions, const QTextCharFormat &mark)
{
    QTextDocument *document = pane.document();
    // characterCount includes the final paragraph separator. "PARIS" counts 6, so positions 0 to 4
    // can be marked and 5 is skipped.
    const int length = document->characterCount() - 1;
    const bool undo = document->isUndoRedoEnabled();
    document->setUndoRedoEnabled(false);
    for (int position : positions) {
        if (position < 0 || position >= length)
            continue;
        // A separate cursor does the selecting, which leaves the pane's own caret and selection
        // alone.
        QTextCursor cursor(document);
        cursor.setPosition(position);
        cursor.setPosition(position + 1, QTextCursor::KeepAnchor);
        cursor.mergeCharFormat(mark);
    }
    document->setUndoRedoEnabled(undo);
}
