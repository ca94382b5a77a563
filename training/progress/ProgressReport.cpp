// The figures are counted in one pass over the sessions or the tallies; the
// orders are stable so that equal figures always come out the same way.
#include "training/progress/ProgressReport.h"

#include "training/progress/IProgressStore.h"

#include <QDateTime>
#include <QHash>
#include <QMap>
#include <QTextStream>
#include <algorithm>

namespace progressreport {
namespace {
// A sent 0 is a position past the sent text: what was typed there belongs to no character and must
// not lower one's accuracy.
bool Counted(char16_t sent)
{
    return sent != 0 && sent != u' ' && sent != u'\r' && sent != u'\n' && sent != u'\t';
}

// Text longer than the width is not cut; it pushes the rest of its row to the right.
QString Padded(const QString &text, int width)
{
    return text.leftJustified(width, QLatin1Char(' '));
}
}  // namespace

// Relies on the sessions coming in time order: each scored session overwrites the last figures, so
// the newest one's remain.
QList<SourceSummary> Sources(const QList<SessionRecord> &sessions)
{
    QMap<QString, SourceSummary> byKey;
    for (const SessionRecord &s : sessions) {
        SourceSummary &summary = byKey[s.source.Key()];
        if (summary.sessions == 0)
            summary.source = s.source;
        ++summary.sessions;
        // A session without a score counts in the number of sessions but leaves the last and best
        // figures alone.
        if (!s.IsScored())
            continue;
        // The first scored session sets the best figures, so the maximum is taken over real
        // results and not over the initial 0.
        if (summary.scoredSessions == 0) {
            summary.bestPct = s.ScorePct();
            summary.bestPositionalPct = s.accuracyPct;
        }
        ++summary.scoredSessions;
        summary.lastPct = s.ScorePct();
        summary.bestPct = std::max(summary.bestPct, s.ScorePct());
        summary.lastPositionalPct = s.accuracyPct;
        summary.bestPositionalPct = std::max(summary.bestPositionalPct, s.accuracyPct);
    }
    QList<SourceSummary> list = byKey.values();
    // The list arrives in key order from the map, and the stable sort keeps that order for sources
    // with equal labels.
    std::stable_sort(list.begin(), list.end(), [](const SourceSummary &a, const SourceSummary &b) {
        if (a.source.IsLesson() != b.source.IsLesson())
            return a.source.IsLesson();
        // The character mode weighs more than the lesson: lesson 12 of mode 0 comes before lesson
        // 2 of mode 1.
        if (a.source.IsLesson())
            return std::pair(a.source.charMode, a.source.lesson) < std::pair(b.source.charMode, b.source.lesson);
        return a.source.Label() < b.source.Label();
    });
    return list;
}

QList<SessionRecord> SessionsOf(const QList<SessionRecord> &sessions, const QString &sourceKey)
{
    QList<SessionRecord> of;
    for (const SessionRecord &s : sessions)
        if (s.source.Key() == sourceKey)
            of.append(s);
    return of;
}

// The commonest confusion is picked by comparing single tallies, so it counts on each sent/typed
// pair coming in one tally; the copied and right figures are summed and do not need that.
QList<CharAccuracy> Characters(const QList<CharTally> &tallies)
{
    QMap<char16_t, CharAccuracy> byChar;
    for (const CharTally &t : tallies) {
        if (!Counted(t.sent) || t.count <= 0)
            continue;
        CharAccuracy &a = byChar[t.sent];
        a.ch = t.sent;
        a.copied += t.count;
        // A miss (typed 0) has already been added to copied and goes no further. Equal counts go
        // to the lower typed code, whatever the order of the tallies: K sent 10 times, 8 right,
        // once typed R and once C gives 8 of 10 with C as the commonest.
        if (t.typed == t.sent) {
            a.right += t.count;
        } else if (t.typed != 0 &&
                   (t.count > a.commonestCount || (t.count == a.commonestCount && t.typed < a.commonestTyped))) {
            a.commonestTyped = t.typed;
            a.commonestCount = t.count;
        }
    }
    QList<CharAccuracy> list = byChar.values();
    // Cross-multiplying orders 17 of 20 before 9 of 10, since 17 * 10 = 170 is less than 9 * 20 =
    // 180. Equal shares stay in character order, as the map gave them.
    std::stable_sort(list.begin(), list.end(), [](const CharAccuracy &a, const CharAccuracy &b) {
        // right/copied compared without rounding: a.right * b.copied < b.right * a.copied
        const auto lhs = static_cast<long double>(a.right) * b.copied;
        // The products are taken in long double because two large int64_t counts could overflow
        // when multiplied.
        const auto rhs = static_cast<long double>(b.right) * a.copied;
        return lhs < rhs;
    });
    return list;
}

std::map<int32_t, CharHistory> CharHistories(const QList<CharTally> &tallies)
{
    std::map<int32_t, CharHistory> histories;
    for (const CharTally &t : tallies) {
        if (!Counted(t.sent) || t.count <= 0)
            continue;
        CharHistory &h = histories[t.sent];
        h.copied += t.count;
        // A miss counts as wrong here, unlike in Confusions, which leaves it out.
        if (t.typed != t.sent)
            h.wrong += t.count;
    }
    return histories;
}

QList<Confusion> Confusions(const QList<CharTally> &tallies, int limit)
{
    QMap<std::pair<char16_t, char16_t>, int64_t> counts;
    for (const CharTally &t : tallies)
        if (Counted(t.sent) && t.typed != t.sent && t.typed != 0 && t.count > 0)
            counts[{t.sent, t.typed}] += t.count;
    QList<Confusion> list;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        list.append({it.key().first, it.key().second, it.value()});
    // Pairs with equal counts keep the map's order, by sent and then typed character, so the cut
    // at the limit picks the same ones each time.
    std::stable_sort(list.begin(), list.end(),
                     [](const Confusion &a, const Confusion &b) { return a.count > b.count; });
    if (list.size() > limit)
        list.resize(limit);
    return list;
}

// Both limits are inclusive: an aligned session of exactly 120 seconds and 50 signs counts.
bool CountsForAdvancement(const SessionRecord &session)
{
    return session.aligned && session.seconds >= kReadyMinSeconds && session.AlignedSentSigns() >= kReadyMinSentSigns;
}

std::optional<int> ReadyForLesson(const QList<SessionRecord> &sessions, int lesson, int charMode)
{
    // The last regular lesson has no next one, so lesson 38 is the highest that can lead on, to
    // 39.
    if (lesson < 1 || lesson >= kLastRegularLesson)
        return std::nullopt;
    // The source is made from the 0-based lesson index, while this function takes the number as
    // shown.
    const QString key = ProgressSource::Lesson(lesson - 1, charMode).Key();
    int seen = 0;
    // Runs from the newest session back, which needs the list in time order, and stops once three
    // have counted. Newest first, 95, 92, 90, 70 is ready because the 70 is never reached; 95, 88
    // ends at the 88.
    for (auto it = sessions.crbegin(); it != sessions.crend() && seen < kReadySessions; ++it) {
        // Sessions of other sources and those that do not count are passed over without breaking
        // the row of good ones.
        if (it->source.Key() != key || !CountsForAdvancement(*it))
            continue;
        if (it->alignedPct < kReadyPct)
            return std::nullopt;
        ++seen;
    }
    if (seen < kReadySessions)
        return std::nullopt;
    return lesson + 1;
}

QString AdvancementText(const QList<SessionRecord> &sessions, int lesson, int charMode)
{
    // Asked first, so past this point the lesson is either out of range or short of the rule.
    if (const std::optional<int> next = ReadyForLesson(sessions, lesson, charMode))
        return QStringLiteral("Ready for Lesson %1").arg(*next);
    if (lesson < 1 || lesson >= kLastRegularLesson)
        return QStringLiteral("No next lesson after this one");
    // The arg calls fill the lowest placeholder left, so their order must follow the numbers in
    // the text. The minutes are a whole-number division, 120 / 60 = 2; a limit that is no multiple
    // of 60 would be shown rounded down.
    return QStringLiteral("Not yet ready for Lesson %1: the last %2 sessions of Lesson %3 of %4 minutes and %5 "
                          "characters or more need %6 % or more")
        .arg(lesson + 1)
        .arg(kReadySessions)
        .arg(lesson)
        .arg(kReadyMinSeconds / 60)
        .arg(kReadyMinSentSigns)
        .arg(kReadyPct);
}

Snapshot LoadSnapshot(IProgressStore &store, const responsereport::MasteryRule &rule)
{
    Snapshot snapshot;
    const IProgressStore::State state = store.CurrentState();
    // Taken before the state is judged, so a store that can be read but not written still passes
    // on its sentence.
    snapshot.problem = store.Problem();
    snapshot.available = IProgressStore::CanRead(state);
    if (!snapshot.available)
        return snapshot;
    snapshot.sessions = store.Sessions();
    // LastReadWhole speaks of the latest read only, so it is asked after each one, before the next
    // can replace the answer.
    bool whole = store.LastReadWhole();
    snapshot.sources = Sources(snapshot.sessions);
    for (const SourceSummary &s : std::as_const(snapshot.sources)) {
        snapshot.talliesBySource.insert(s.source.Key(), store.AlignedTallies(s.source.Key()));
        // Once false it stays false: a later complete read cannot hide an earlier one that stopped
        // short.
        whole = whole && store.LastReadWhole();
    }
    // The answers are not read when the history is already known to be incomplete, as the snapshot
    // is dropped anyway.
    if (whole) {
        const AnswerDigest digest = store.Digest(rule.window);
        whole = store.LastReadWhole();
        snapshot.masteryRule = rule;
        snapshot.responses = responsereport::Characters(digest, rule);
        snapshot.medianLine = digest.runs;
    }
    if (!whole) {
        // Part of a history would read as if the rest had never been practised.
        Snapshot partial;
        // Asked again because the sentence taken at the top is older than the reads. available
        // stays false in the new snapshot, so the view shows the problem in place of figures.
        partial.problem = store.Problem();
        return partial;
    }
    return snapshot;
}

QString TimesText(int count)
{
    return count == 1 ? QStringLiteral("1 time") : QStringLiteral("%1 times").arg(count);
}

// Counted keeps blanks and 0 out as sent characters, but a learner can type a space or a line end
// for a character, so the confusion texts need names for them.
QString CharName(char16_t ch)
{
    switch (ch) {
    case 0: return QStringLiteral("nothing");
    case u' ': return QStringLiteral("space");
    case u'\r':
    case u'\n': return QStringLiteral("line end");
    case u'\t': return QStringLiteral("tab");
    // These numbers must be caught before the default, which would print the Unicode character
    // that has the same number.
    case 2000: return QStringLiteral("^AR");
    case 2001: return QStringLiteral("^AA");
    case 2002: return QStringLiteral("^BK");
    case 2003: return QStringLiteral("^CL");
    case 2004: return QStringLiteral("^K");
    case 2005: return QStringLiteral("^KN");
    case 2006: return QStringLiteral("^SK");
    case 2007: return QStringLiteral("^SN");
    default: return QString(QChar(ch));
    }
}

// The text ends in Z for UTC; 0 gives 1970-01-01T00:00:00Z.
QString IsoUtc(int64_t secondsSinceEpoch)
{
    return QDateTime::fromSecsSinceEpoch(secondsSinceEpoch, Qt::UTC).toString(Qt::ISODate);
}

// Each row has the header's 16 columns and so 15 commas. Both branches of every if write the same
// number of commas; a change to one must be matched in the other and in kCsvHeader, or the later
// columns shift.
void WriteCsv(const QList<SessionRecord> &sessions, QTextStream &out)
{
    out << kCsvHeader << '\n';
    for (const SessionRecord &s : sessions) {
        out << IsoUtc(s.startedAtSec) << ',' << s.source.kind << ',';
        // Sending practice can belong to a lesson too; with lesson 0 both the lesson and the mode
        // stay empty.
        if (s.source.lesson > 0 && (s.source.IsLesson() || s.source.IsSending()))
            out << s.source.lesson << ',' << (s.source.charMode == 1 ? "MFJ" : "KOCH");
        else
            out << ',';
        out << ',' << s.speedWpm << ',' << s.effWpm << ',' << s.toneHz << ',' << s.seconds << ',';
        if (s.IsScored())
            out << s.sentChars << ',' << s.errors << ',' << s.accuracyPct;
        else
            out << ",,";
        out << ',';
        if (s.source.IsSending())
            out << QString::number(s.sentWpm, 'f', 1) << ',' << s.decodedChars;
        else
            out << ',';
        out << ',';
        // Needs both conditions: a session scored only by position leaves the three aligned
        // columns empty instead of showing zeros.
        if (s.IsScored() && s.aligned)
            out << s.alignedChars << ',' << s.alignedErrors << ',' << s.alignedPct;
        else
            out << ",,";
        out << '\n';
    }
}

QString SourcesTable(const QList<SourceSummary> &sources)
{
    QString text;
    QTextStream out(&text);
    // The widths here and in the rows below must agree (32, 10, 8, 8, 19); the last column is not
    // padded, so lines end without blanks.
    out << Padded(QStringLiteral("Lesson or source"), 32) << Padded(QStringLiteral("Sessions"), 10)
        << Padded(QStringLiteral("Last %"), 8) << Padded(QStringLiteral("Best %"), 8)
        << Padded(QStringLiteral("Positional last %"), 19) << QStringLiteral("Positional best %") << '\n';
    for (const SourceSummary &s : sources) {
        out << Padded(s.source.Label(), 32) << Padded(QString::number(s.sessions), 10);
        // A dash keeps a source that was never scored apart from one scored at 0 %.
        if (s.scoredSessions > 0)
            out << Padded(QString::number(s.lastPct), 8) << Padded(QString::number(s.bestPct), 8)
                << Padded(QString::number(s.lastPositionalPct), 19) << s.bestPositionalPct << '\n';
        else
            out << Padded(QStringLiteral("-"), 8) << Padded(QStringLiteral("-"), 8) << Padded(QStringLiteral("-"), 19)
                << '-' << '\n';
    }
    out << QStringLiteral("Last % and Best % are by alignment for every session scored so; the positional ones "
                          "compare position by position.")
        << '\n';
    return text;
}

QString CharactersTable(const QList<CharAccuracy> &characters)
{
    QString text;
    QTextStream out(&text);
    out << Padded(QStringLiteral("Char"), 6) << Padded(QStringLiteral("Accuracy %"), 12)
        << Padded(QStringLiteral("Copied"), 8) << QStringLiteral("Commonest confusion") << '\n';
    for (const CharAccuracy &c : characters) {
        out << Padded(CharName(c.ch), 6) << Padded(QString::number(c.Pct(), 'f', 1), 12)
            << Padded(QString::number(c.copied), 8);
        // The count is 0 when the character was copied right each time or was only missed, never
        // mistaken for another; both give a dash.
        if (c.commonestCount > 0)
            out << QStringLiteral("typed %1 (%2)").arg(CharName(c.commonestTyped), TimesText(c.commonestCount));
        else
            out << '-';
        out << '\n';
    }
    return text;
}

}  // namespace progressreport
