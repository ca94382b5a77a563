// Building a session record from a comparison, and reading its pairs back.
#include "training/progress/SessionRecord.h"

#include "training/AlignedComparison.h"
#include "training/AnswerComparison.h"

#include <QFileInfo>
#include <QMap>
#include <utility>

// Takes the index from 0 and keeps the number from 1: index 4 becomes lesson 5. Label subtracts 1
// again when it builds the name of a sending lesson through this method.
ProgressSource ProgressSource::Lesson(int lessonIndex, int charMode)
{
    ProgressSource source;
    source.kind = QString::fromLatin1(kLesson);
    source.lesson = lessonIndex + 1;
    source.charMode = charMode;
    return source;
}

ProgressSource ProgressSource::File(const char *kind, const QString &path)
{
    ProgressSource source;
    source.kind = QString::fromLatin1(kind);
    source.fileName = QFileInfo(path).fileName();
    return source;
}

ProgressSource ProgressSource::Calls()
{
    ProgressSource source;
    source.kind = QString::fromLatin1(kCalls);
    return source;
}

ProgressSource ProgressSource::Sending()
{
    return Sending(ProgressSource());
}

// Only the lesson with its mode, or else the file name, is carried over. A text with neither
// leaves the bare kind, which Key and Label treat as free keying.
ProgressSource ProgressSource::Sending(const ProgressSource &text)
{
    ProgressSource source;
    source.kind = QString::fromLatin1(kSending);
    if (text.IsLesson()) {
        source.lesson = text.lesson;
        source.charMode = text.charMode;
    } else {
        source.fileName = text.fileName;
    }
    return source;
}

// The tallies are stored under this key, so a changed format would start new counts beside the old
// ones.
QString ProgressSource::Key() const
{
    if (IsSending()) {
        if (lesson > 0)
            return QStringLiteral("%1/%2/%3/%4").arg(kind, QLatin1String(kLesson)).arg(lesson).arg(charMode);
        // All three texts go into one arg call. Chained calls would take a "%1" inside a file name
        // for a place to fill.
        if (!fileName.isEmpty())
            return QStringLiteral("%1/%2/%3").arg(kind, QLatin1String(kWords), fileName);
        return kind;
    }
    if (IsLesson())
        return QStringLiteral("%1/%2/%3").arg(kind).arg(lesson).arg(charMode);
    if (!fileName.isEmpty())
        return kind + QLatin1Char('/') + fileName;
    return kind;
}

QString ProgressSource::Label() const
{
    if (IsSending()) {
        if (lesson > 0)
            return QStringLiteral("Sending: ") + Lesson(lesson - 1, charMode).Label();
        if (!fileName.isEmpty())
            return QStringLiteral("Sending: ") + File(kWords, fileName).Label();
        return QStringLiteral("Sending: free keying");
    }
    if (IsLesson())
        return QStringLiteral("Lesson %1 (%2)")
            .arg(lesson)
            .arg(charMode == 1 ? QStringLiteral("MFJ") : QStringLiteral("KOCH"));
    if (kind == QLatin1String(kWords))
        return QStringLiteral("Words: %1").arg(fileName);
    if (kind == QLatin1String(kQso))
        return QStringLiteral("QSO: %1").arg(fileName);
    if (kind == QLatin1String(kText))
        return QStringLiteral("Text: %1").arg(fileName);
    if (kind == QLatin1String(kCalls))
        return QStringLiteral("Random callsigns");
    return fileName.isEmpty() ? kind : kind + QStringLiteral(": ") + fileName;
}

// The typed text sets the length. Sent "A B" against typed "AXBC" gives (A, A), (B, B) and (0, C):
// position 1 is dropped for its sent space, and position 3 lies past the end of the sent text.
QList<AlignedPair> SessionRecord::Pairs() const
{
    QList<AlignedPair> pairs;
    pairs.reserve(typedAligned.size());
    for (qsizetype i = 0; i < typedAligned.size(); ++i) {
        const char16_t sent = i < sentAligned.size() ? sentAligned.at(i).unicode() : char16_t(0);
        if (sent == u' ')
            continue;
        pairs.append({sent, typedAligned.at(i).unicode()});
    }
    return pairs;
}

SessionRecord SessionRecord::FromComparison(const AnswerComparison &result)
{
    SessionRecord record;
    record.sentChars = result.charCount;
    record.errors = result.errorCount;
    record.accuracyPct = result.percentCorrect;
    record.typedAligned = result.typed;
    record.sentAligned = result.sent.left(result.typed.size());
    return record;
}

SessionRecord SessionRecord::FromComparison(const AnswerComparison &result, const AlignedComparison &aligned)
{
    SessionRecord record = FromComparison(result);
    record.SetAligned(aligned);
    return record;
}

// An unscored comparison leaves the record as it was, so aligned stays false on a new record and
// the Score methods fall back to the positional figures.
void SessionRecord::SetAligned(const AlignedComparison &result)
{
    if (!result.scored)
        return;
    aligned = true;
    alignedChars = result.charCount;
    alignedErrors = result.errorCount;
    alignedPct = result.percentCorrect;
    alignedRight = result.right;
    alignedWrong = result.wrong;
    alignedMissed = result.missed;
    alignedExtra = result.extra;
    // The map gathers equal pairs and keeps them sorted by sent, then typed. Two misses of K
    // become one tally (K, 0, 2).
    QMap<std::pair<char16_t, char16_t>, int64_t> counts;
    for (const AlignedComparison::Step &step : result.steps) {
        switch (step.verdict) {
        case AlignedComparison::Verdict::Right: ++counts[{step.sign, step.sign}]; break;
        case AlignedComparison::Verdict::Wrong:
            // Upper case, so that "k" and "K" typed for the same sign share one tally. Wrong and
            // Extra steps need a typedPos inside the typed text; Missed steps do not use theirs.
            ++counts[{step.sign, result.typed.at(step.typedPos).toUpper().unicode()}];
            break;
        case AlignedComparison::Verdict::Missed: ++counts[{step.sign, char16_t(0)}]; break;
        case AlignedComparison::Verdict::Extra:
            ++counts[{char16_t(0), result.typed.at(step.typedPos).toUpper().unicode()}];
            break;
        // Signs after the end of the copy are not counted as missed, in keeping with
        // AlignedSentSigns.
        case AlignedComparison::Verdict::NotReached: break;
        }
    }
    alignedTallies.clear();
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        alignedTallies.append({it.key().first, it.key().second, it.value()});
}

// An empty given text, or a comparison that is not scored, leaves sentChars at 0, and IsScored
// then answers false for the sending session.
SessionRecord SessionRecord::FromSending(const QString &givenText, const QString &decodedText, double sentWpm)
{
    SessionRecord record;
    if (!givenText.isEmpty()) {
        const AnswerComparison result = AnswerComparison::Compare(givenText, decodedText);
        if (result.scored)
            record = FromComparison(result, AlignedComparison::Compare(givenText, decodedText));
    }
    // Set after the comparison, because FromComparison replaces the whole record. A decoded "CQ
    // DE" counts 4 characters: 5 less the one space.
    record.sentWpm = sentWpm;
    record.decodedChars = static_cast<int>(decodedText.size() - decodedText.count(QLatin1Char(' ')));
    return record;
}
