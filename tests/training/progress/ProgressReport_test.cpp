/*
 * Checks the figures drawn from recorded practice sessions: summaries per source, accuracy and
 * confusions per character, readiness for the next lesson, the CSV export and the snapshot for the
 * Progress view. Small builders make session records with known scores, and the tests pass lists
 * of them, or of sent/typed tallies, straight to the report functions and compare numbers and
 * exact text. Two scores run through it, the aligned one and the older positional one, and records
 * may lack the first. Only the snapshot test goes through a store, a fake whose reads can be
 * declared incomplete.
 */
#include "training/progress/ProgressReport.h"

#include "support/FakeProgressStore.h"

#include <QTextStream>
#include <gtest/gtest.h>

using namespace progressreport;

namespace {
// A five-minute session of 100 characters, pct of them right, scored both ways alike.
SessionRecord Session(int64_t at, const ProgressSource &source, int pct)
{
    // With 100 characters the percentage doubles as the count: pct 70 gives 70 right, 30 wrong and
    // 30 errors. The positional counts sentChars and errors keep their default 0, so a test that
    // looks at them sets them itself.
    SessionRecord r;
    r.startedAtSec = at;
    r.source = source;
    r.accuracyPct = pct;
    r.seconds = 300;
    r.aligned = true;
    r.alignedChars = 100;
    r.alignedRight = pct;
    r.alignedWrong = 100 - pct;
    r.alignedErrors = 100 - pct;
    r.alignedPct = pct;
    return r;
}
// The same as it was kept before aligned scoring: a positional score only.
SessionRecord Positional(int64_t at, const ProgressSource &source, int pct)
{
    // aligned is left at its default, which is what makes ScorePct fall back to accuracyPct and
    // ReadyForLesson pass the session over.
    SessionRecord r;
    r.startedAtSec = at;
    r.source = source;
    r.accuracyPct = pct;
    r.seconds = 300;
    return r;
}
// A session stopped early: right by both scores, but short.
SessionRecord Short(int64_t at, int seconds, int sentSigns)
{
    // Starts from a 100 % session and changes just the length and the character count, so if it
    // fails to count towards moving on, the score cannot be the reason.
    SessionRecord r = Session(at, ProgressSource::Lesson(4, 0), 100);
    r.seconds = seconds;
    r.alignedChars = sentSigns;
    r.alignedRight = sentSigns;
    r.alignedWrong = 0;
    r.alignedErrors = 0;
    return r;
}
// ProgressSource::Lesson takes an index from 0, while labels, the CSV and ReadyForLesson use the
// number from 1: index 4 is Lesson 5. The second argument is the character order, 0 for KOCH and 1
// for MFJ.
const ProgressSource kLesson5 = ProgressSource::Lesson(4, 0);
const ProgressSource kLesson5Mfj = ProgressSource::Lesson(4, 1);
}  // namespace

TEST(ProgressReport, SourcesCountSessionsWithLastAndBestLessonsFirst)
{
    const ProgressSource words = ProgressSource::File(ProgressSource::kWords, QStringLiteral("a/Common.txt"));
    // The word file comes first and Lesson 5 before Lesson 2, so neither the order of appearance
    // nor that of time could give the expected result. Lesson 5 scores 80, 95, 85, which keeps its
    // last (85) apart from its best (95).
    const QList<SessionRecord> sessions{Session(1, words, 70), Session(2, kLesson5, 80), Session(3, kLesson5, 95),
                                        Session(4, ProgressSource::Lesson(1, 0), 60), Session(5, kLesson5, 85)};
    const QList<SourceSummary> s = Sources(sessions);
    ASSERT_EQ(s.size(), 3);
    EXPECT_EQ(s[0].source.Label(), QStringLiteral("Lesson 2 (KOCH)"));
    EXPECT_EQ(s[1].source.Label(), QStringLiteral("Lesson 5 (KOCH)"));
    EXPECT_EQ(s[1].sessions, 3);
    EXPECT_EQ(s[1].lastPct, 85);
    EXPECT_EQ(s[1].bestPct, 95);
    EXPECT_EQ(s[2].source.Label(), QStringLiteral("Words: Common.txt"));
    EXPECT_EQ(s[2].sessions, 1);

    const QString table = SourcesTable(s);
    EXPECT_TRUE(table.startsWith(QStringLiteral("Lesson or source")));
    // Column widths are part of the expectation. The positional pair repeats 85 and 95 because
    // Session gives both scores the same percentage.
    EXPECT_TRUE(table.contains(
        QStringLiteral("Lesson 5 (KOCH)                 3         85      95      85                 95\n")))
        << table.toStdString();
}

// What the learner reads is what the rule for moving on weighs: the aligned
// figure of every session that has one, the positional one beside it.
TEST(ProgressReport, TheAlignedScoreLeadsAndThePositionalStandsBeside)
{
    // The dropped letter of the learner's report: 68 % by position, 96 % by alignment.
    SessionRecord dropped = Session(10, kLesson5, 96);
    // Only the positional side is overwritten; the aligned fields keep the 96 % from Session, so
    // the two scores of one record now disagree.
    dropped.accuracyPct = 68;
    dropped.sentChars = 100;
    dropped.errors = 32;
    dropped.alignedErrors = 4;
    const QList<SessionRecord> sessions{Positional(5, kLesson5, 70), dropped};
    EXPECT_EQ(dropped.ScorePct(), 96);
    EXPECT_EQ(dropped.ScoreErrors(), 4);
    EXPECT_EQ(sessions[0].ScorePct(), 70) << "recorded before aligned scoring: its positional score";

    const QList<SourceSummary> s = Sources(sessions);
    ASSERT_EQ(s.size(), 1);
    EXPECT_EQ(s[0].lastPct, 96);
    EXPECT_EQ(s[0].bestPct, 96);
    // Last and best are taken for each score on its own. Aligned: 70 (the fallback) then 96, so
    // both are 96. Positional: 70 then 68, so the last is 68 but the best is 70, from the older
    // session.
    EXPECT_EQ(s[0].lastPositionalPct, 68);
    EXPECT_EQ(s[0].bestPositionalPct, 70);
    const QString table = SourcesTable(s);
    EXPECT_TRUE(table.contains(QStringLiteral("Last %  Best %  Positional last %  Positional best %\n")))
        << table.toStdString();
    EXPECT_TRUE(table.contains(
        QStringLiteral("Lesson 5 (KOCH)                 2         96      96      68                 70\n")))
        << table.toStdString();

    // The CSV keeps its columns; the aligned score follows, empty where there is none.
    QString text;
    QTextStream out(&text);
    WriteCsv(sessions, out);
    out.flush();
    const QStringList lines = text.split(QLatin1Char('\n'));
    ASSERT_GE(lines.size(), 3);
    EXPECT_EQ(lines[0], QStringLiteral("started_at,source,lesson,char_mode,speed_wpm,eff_wpm,tone_hz,seconds,"
                                       "sent_chars,errors,accuracy_pct,sent_wpm,decoded_chars,aligned_chars,"
                                       "aligned_errors,aligned_pct"));
    // The five empty fields at the end are sent_wpm, decoded_chars and the three aligned columns.
    // They stay empty rather than 0, so a missing score cannot be read as a score of nothing. The
    // start time 5 is written as seconds after 1970 in UTC.
    EXPECT_EQ(lines[1], QStringLiteral("1970-01-01T00:00:05Z,lesson,5,KOCH,0,0,0,300,0,0,70,,,,,"));
    EXPECT_EQ(lines[2], QStringLiteral("1970-01-01T00:00:10Z,lesson,5,KOCH,0,0,0,300,100,32,68,,,100,4,96"));
}

TEST(ProgressReport, CharactersWorstFirstWithTheirCommonestConfusion)
{
    // Each tally is the character sent, the character typed and how often. A pair of equal
    // characters is a correct copy.
    const QList<CharTally> tallies{
        {u'H', u'H', 6}, {u'H', u'5', 3},        {u'H', u'S', 1},   // H: 60 %, mostly typed as 5
        {u'K', u'K', 9}, {u'K', u'R', 1},                           // K: 90 %
        {u'B', u'B', 1}, {u'B', u'6', 3},                           // B: 25 %
        {u'M', u'M', 4},                                            // M: 100 %
        {u' ', u'X', 5}, {char16_t(0), u'E', 2}, {u'\n', u'A', 1},  // not characters of the lesson
    };
    const QList<CharAccuracy> c = Characters(tallies);
    ASSERT_EQ(c.size(), 4);
    EXPECT_EQ(c[0].ch, u'B');
    // 1 right of 1 + 3 copies is 25 %, the lowest, so B leads although H has more wrong answers in
    // number (4 against 3).
    EXPECT_DOUBLE_EQ(c[0].Pct(), 25.0);
    EXPECT_EQ(c[0].commonestTyped, u'6');
    EXPECT_EQ(c[1].ch, u'H');
    EXPECT_EQ(c[1].copied, 10);
    EXPECT_EQ(c[1].commonestTyped, u'5');
    EXPECT_EQ(c[1].commonestCount, 3);
    EXPECT_EQ(c[2].ch, u'K');
    EXPECT_EQ(c[3].ch, u'M');
    // A count of 0 means no confusion was seen; the table then prints a dash and commonestTyped
    // has nothing to say.
    EXPECT_EQ(c[3].commonestCount, 0);

    const QString table = CharactersTable(c);
    EXPECT_TRUE(table.contains(QStringLiteral("B     25.0        4       typed 6 (3 times)\n"))) << table.toStdString();
    EXPECT_TRUE(table.contains(QStringLiteral("K     90.0        10      typed R (1 time)\n"))) << table.toStdString();
    EXPECT_TRUE(table.contains(QStringLiteral("M     100.0       4       -\n"))) << table.toStdString();
}

TEST(ProgressReport, CharHistoriesCountCopiesAndMistakesPerSentCharacter)
{
    const QList<CharTally> tallies{{u'H', u'H', 6}, {u'H', u'5', 3}, {u'H', u'S', 1},
                                   {u'K', u'K', 9}, {u' ', u'X', 5}, {char16_t(0), u'E', 2}};
    const std::map<int32_t, CharHistory> h = CharHistories(tallies);
    // The space and the 0 code are sent characters of no lesson, so just H and K get an entry. For
    // H, copied is 6 + 3 + 1 = 10 and wrong is 3 + 1 = 4.
    ASSERT_EQ(h.size(), 2u);
    EXPECT_EQ(h.at('H').copied, 10);
    EXPECT_EQ(h.at('H').wrong, 4);
    EXPECT_EQ(h.at('K').copied, 9);
    EXPECT_EQ(h.at('K').wrong, 0);
}

TEST(ProgressReport, ConfusionsMostFrequentFirstAtMostTen)
{
    // The two largest counts are traps: K typed as K is correct, and the space is not a character
    // of the lesson. Either would head the list if it were let in.
    QList<CharTally> tallies{{u'H', u'5', 7}, {u'B', u'6', 9}, {u'K', u'K', 50}, {u' ', u'E', 20}};
    // Adds A to L, each typed once as T; T lies outside that range, so none is a correct copy.
    // With the B and H pairs above there are 14 confusions, enough for the limit of ten to cut.
    for (char16_t c = u'A'; c < u'A' + 12; ++c)
        tallies.append({c, u'T', 1});
    const QList<Confusion> top = Confusions(tallies);
    ASSERT_EQ(top.size(), 10);
    EXPECT_EQ(top[0].sent, u'B');
    EXPECT_EQ(top[0].typed, u'6');
    EXPECT_EQ(top[0].count, 9);
    EXPECT_EQ(top[1].sent, u'H');
    EXPECT_EQ(top[1].typed, u'5');
    for (const Confusion &c : top)
        EXPECT_NE(c.sent, c.typed);
}

TEST(ProgressReport, ReadyForTheNextLessonAfterThreeSessionsAtNinetyOrMore)
{
    const ProgressSource other = ProgressSource::Calls();
    struct Row {
        const char *what;
        QList<SessionRecord> sessions;
        // The number of the next lesson, counted from 1, or nullopt when the learner is not ready.
        std::optional<int> next;
    };
    // The rule weighs the newest three sessions that count, for the same lesson and character
    // order, and each needs 90 % or more. To count, a session needs an aligned score, at least 120
    // seconds and at least 50 characters; 49 characters in 300 seconds fall short. Sessions that
    // do not count are passed over, not treated as failures: after 95, 95, 95 a ten-second session
    // still leaves the learner ready.
    const Row rows[] = {
        {"three at 90 and more", {Session(1, kLesson5, 90), Session(2, kLesson5, 97), Session(3, kLesson5, 100)}, 6},
        {"only two sessions", {Session(1, kLesson5, 95), Session(2, kLesson5, 95)}, std::nullopt},
        {"the last one below",
         {Session(1, kLesson5, 95), Session(2, kLesson5, 95), Session(3, kLesson5, 89)},
         std::nullopt},
        {"an early failure no longer counts",
         {Session(1, kLesson5, 40), Session(2, kLesson5, 91), Session(3, kLesson5, 92), Session(4, kLesson5, 93)},
         6},
        {"other sources in between do not matter",
         {Session(1, kLesson5, 91), Session(2, other, 10), Session(3, kLesson5, 92), Session(4, kLesson5, 93)},
         6},
        {"the other character order is another lesson",
         {Session(1, kLesson5, 91), Session(2, kLesson5Mfj, 95), Session(3, kLesson5, 92)},
         std::nullopt},
        {"positionally scored sessions are passed over",
         {Positional(1, kLesson5, 100), Positional(2, kLesson5, 100), Positional(3, kLesson5, 100)},
         std::nullopt},
        {"a positional failure among aligned ones is passed over too",
         {Session(1, kLesson5, 91), Session(2, kLesson5, 92), Positional(3, kLesson5, 10), Session(4, kLesson5, 93)},
         6},
        {"three early-stopped sessions are not enough",
         {Short(1, 13, 60), Short(2, 13, 60), Short(3, 13, 60)},
         std::nullopt},
        {"nor three long ones with few characters sent",
         {Short(1, 300, 49), Short(2, 300, 49), Short(3, 300, 49)},
         std::nullopt},
        {"two minutes and fifty characters are enough", {Short(1, 120, 50), Short(2, 120, 50), Short(3, 120, 50)}, 6},
        {"a short session after three good ones changes nothing",
         {Session(1, kLesson5, 95), Session(2, kLesson5, 95), Session(3, kLesson5, 95), Short(4, 10, 5)},
         6},
    };
    for (const Row &row : rows)
        EXPECT_EQ(ReadyForLesson(row.sessions, 5, 0), row.next) << row.what;
    // These two lines pick rows by position: row 0 must stay a ready case and row 1 one that is
    // not.
    EXPECT_EQ(AdvancementText(rows[0].sessions, 5, 0), QStringLiteral("Ready for Lesson 6"));
    EXPECT_TRUE(AdvancementText(rows[1].sessions, 5, 0).startsWith(QStringLiteral("Not yet ready for Lesson 6")));
    // The last regular lesson has no next one.
    const ProgressSource last = ProgressSource::Lesson(38, 0);
    // Index 38 is Lesson 39. Three sessions at 99 % would qualify in an earlier lesson, so the
    // empty result comes from there being no next lesson.
    EXPECT_EQ(ReadyForLesson({Session(1, last, 99), Session(2, last, 99), Session(3, last, 99)}, 39, 0), std::nullopt);
}

TEST(ProgressReport, CsvHasTheFixedHeaderAndOneRowPerSession)
{
    // The aligned columns come from Session: 100 characters, 100 - 67 = 33 errors, 67 %. The
    // positional counts set below, 3 sent and 1 wrong, differ from them on purpose of the check: a
    // mix-up of the two groups would show in the row.
    SessionRecord lesson = Session(1765800000, kLesson5Mfj, 67);  // 2025-12-15T12:00:00Z
    lesson.speedWpm = 20;
    lesson.effWpm = 12;
    lesson.toneHz = 700;
    lesson.seconds = 300;
    lesson.sentChars = 3;
    lesson.errors = 1;
    // A file source has no lesson number or character order, so those two fields of its row are
    // empty.
    SessionRecord qso = Session(1765800061, ProgressSource::File(ProgressSource::kQso, QStringLiteral("Rag.txt")), 100);
    qso.speedWpm = 25;
    qso.effWpm = 25;
    qso.toneHz = 850;
    qso.seconds = 61;
    qso.sentChars = 40;
    QString text;
    QTextStream out(&text);
    WriteCsv({lesson, qso}, out);
    out.flush();
    // The whole text is compared, so the column order, the line ends and the newline after the
    // last row are all fixed here.
    EXPECT_EQ(text, QStringLiteral("started_at,source,lesson,char_mode,speed_wpm,eff_wpm,tone_hz,seconds,sent_chars,"
                                   "errors,accuracy_pct,sent_wpm,decoded_chars,aligned_chars,aligned_errors,"
                                   "aligned_pct\n"
                                   "2025-12-15T12:00:00Z,lesson,5,MFJ,20,12,700,300,3,1,67,,,100,33,67\n"
                                   "2025-12-15T12:01:01Z,qso,,,25,25,850,61,40,0,100,,,100,0,100\n"));
}

TEST(ProgressReport, SendingSessionsStandApartAndFreeKeyingHasNoScore)
{
    // An empty first text means nothing was given to send, hence nothing to score against; the
    // keyed text and its measured speed are still kept.
    SessionRecord free = SessionRecord::FromSending(QString(), QStringLiteral("CQ TEST"), 18.44);
    free.source = ProgressSource::Sending();
    free.startedAtSec = 1765800000;
    free.speedWpm = 18;
    free.effWpm = 18;
    free.toneHz = 600;
    free.seconds = 42;
    // The texts differ in the last letter only. The space counts as a sign for the score, giving 1
    // wrong of 7, but not in decoded_chars, which is 6.
    SessionRecord given = SessionRecord::FromSending(QStringLiteral("KMR KRM"), QStringLiteral("KMR KRR"), 15.0);
    given.source = ProgressSource::Sending(kLesson5Mfj);
    given.startedAtSec = 1765800060;
    given.speedWpm = 15;
    given.effWpm = 10;
    given.toneHz = 600;
    given.seconds = 30;
    const QList<SessionRecord> sessions{Session(1765799000, kLesson5, 80), free, given};

    const QList<SourceSummary> s = Sources(sessions);
    ASSERT_EQ(s.size(), 3);
    EXPECT_EQ(s[0].source, kLesson5) << "the receiving lesson is not joined by the sending of its characters";
    EXPECT_EQ(s[1].source.Label(), QStringLiteral("Sending: Lesson 5 (MFJ)"));
    // The two scores round differently in whole numbers: 600 / 7 gives 85, while 100 - 14 gives
    // 86.
    EXPECT_EQ(s[1].lastPct, 85) << "one wrong of 7 by alignment: 6 * 100 / 7 rounded down";
    EXPECT_EQ(s[1].lastPositionalPct, 86) << "100 - 100 / 7";
    EXPECT_EQ(s[2].source.Label(), QStringLiteral("Sending: free keying"));
    EXPECT_EQ(s[2].sessions, 1);
    // The session is counted but not scored, and the table shows dashes in place of the
    // percentages so that free keying does not look like 0 %.
    EXPECT_EQ(s[2].scoredSessions, 0);
    const QString table = SourcesTable(s);
    EXPECT_TRUE(table.contains(
        QStringLiteral("Sending: free keying            1         -       -       -                  -\n")))
        << table.toStdString();
    // The history holds a sending session for this very lesson and order, yet the text must equal
    // the one for an empty history.
    EXPECT_EQ(AdvancementText(sessions, 5, 1), AdvancementText({}, 5, 1))
        << "sending a lesson's characters does not count towards moving on";

    QString text;
    QTextStream out(&text);
    WriteCsv({free, given}, out);
    out.flush();
    // Free keying leaves sent_chars, errors, accuracy_pct and the aligned columns empty but fills
    // sent_wpm, rounded from 18.44 to 18.4, and decoded_chars. Sending from a lesson fills in the
    // lesson and order as receiving does.
    EXPECT_EQ(text,
              QStringLiteral("started_at,source,lesson,char_mode,speed_wpm,eff_wpm,tone_hz,seconds,sent_chars,"
                             "errors,accuracy_pct,sent_wpm,decoded_chars,aligned_chars,aligned_errors,aligned_pct\n"
                             "2025-12-15T12:00:00Z,sending,,,18,18,600,42,,,,18.4,6,,,\n"
                             "2025-12-15T12:01:00Z,sending,5,MFJ,15,10,600,30,7,1,86,15.0,6,7,1,85\n"));
}

namespace {
// A store in memory whose reads can be made to stop short.
class ShortReadStore final : public IProgressStore {
public:
    State Open() override { return fake.Open(); }
    State CurrentState() const override { return fake.CurrentState(); }
    // A partial read brings its own reason, because the fake beneath has no part in the short read
    // and would not report it.
    QString Problem() const override { return whole ? fake.Problem() : QStringLiteral("damaged"); }
    bool Record(SessionRecord &record) override { return fake.Record(record); }
    QList<SessionRecord> Sessions() override { return fake.Sessions(); }
    QList<CharTally> Tallies(const QString &key) override { return fake.Tallies(key); }
    QList<CharTally> AlignedTallies(const QString &key) override { return fake.AlignedTallies(key); }
    bool LastReadWhole() const override { return whole; }
    // Public so that the test can set the state the next Open gives; calls on the wrapper pass
    // through to this store.
    FakeProgressStore fake;
    bool whole = true;
};
}  // namespace

// What the Progress view is given: the history of a store that can be read
// (a read-only one too), nothing from one that cannot, and never a history
// that was read only in part.
TEST(ProgressReport, SnapshotShowsReadableHistoriesWholeOrNotAtAll)
{
    struct Case {
        IProgressStore::State state;
        bool whole;
        bool available;
    };
    const Case cases[] = {
        {IProgressStore::State::Ready, true, true},        {IProgressStore::State::ReadOnly, true, true},
        {IProgressStore::State::Ready, false, false},      {IProgressStore::State::WrongFormat, true, false},
        {IProgressStore::State::Unavailable, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.state));
        ShortReadStore store;
        // The record has to be stored before the state under test is set, since a store that is
        // read-only or unavailable is no place to write. The second Open then brings in the state
        // given to SetOpenState.
        store.fake.Open();
        SessionRecord r;
        r.startedAtSec = 5;
        r.source = ProgressSource::Lesson(2, 0);
        r.sentAligned = r.typedAligned = QStringLiteral("KM");
        ASSERT_TRUE(store.Record(r));
        store.fake.SetOpenState(c.state, QStringLiteral("why"));
        store.fake.Open();
        store.whole = c.whole;
        const progressreport::Snapshot snapshot = progressreport::LoadSnapshot(store);
        EXPECT_EQ(snapshot.available, c.available);
        // Exactly the one stored record, or none: a short read must not let through the sessions
        // it did get.
        EXPECT_EQ(snapshot.sessions.size(), c.available ? 1 : 0);
        if (!c.available) {
            EXPECT_FALSE(snapshot.problem.isEmpty());
        }
    }
}

TEST(ProgressReport, AMissedCharacterCountsAgainstItsAccuracyButIsNoConfusion)
{
    // Aligned tallies: R copied 2x, typed as S once, missed 5x; an extra X typed once.
    const QList<CharTally> tallies{{u'R', u'R', 2}, {u'R', u'S', 1}, {u'R', 0, 5}, {0, u'X', 1}};
    const QList<CharAccuracy> c = Characters(tallies);
    ASSERT_EQ(c.size(), 1);
    // 2 right + 1 wrong + 5 missed = 8. The extra X has no sent character to count against and
    // makes no entry.
    EXPECT_EQ(c[0].copied, 8);
    EXPECT_EQ(c[0].right, 2);
    EXPECT_EQ(c[0].commonestTyped, u'S');
    EXPECT_EQ(c[0].commonestCount, 1);
    // A miss as often as the commonest confusion, met after it, does not take its place.
    const QList<CharAccuracy> tie = Characters({{u'K', u'R', 2}, {u'K', 0, 2}});
    ASSERT_EQ(tie.size(), 1);
    EXPECT_EQ(tie[0].commonestTyped, u'R');
    const QList<Confusion> top = Confusions(tallies);
    // Neither the miss nor the extra is a pair of two characters, so R typed as S is all that
    // remains.
    ASSERT_EQ(top.size(), 1);
    EXPECT_EQ(top[0].typed, u'S');
    const std::map<int32_t, CharHistory> h = CharHistories(tallies);
    ASSERT_EQ(h.size(), 1u);
    EXPECT_EQ(h.at(u'R').copied, 8);
    EXPECT_EQ(h.at(u'R').wrong, 6) << "misses weigh as errors for Favour Weak Characters";
    // Code 2000 stands for a prosign; printed as a plain char16_t it would be an unrelated Unicode
    // character, so CharName gives it a written name.
    EXPECT_EQ(CharName(char16_t(2000)), QStringLiteral("^AR"));
}
