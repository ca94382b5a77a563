#include "training/ui/CompareText.h"

#include "engine/IMessageBox.h"
#include "training/AnswerComparison.h"
#include "training/PracticeSession.h"

#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

void CompareText::OnActionsComparetext(PracticeSession &session, QTextEdit &upperPane, QTextEdit &lowerPane,
                                       IMessageBox &messages,
                                       const std::function<void(const QString &)> &showScore)
{
    session._bCompared = true;

    const AnswerComparison result =
        AnswerComparison::Compare(upperPane.toPlainText(), lowerPane.toPlainText());
    if (!result.scored)
        return;
    session.RecordComparison(result);

    ReplaceAllWithoutUndo(lowerPane, result.typed);
    ReplaceAllWithoutUndo(upperPane, result.sent);
    MarkPositions(upperPane, result.sentErrorPositions);
    MarkPositions(lowerPane, result.typedErrorPositions);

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
        showScore(result.message);
    messages.Show(result.message, QStringLiteral("Telvaro"), IMessageBox::Icon::Information,
                  IMessageBox::Buttons::Ok);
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
    cursor.insertText(text);
    document->setUndoRedoEnabled(undo);
}

void CompareText::MarkPositions(QTextEdit &pane, const QList<int> &positions)
{
    QTextDocument *document = pane.document();
    const int length = document->characterCount() - 1;
    QTextCharFormat mark;
    mark.setForeground(QColor(255, 255, 255));
    mark.setBackground(QColor(0, 0, 0));
    mark.setFontUnderline(true);
    const bool undo = document->isUndoRedoEnabled();
    document->setUndoRedoEnabled(false);
    for (int position : positions) {
        if (position < 0 || position >= length)
            continue;
        QTextCursor cursor(document);
        cursor.setPosition(position);
        cursor.setPosition(position + 1, QTextCursor::KeepAnchor);
        cursor.mergeCharFormat(mark);
    }
    document->setUndoRedoEnabled(undo);
}
