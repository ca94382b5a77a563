// Each figure is one pass over the answers; medians are taken with
// nth_element, so a hundred thousand answers cost a few milliseconds.
#include "training/progress/ResponseReport.h"

#include "training/IProfileStore.h"
#include "training/progress/ProgressReport.h"
#include "training/progress/WeakCharacterWeights.h"

#include <QDateTime>
#include <QHash>
#include <QMap>
#include <QTextStream>
#include <algorithm>
#include <deque>
#include <map>
#include <vector>

namespace responsereport {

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

QList<CharResponse> Characters(const QList<AnswerRecord> &answers, const MasteryRule &rule)
{
    struct Gathered {
        int answers = 0;
        int right = 0;
        std::vector<int> times;
        std::deque<const AnswerRecord *> last;
    };
    QMap<char16_t, Gathered> byChar;
    const std::size_t window = std::size_t(std::max(rule.window, 1));
    for (const AnswerRecord &a : answers) {
        if (a.item.size() != 1)
            continue;  // words, calls and characters beyond the basic plane
        Gathered &g = byChar[a.item.at(0).unicode()];
        ++g.answers;
        if (a.correct)
            ++g.right;
        if (a.responseMs >= 0)
            g.times.push_back(a.responseMs);
        g.last.push_back(&a);
        if (g.last.size() > window)
            g.last.pop_front();
    }
    QList<CharResponse> list;
    list.reserve(byChar.size());
    for (auto it = byChar.begin(); it != byChar.end(); ++it) {
        Gathered &g = it.value();
        CharResponse c;
        c.ch = it.key();
        c.answers = g.answers;
        c.right = g.right;
        c.medianMs = weakcharacters::MedianMs(std::move(g.times));
        std::vector<int> recentTimes;
        for (const AnswerRecord *a : g.last) {
            ++c.recentAnswers;
            if (a->correct)
                ++c.recentRight;
            if (a->responseMs >= 0)
                recentTimes.push_back(a->responseMs);
        }
        c.recentMedianMs = weakcharacters::MedianMs(std::move(recentTimes));
        // right * 100 >= pct * answers: compared without rounding
        c.mastered = c.recentAnswers >= rule.window && c.recentRight * 100 >= rule.minPct * c.recentAnswers &&
                     c.recentMedianMs >= 0 && c.recentMedianMs <= rule.maxMedianMs;
        list.append(c);
    }
    std::stable_sort(list.begin(), list.end(), [](const CharResponse &a, const CharResponse &b) {
        if ((a.medianMs < 0) != (b.medianMs < 0))
            return b.medianMs < 0;
        return a.medianMs > b.medianMs;
    });
    return list;
}

QList<RunMedian> MedianOverTime(const QList<AnswerRecord> &answers)
{
    // Runs by their start; answers of one run may interleave with none other,
    // but a map keeps them apart all the same.
    std::map<int64_t, std::vector<int>> byRun;
    for (const AnswerRecord &a : answers)
        if (a.responseMs >= 0)
            byRun[a.runStartedAtMs].push_back(a.responseMs);
    QList<RunMedian> line;
    line.reserve(qsizetype(byRun.size()));
    for (auto &[start, times] : byRun) {
        const int count = int(times.size());
        line.append({start, count, weakcharacters::MedianMs(std::move(times))});
    }
    return line;
}

QString CsvField(const QString &text)
{
    if (!text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('"')) && !text.contains(QLatin1Char('\n')) &&
        !text.contains(QLatin1Char('\r')))
        return text;
    QString quoted = text;
    quoted.replace(QLatin1String("\""), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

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
