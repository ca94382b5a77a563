/*
 * Checks how a list of single answers is turned into figures per character, a median per run, a
 * CSV text and a plain table. The tests build AnswerRecords by hand and pass them straight to the
 * responsereport functions, so the expected figures can be worked out from the literals. One test
 * goes the longer way, recording answers in a fake store and reading them back through
 * LoadSnapshot. The mastery rule runs through several tests, either as the default (90 %, 1000
 * ms), loaded from a profile store, or filled in by hand.
 */
#include "training/progress/ResponseReport.h"

#include "support/FakeProgressStore.h"
#include "support/MemoryProfileStore.h"
#include "training/progress/ProgressReport.h"

#include <QTextStream>
#include <gtest/gtest.h>

using responsereport::CharResponse;
using responsereport::MasteryRule;

namespace {
// A wrong answer is given E as its typed text, so a wrong answer to E itself would look rightly
// typed. A negative ms stands for an answer that came too late and has no time. With the defaults,
// answers share run 0 and time 0, which leaves their order in the list as the only sign of age.
AnswerRecord Answer(const QString &item, bool correct, int ms, int64_t runMs = 0, int64_t atMs = 0)
{
    AnswerRecord a;
    a.item = item;
    a.typed = correct ? item : QStringLiteral("E");
    a.correct = correct;
    a.responseMs = ms;
    a.runStartedAtMs = runMs;
    a.answeredAtMs = atMs;
    a.source = QStringLiteral("lesson");
    a.lesson = 2;
    return a;
}

// n answers of item: the first `wrong` of them wrong, all at ms.
void Add(QList<AnswerRecord> &answers, const char *item, int n, int wrong, int ms)
{
    // The wrong ones are appended first and so are the oldest. They carry the same time as the
    // right ones, so the median is ms whatever the share of errors.
    for (int i = 0; i < n; ++i)
        answers.append(Answer(QString::fromLatin1(item), i >= wrong, ms));
}

// The pointer leads into the list passed in, so that list must outlive it. Null means the
// character has no entry.
const CharResponse *Find(const QList<CharResponse> &list, char16_t ch)
{
    for (const CharResponse &c : list)
        if (c.ch == ch)
            return &c;
    return nullptr;
}
}  // namespace

TEST(ResponseReport, MasteredNeedsTheShareRightAndTheMedianOverTheLastTwentyAnswers)
{
    struct Row {
        const char *what;
        int answers;
        int wrongFirst;  // wrong answers, the oldest
        int ms;
        bool mastered;
    };
    // Both limits are inclusive: 18 of 20 is 90 % and passes, 1000 ms passes and 1001 does not.
    // Only the last 20 answers are weighed: with 23 wrong of 40, answers 21 to 23 are wrong and
    // inside the window, leaving 17 of 20, or 85 %. A window that isn't full never counts as
    // mastered, however good the 19 answers in it are. The row with a null name ends the loop
    // below and must stay last.
    const Row rows[] = {
        {"20 right at 1000 ms", 20, 0, 1000, true},
        {"2 wrong of 20 is 90 %", 20, 2, 800, true},
        {"3 wrong of 20 is 85 %", 20, 3, 800, false},
        {"right but slow", 20, 0, 1001, false},
        {"only 19 answers", 19, 0, 500, false},
        {"old errors fall out of the window", 40, 20, 500, true},
        {"21 wrong of 40: one still in the window", 40, 21, 500, true},
        {"23 wrong of 40: three in the window", 40, 23, 500, false},
        {nullptr, 0, 0, 0, false},
    };
    for (const Row *row = rows; row->what; ++row) {
        QList<AnswerRecord> answers;
        Add(answers, "K", row->answers, row->wrongFirst, row->ms);
        const QList<CharResponse> list = responsereport::Characters(answers);
        ASSERT_EQ(list.size(), 1) << row->what;
        EXPECT_EQ(list[0].mastered, row->mastered) << row->what;
        // The total counts the whole history, while recentAnswers stops at the window size: 40
        // answers give 40 and 20.
        EXPECT_EQ(list[0].answers, row->answers) << row->what;
        EXPECT_EQ(list[0].recentAnswers, std::min(row->answers, 20)) << row->what;
    }
}

TEST(ResponseReport, TheRuleComesFromTheSettingsWithDefaults)
{
    MemoryProfileStore store;
    // Nothing has been written to the store yet, so these are the defaults.
    EXPECT_EQ(MasteryRule::Load(store).minPct, 90);
    EXPECT_EQ(MasteryRule::Load(store).maxMedianMs, 1000);
    store.WriteProfileInt(QStringLiteral("PROGRESS"), QStringLiteral("MASTERED_PCT"), 80);
    store.WriteProfileInt(QStringLiteral("PROGRESS"), QStringLiteral("MASTERED_MS"), 1500);
    const MasteryRule rule = MasteryRule::Load(store);
    EXPECT_EQ(rule.minPct, 80);
    EXPECT_EQ(rule.maxMedianMs, 1500);
    EXPECT_EQ(rule.Text(), QStringLiteral("80 % right over the last 20 answers, median 1500 ms or less"));

    // 3 wrong of 20 at 1200 ms: mastered by the looser rule, not by the default.
    QList<AnswerRecord> answers;
    // 17 of 20 right is 85 %, which passes 80 but not 90, and 1200 ms lies between the two time
    // limits, so the default rule fails on both counts.
    Add(answers, "K", 20, 3, 1200);
    EXPECT_TRUE(responsereport::Characters(answers, rule).at(0).mastered);
    EXPECT_FALSE(responsereport::Characters(answers).at(0).mastered);

    // Zero and negative settings are replaced by the defaults, not clamped to the nearest usable
    // value.
    store.WriteProfileInt(QStringLiteral("PROGRESS"), QStringLiteral("MASTERED_PCT"), 0);
    store.WriteProfileInt(QStringLiteral("PROGRESS"), QStringLiteral("MASTERED_MS"), -5);
    EXPECT_EQ(MasteryRule::Load(store).minPct, 90);
    EXPECT_EQ(MasteryRule::Load(store).maxMedianMs, 1000);
}

TEST(ResponseReport, CharactersGiveTheirMedianSlowestFirstAndWordsCountForNone)
{
    QList<AnswerRecord> answers;
    // Given out of order on purpose: the median 500 is neither the middle one given nor the mean,
    // which would be 600.
    for (int ms : {400, 900, 500})
        answers.append(Answer(QStringLiteral("K"), true, ms));
    answers.append(Answer(QStringLiteral("K"), false, -1));  // too late: wrong, no time
    for (int ms : {1500, 1300})
        answers.append(Answer(QStringLiteral("M"), true, ms));
    answers.append(Answer(QStringLiteral("R"), false, -1));
    answers.append(Answer(QStringLiteral("CQ"), true, 200));

    const QList<CharResponse> list = responsereport::Characters(answers);
    ASSERT_EQ(list.size(), 3);
    EXPECT_EQ(list[0].ch, u'M');
    EXPECT_EQ(list[0].medianMs, 1500);  // the upper of two
    EXPECT_EQ(list[1].ch, u'K');
    EXPECT_EQ(list[1].medianMs, 500);
    // The late answer counts among the answers but adds no time, so K has 4 answers, 3 right, and
    // a median taken from 3 times.
    EXPECT_EQ(list[1].answers, 4);
    EXPECT_EQ(list[1].right, 3);
    EXPECT_EQ(list[2].ch, u'R');
    EXPECT_EQ(list[2].medianMs, -1);  // never answered in time: last
    // CQ is a word of two characters, and its time is credited to neither of them.
    EXPECT_EQ(Find(list, u'C'), nullptr);
}

TEST(ResponseReport, MedianOverTimeHasOnePointPerRunInTimeOrder)
{
    QList<AnswerRecord> answers;
    answers.append(Answer(QStringLiteral("K"), true, 900, 1000));
    answers.append(Answer(QStringLiteral("M"), true, 700, 1000));
    answers.append(Answer(QStringLiteral("CQ"), false, 1100, 1000));  // words count here
    answers.append(Answer(QStringLiteral("K"), false, -1, 5000));     // a run without a timed answer
    answers.append(Answer(QStringLiteral("K"), true, 400, 9000));
    answers.append(Answer(QStringLiteral("R"), true, 600, 3000));  // an earlier run recorded late
    const QList<responsereport::RunMedian> line = responsereport::MedianOverTime(answers);
    // Four runs went in, but the one at 5000 has no timed answer and yields no point.
    ASSERT_EQ(line.size(), 3);
    EXPECT_EQ(line[0].runStartedAtMs, 1000);
    // The middle of 700, 900 and 1100. The wrong answer's time is included, since only a missing
    // time keeps an answer out.
    EXPECT_EQ(line[0].medianMs, 900);
    EXPECT_EQ(line[0].timedAnswers, 3);
    EXPECT_EQ(line[1].runStartedAtMs, 3000);
    EXPECT_EQ(line[1].medianMs, 600);
    EXPECT_EQ(line[2].runStartedAtMs, 9000);
    EXPECT_EQ(line[2].medianMs, 400);
}

TEST(ResponseReport, CsvHasOneRowPerAnswerWithTextsQuotedWhereNeeded)
{
    QList<AnswerRecord> answers;
    answers.append(Answer(QStringLiteral("K"), true, 412, 0, 1765800000123));
    // A comma as the item needs quotes around the field, and a quote as the typed text is doubled
    // inside its own quotes, giving four in a row. The missing time becomes an empty field, not
    // -1.
    AnswerRecord comma = Answer(QStringLiteral(","), false, -1, 0, 1765800001000);
    comma.typed = QStringLiteral("\"");
    answers.append(comma);
    AnswerRecord call = Answer(QStringLiteral("W1AW"), true, 980, 0, 1765800002005);
    call.source = QStringLiteral("calls");
    // Lesson 0 is written as an empty field, as the calls row below shows.
    call.lesson = 0;
    answers.append(call);
    QString text;
    QTextStream out(&text);
    responsereport::WriteCsv(answers, out);
    out.flush();
    EXPECT_EQ(text, QStringLiteral("answered_at,source,lesson,item,typed,correct,response_ms\n"
                                   "2025-12-15T12:00:00.123Z,lesson,2,K,K,1,412\n"
                                   "2025-12-15T12:00:01.000Z,lesson,2,\",\",\"\"\"\",0,\n"
                                   "2025-12-15T12:00:02.005Z,calls,,W1AW,W1AW,1,980\n"));
}

TEST(ResponseReport, TheSnapshotCarriesTheAnswersFiguresByTheGivenRule)
{
    FakeProgressStore store;
    store.Open();
    QList<AnswerRecord> answers;
    Add(answers, "K", 20, 3, 1200);
    for (AnswerRecord &a : answers)
        ASSERT_TRUE(store.RecordAnswer(a));
    // Looser than the default on both limits, so that K at 85 % and 1200 ms is mastered only if
    // LoadSnapshot really passes this rule on.
    MasteryRule loose;
    loose.minPct = 80;
    loose.maxMedianMs = 1500;
    const progressreport::Snapshot snapshot = progressreport::LoadSnapshot(store, loose);
    ASSERT_TRUE(snapshot.available);
    ASSERT_EQ(snapshot.responses.size(), 1);
    EXPECT_EQ(snapshot.responses[0].medianMs, 1200);
    EXPECT_TRUE(snapshot.responses[0].mastered);
    EXPECT_EQ(snapshot.masteryRule.minPct, 80);
    // Add leaves every answer in run 0, so the line has a single point.
    ASSERT_EQ(snapshot.medianLine.size(), 1);
    EXPECT_EQ(snapshot.medianLine[0].medianMs, 1200);
    // The same stored answers, loaded without a rule, are judged by the default and fail.
    EXPECT_FALSE(progressreport::LoadSnapshot(store).responses[0].mastered);
}

TEST(ResponseReport, MediansTableListsEachCharacter)
{
    QList<AnswerRecord> answers;
    Add(answers, "K", 20, 0, 640);
    // A character with no timed answer shows a dash for its median and comes after the timed ones,
    // as Characters orders them.
    answers.append(Answer(QStringLiteral("M"), false, -1));
    const QString table = responsereport::MediansTable(responsereport::Characters(answers));
    EXPECT_EQ(table, QStringLiteral("Char  Median ms  Answers  Right %  Mastered\n"
                                    "K     640        20       100.0    yes\n"
                                    "M     -          1        0.0      no\n"));
}
