#pragma once
// What the recorded sessions say, as plain figures and texts.
//
// 1. Sources: per lesson or file, the number of sessions and the last and
//    best accuracy: by alignment for every session scored so (all since
//    aligned scoring exists), with the positional figures beside them.
// 2. Characters: per sent character, the share copied right, worst first,
//    with the character it was most often mistaken for.
// 3. Confusions: "sent X, typed Y" pairs, the most frequent first. A missed
//    character (typed nothing) counts against its accuracy but is no
//    confusion, neither here nor as a character's commonest one.
// 4. The rule for moving on: the last three sessions of a lesson that count,
//    each at 90 % or more by alignment (wrong, missed and extra characters all
//    errors), make the learner ready for the next lesson. A session counts
//    when it was scored by alignment, ran at least 2 minutes and sent at least
//    50 characters up to the copy's end; positionally scored and shorter
//    sessions are passed over.
// 5. CSV: one row per session in time order; sending practice adds the speed
//    keyed and the characters decoded, and leaves the score empty when it had
//    no text to send. The columns up to decoded_chars keep their meaning (the
//    positional score); the aligned score follows in columns of its own,
//    empty for a session recorded before aligned scoring.
//
// Everything here is a pure function of the sessions and the tallies, shared
// by the Progress view and telvaro-cw. The snapshot also carries the figures
// of Instant Recognition's answers (ResponseReport).

#include "training/progress/ResponseReport.h"
#include "training/progress/SessionRecord.h"
#include "training/progress/WeakCharacterWeights.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <map>
#include <optional>

class IProgressStore;
class QTextStream;

namespace progressreport {

struct SourceSummary {
    ProgressSource source;
    int sessions = 0;
    int scoredSessions = 0;  // sessions with a score (sending without a given text has none)
    int lastPct = 0;         // of the scored sessions, by alignment where scored so (ScorePct)
    int bestPct = 0;
    int lastPositionalPct = 0;  // the same, position by position
    int bestPositionalPct = 0;
};

struct CharAccuracy {
    char16_t ch = 0;
    int64_t copied = 0;           // times sent within the typed text
    int64_t right = 0;            // times typed as sent
    char16_t commonestTyped = 0;  // the commonest wrong copy; 0 when none
    int64_t commonestCount = 0;
    double Pct() const { return copied ? 100.0 * double(right) / double(copied) : 0.0; }
};

struct Confusion {
    char16_t sent = 0;
    char16_t typed = 0;
    int64_t count = 0;
};

constexpr int kReadyPct = 90;
constexpr int kReadySessions = 3;
constexpr int kReadyMinSeconds = 120;
constexpr int kReadyMinSentSigns = 50;
constexpr int kLastRegularLesson = 39;

// Per source, lessons first in lesson order, then the other sources by label.
QList<SourceSummary> Sources(const QList<SessionRecord> &sessions);
// Sessions of one source (its Key()), in time order.
QList<SessionRecord> SessionsOf(const QList<SessionRecord> &sessions, const QString &sourceKey);
// Worst first; characters that were never copied are left out, and so are
// spaces, line ends and positions past the sent text.
QList<CharAccuracy> Characters(const QList<CharTally> &tallies);
// Per sent character, how often it was copied and how often wrong (the
// histories Favour Weak Characters weighs by).
std::map<int32_t, CharHistory> CharHistories(const QList<CharTally> &tallies);
// The most frequent first, at most `limit`.
QList<Confusion> Confusions(const QList<CharTally> &tallies, int limit = 10);
// Whether a session takes part in the rule for moving on.
bool CountsForAdvancement(const SessionRecord &session);
// The next lesson's number when the last three counting sessions of regular
// lesson `lesson` (1-based) in that character mode each reached 90 % or more by alignment.
std::optional<int> ReadyForLesson(const QList<SessionRecord> &sessions, int lesson, int charMode);
// "Ready for Lesson N+1", or what is still missing.
QString AdvancementText(const QList<SessionRecord> &sessions, int lesson, int charMode);

// Everything the Progress view shows, read in one go (on the store's thread).
struct Snapshot {
    bool available = false;  // false: problem says why
    QString problem;
    QList<SessionRecord> sessions;
    QList<SourceSummary> sources;
    QMap<QString, QList<CharTally>> talliesBySource;  // by ProgressSource::Key()
    // Instant Recognition's answers, as figures (ResponseReport).
    responsereport::MasteryRule masteryRule;
    QList<responsereport::CharResponse> responses;
    QList<responsereport::RunMedian> medianLine;
};
Snapshot LoadSnapshot(IProgressStore &store, const responsereport::MasteryRule &rule = {});

// A character as a person reads it: "K", "space", "nothing", "^AR" (a prosign code).
QString CharName(char16_t ch);
// How often, as the confusion texts give it: "1 time", "3 times".
QString TimesText(int count);

// The CSV of every session, header first.
constexpr const char *kCsvHeader =
    "started_at,source,lesson,char_mode,speed_wpm,eff_wpm,tone_hz,seconds,sent_chars,errors,accuracy_pct,"
    "sent_wpm,decoded_chars,aligned_chars,aligned_errors,aligned_pct";
void WriteCsv(const QList<SessionRecord> &sessions, QTextStream &out);
QString IsoUtc(int64_t secondsSinceEpoch);

// The two tables telvaro-cw --progress prints.
QString SourcesTable(const QList<SourceSummary> &sources);
QString CharactersTable(const QList<CharAccuracy> &characters);

}  // namespace progressreport
