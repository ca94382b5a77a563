// The comparison as a pure function of the two pane texts.
//
// 1. Strip spaces from the typed text, check for empty inputs, upper-case.
// 2. Build the aligned text in one pass: at position i (the aligned length so
//    far) a sent space is copied in; otherwise the next stripped typed unit
//    is taken and compared with sent[i] when i is inside the sent text, and
//    counted as an error when it is not.
// 3. Fill in the score and the message.

#include "training/AnswerComparison.h"

namespace answercomparison {
QString UpperCaseAscii(const QString &text)
{
    QString out = text;
    for (QChar &c : out) {
        const char16_t u = c.unicode();
        if (u >= u'a' && u <= u'z')
            c = QChar(static_cast<char16_t>(u - 32));
    }
    return out;
}
}  // namespace answercomparison

AnswerComparison AnswerComparison::Compare(const QString &sentText, const QString &typedText)
{
    AnswerComparison result;
    if (typedText.isEmpty())
        return result;
    QString stripped = typedText;
    stripped.remove(QLatin1Char(' '));
    if (stripped.isEmpty() || sentText.isEmpty())
        return result;

    stripped = answercomparison::UpperCaseAscii(stripped);
    result.sent = answercomparison::UpperCaseAscii(sentText);
    const QString &sent = result.sent;
    const qsizetype sentLength = sent.size();

    QString &typed = result.typed;
    typed.reserve(stripped.size() + 16);
    qsizetype next = 0;
    while (next < stripped.size()) {
        const qsizetype i = typed.size();
        if (i < sentLength && sent[i] == QLatin1Char(' ')) {
            typed.append(QLatin1Char(' '));
            continue;
        }
        const QChar c = stripped[next++];
        typed.append(c);
        if (i >= sentLength) {
            result.typedErrorPositions.append(static_cast<int>(i));
        } else if (c != sent[i]) {
            result.typedErrorPositions.append(static_cast<int>(i));
            result.sentErrorPositions.append(static_cast<int>(i));
        }
    }

    result.scored = true;
    result.errorCount = static_cast<int>(result.typedErrorPositions.size());
    result.charCount = static_cast<int>(typed.size());
    const long long lost = static_cast<long long>(result.errorCount) * 100 / result.charCount;
    result.percentCorrect = static_cast<int>(100 - lost);
    result.message = QString::asprintf("%d Errors of %d Chars %d%% Correct", result.errorCount, result.charCount,
                                       result.percentCorrect);
    return result;
}
