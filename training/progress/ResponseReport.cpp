// The figures come from an AnswerDigest: a few rows per character and per
// run, however many answers there are.
#include "training/progress/ResponseReport.h"

#include "training/IProfileStore.h"
#include "training/progress/ProgressReport.h"
#include "training/progress/WeakCharacterWeights.h"

#include <QDateTime>
#include <QHash>
#include <QTextStream>
#include <algorithm>
#include <vector>

namespace responsereport {

// Each setting is checked on its own: a percentage of 0 or 101 becomes 90 while a valid time
// beside it is kept. The window is not read from the settings and stays at 20.
MasteryRule MasteryRule::Load(const IProfileStore &store)
{
    MasteryRule rule;
    const int pct = store.GetProfileInt(kSection, kMasteredPctKey, kDefaultPct);
    const int ms = store.GetProfileInt(kSection, kMasteredMsKey, kDefaultMedianMs);
    rule.minPct = pct >= 1 && pct <= 100 ? pct : kDefaultPct;
    rule.maxMedianMs = ms >= 1 && ms <= 60000 ? ms : kDefaultMedianMs;
    return rule;
}

QString MasteryRule::Text() const
{
    return QStringLiteral("%1 % right over the last %2 answers, median %3 ms or less")
        .arg(minPct)
        .arg(window)
        .arg(maxMedianMs);
}

// Joins two parts of the digest: the totals over all answers come from digest.chars, the recent
// figures are counted here from digest.recent. The digest must have been made with rule.window;
// with a shorter one no character could reach the number of answers that mastery asks for.
QList<CharResponse> Characters(const AnswerDigest &digest, const MasteryRule &rule)
{
    QHash<char16_t, CharResponse> byChar;
    for (const AnswerDigest::CharFigures &f : digest.chars) {
        CharResponse &c = byChar[f.ch];
        c.ch = f.ch;
        c.answers = f.answers;
        c.right = f.right;
        c.medianMs = f.medianMs;
    }
    QHash<char16_t, std::vector<int>> recentTimes;
    for (const AnswerRecord &a : digest.recent) {
        // Words and calls have no row of their own, and the lookup must not add a character that
        // the totals do not know.
        if (a.item.size() != 1 || !byChar.contains(a.item.at(0).unicode()))
            continue;
        CharResponse &c = byChar[a.item.at(0).unicode()];
        ++c.recentAnswers;
        if (a.correct)
            ++c.recentRight;
        // An answer that ran out of time counts among the recent answers but has no time to add to
        // the median.
        if (a.responseMs >= 0)
            recentTimes[c.ch].push_back(a.responseMs);
    }
    QList<CharResponse> list;
    list.reserve(byChar.size());
    for (auto it = byChar.begin(); it != byChar.end(); ++it) {
        CharResponse c = it.value();
        // With the default rule 18 right of 20 passes, as 1800 >= 90 * 20, and 17 fails with 1700.
        // The test for a median of 0 or more keeps out a character without a recent timed answer.
        c.recentMedianMs = weakcharacters::MedianMs(recentTimes.value(c.ch));
        // right * 100 >= pct * answers: compared without rounding
        c.mastered = c.recentAnswers >= rule.window && c.recentRight * 100 >= rule.minPct * c.recentAnswers &&
                     c.recentMedianMs >= 0 && c.recentMedianMs <= rule.maxMedianMs;
        list.append(c);
    }
    // The hash gives the rows in no fixed order, so equal medians are settled by character code to
    // keep the list the same from call to call.
    std::sort(list.begin(), list.end(), [](const CharResponse &a, const CharResponse &b) {
        if ((a.medianMs < 0) != (b.medianMs < 0))
            return b.medianMs < 0;
        if (a.medianMs != b.medianMs)
            return a.medianMs > b.medianMs;
        return a.ch < b.ch;
    });
    return list;
}

QList<CharResponse> Characters(const QList<AnswerRecord> &answers, const MasteryRule &rule)
{
    return Characters(DigestAnswers(answers, rule.window), rule);
}

// Only the runs are used, so the smallest window is enough.
QList<RunMedian> MedianOverTime(const QList<AnswerRecord> &answers)
{
    return DigestAnswers(answers, 1).runs;
}

// A field such as a,"b comes out as "a,""b"; text without a special character is returned
// unchanged.
QString CsvField(const QString &text)
{
    if (!text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('"')) && !text.contains(QLatin1Char('\n')) &&
        !text.contains(QLatin1Char('\r')))
        return text;
    // The inner quotes are doubled before the outer pair is added, or the outer pair would be
    // doubled too.
    QString quoted = text;
    quoted.replace(QLatin1String("\""), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

// The fields must stay in the order of kCsvHeader. An answer without a lesson, or without a time,
// leaves its field empty but keeps the comma, so each row has seven fields.
void WriteCsv(const QList<AnswerRecord> &answers, QTextStream &out)
{
    out << kCsvHeader << '\n';
    for (const AnswerRecord &a : answers) {
        out << QDateTime::fromMSecsSinceEpoch(a.answeredAtMs, Qt::UTC).toString(Qt::ISODateWithMs) << ','
            << CsvField(a.source) << ',';
        if (a.lesson > 0)
            out << a.lesson;
        out << ',' << CsvField(a.item) << ',' << CsvField(a.typed) << ',' << (a.correct ? '1' : '0') << ',';
        if (a.responseMs >= 0)
            out << a.responseMs;
        out << '\n';
    }
}

QString MediansTable(const QList<CharResponse> &characters)
{
    QString text;
    QTextStream out(&text);
    // Pads but never cuts: a text longer than its column pushes the rest of the row to the right.
    const auto padded = [](const QString &s, int width) { return s.leftJustified(width, QLatin1Char(' ')); };
    out << padded(QStringLiteral("Char"), 6) << padded(QStringLiteral("Median ms"), 11)
        << padded(QStringLiteral("Answers"), 9) << padded(QStringLiteral("Right %"), 9) << QStringLiteral("Mastered")
        << '\n';
    for (const CharResponse &c : characters) {
        out << padded(progressreport::CharName(c.ch), 6)
            << padded(c.medianMs >= 0 ? QString::number(c.medianMs) : QStringLiteral("-"), 11)
            << padded(QString::number(c.answers), 9)
            << padded(QString::number(c.answers ? 100.0 * c.right / c.answers : 0.0, 'f', 1), 9)
            << (c.mastered ? QStringLiteral("yes") : QStringLiteral("no")) << '\n';
    }
    return text;
}

}  // namespace responsereport
