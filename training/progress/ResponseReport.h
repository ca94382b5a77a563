#pragma once
// What Instant Recognition's answers say: how fast each character is
// recognised, how that changes over time, and which characters are mastered.
//
// 1. Characters: per one-character item, the answers, those right, and the
//    median response time over the answers that came in time; slowest first,
//    characters without a timed answer last.
// 2. Mastered: over a character's last `window` answers (20), at least minPct
//    (90 %) right and a median of at most maxMedianMs (1000 ms). A character
//    with fewer answers than the window is not mastered yet. The two figures
//    are settings (section "PROGRESS").
// 3. The median over time: one point per run of the practice (its start), the
//    median response time over every answer of the run that came in time,
//    words and calls included; runs without one are left out.
// 4. CSV: one row per answer in time order, the time of the answer in UTC to
//    the millisecond; texts with a comma, a quote or a line end are quoted.
// 5. The table telvaro-cw --progress prints: each character's median.
//
// Pure functions of the answers, shared by the Progress view and telvaro-cw.

#include "training/progress/AnswerDigest.h"
#include "training/progress/AnswerRecord.h"

#include <QList>
#include <QString>
#include <cstdint>

class IProfileStore;
class QTextStream;

namespace responsereport {

struct MasteryRule {
    static constexpr int kDefaultPct = 90;
    static constexpr int kDefaultMedianMs = 1000;
    static constexpr int kWindow = 20;
    int minPct = kDefaultPct;
    int maxMedianMs = kDefaultMedianMs;
    int window = kWindow;
    // From the settings; values out of range (pct 1..100, ms 1..60000) give the default.
    static MasteryRule Load(const IProfileStore &store);
    // "90 % right over the last 20 answers, median 1000 ms or less"
    QString Text() const;
};
inline const QString kSection = QStringLiteral("PROGRESS");
inline const QString kMasteredPctKey = QStringLiteral("MASTERED_PCT");
inline const QString kMasteredMsKey = QStringLiteral("MASTERED_MS");

struct CharResponse {
    char16_t ch = 0;
    int answers = 0;
    int right = 0;
    int medianMs = -1;      // over every timed answer; -1: none came in time
    int recentAnswers = 0;  // the last `window` answers
    int recentRight = 0;
    int recentMedianMs = -1;
    bool mastered = false;
    double RecentPct() const { return recentAnswers ? 100.0 * recentRight / recentAnswers : 0.0; }
};

using RunMedian = AnswerDigest::RunFigures;

// From a digest with the rule's window (IProgressStore::Digest(rule.window)).
QList<CharResponse> Characters(const AnswerDigest &digest, const MasteryRule &rule = {});
// Answers in time order, as the store gives them.
QList<CharResponse> Characters(const QList<AnswerRecord> &answers, const MasteryRule &rule = {});
QList<RunMedian> MedianOverTime(const QList<AnswerRecord> &answers);

constexpr const char *kCsvHeader = "answered_at,source,lesson,item,typed,correct,response_ms";
void WriteCsv(const QList<AnswerRecord> &answers, QTextStream &out);
// A CSV field, quoted when it must be.
QString CsvField(const QString &text);

QString MediansTable(const QList<CharResponse> &characters);

}  // namespace responsereport
