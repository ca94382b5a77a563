// The Progress view shows what the answers' figures say: each character's
// median as a column and as bars, the median per run as a line, and the
// characters mastered by the rule it was given.

#include "training/progress/ui/ProgressView.h"

#include "support/GuiTestEnvironment.h"
#include "training/progress/ui/AccuracyLineChart.h"
#include "training/progress/ui/MedianBarChart.h"
#include "training/progress/ui/MedianLineChart.h"

#include <QAbstractItemModel>
#include <QLabel>
#include <QTableView>
#include <QTableWidget>
#include <gtest/gtest.h>

namespace {
[[maybe_unused]] auto *const gui = ::testing::AddGlobalTestEnvironment(new guitest::GuiTestEnvironment);

AnswerRecord Answer(const char *item, bool correct, int ms, int64_t runMs)
{
    AnswerRecord a;
    a.item = QString::fromLatin1(item);
    a.correct = correct;
    a.responseMs = ms;
    a.runStartedAtMs = runMs;
    return a;
}

QString Cell(const QTableWidget *table, int row, int column)
{
    const QTableWidgetItem *item = table->item(row, column);
    return item ? item->text() : QStringLiteral("<none>");
}
}  // namespace

TEST(ProgressView, ShowsTheMediansTheLineAndWhatIsMastered)
{
    // K: 20 right answers at 600 ms in run 1; M: 20 at 1400 ms in run 2
    // (right, but too slow); R: one answer, late.
    QList<AnswerRecord> answers;
    for (int i = 0; i < 20; ++i)
        answers.append(Answer("K", true, 600, 1000));
    for (int i = 0; i < 20; ++i)
        answers.append(Answer("M", true, 1400, 2000));
    answers.append(Answer("R", false, -1, 2000));

    progressreport::Snapshot snapshot;
    snapshot.available = true;
    SessionRecord session;
    session.startedAtSec = 1765800000;
    session.source = ProgressSource::Lesson(1, 0);
    session.sentChars = 4;
    session.accuracyPct = 75;
    snapshot.sessions = {session};
    snapshot.sources = progressreport::Sources(snapshot.sessions);
    snapshot.talliesBySource.insert(session.source.Key(), {{u'K', u'K', 3}, {u'S', u'S', 1}});
    snapshot.responses = responsereport::Characters(answers);
    snapshot.medianLine = responsereport::MedianOverTime(answers);

    ProgressView view(2, 0);
    view.ShowSnapshot(snapshot);

    const QTableWidget *responses = view.ResponsesTable();
    ASSERT_EQ(responses->rowCount(), 3);
    // Slowest first, the one never answered in time last.
    const QStringList m = {Cell(responses, 0, 0), Cell(responses, 0, 1), Cell(responses, 0, 2),
                           Cell(responses, 0, 3), Cell(responses, 0, 4), Cell(responses, 0, 5)};
    EXPECT_EQ(m, (QStringList{"M", "1400", "20", "100.0", "1400", "not yet"}));
    EXPECT_EQ(Cell(responses, 1, 0), QStringLiteral("K"));
    EXPECT_EQ(Cell(responses, 1, 5), QStringLiteral("mastered"));
    EXPECT_EQ(Cell(responses, 2, 0), QStringLiteral("R"));
    EXPECT_EQ(Cell(responses, 2, 1), QStringLiteral("-"));

    const QList<MedianBarChart::Bar> bars = view.MedianBars()->Bars();
    ASSERT_EQ(bars.size(), 2);  // R has no time to draw
    EXPECT_EQ(bars[0].label, QStringLiteral("M"));
    EXPECT_EQ(bars[0].medianMs, 1400);
    EXPECT_FALSE(bars[0].mastered);
    EXPECT_EQ(bars[1].medianMs, 600);
    EXPECT_TRUE(bars[1].mastered);
    EXPECT_EQ(view.MedianLine()->Points(), (QList<int>{600, 1400}));
    EXPECT_EQ(view.MasteryLabel()->text(),
              QStringLiteral("Mastered: 1 of 3 characters (90 % right over the last 20 answers, median 1000 ms or "
                             "less)."));

    // The Characters table of the lesson: K has a median, S none.
    const QTableWidget *characters = view.CharactersTable();
    ASSERT_EQ(characters->rowCount(), 2);
    EXPECT_EQ(characters->horizontalHeaderItem(3)->text(), QStringLiteral("Median ms"));
    for (int row = 0; row < 2; ++row)
        EXPECT_EQ(Cell(characters, row, 3),
                  Cell(characters, row, 0) == QStringLiteral("K") ? QStringLiteral("600") : QStringLiteral("-"));
}

TEST(ProgressView, WithoutAnswersSaysSo)
{
    progressreport::Snapshot snapshot;
    snapshot.available = true;
    ProgressView view(2, 0);
    view.ShowSnapshot(snapshot);
    EXPECT_EQ(view.ResponsesTable()->rowCount(), 0);
    EXPECT_TRUE(view.MedianBars()->Bars().isEmpty());
    EXPECT_TRUE(view.MedianLine()->Points().isEmpty());
    EXPECT_EQ(view.MasteryLabel()->text(), QStringLiteral("No Instant Recognition answers yet."));
}

// The accuracy shown is the one the rule for moving on weighs: the aligned
// score of a session that has one, labelled, with the positional one beside.
TEST(ProgressView, SessionsShowTheAlignedScoreWithThePositionalBeside)
{
    SessionRecord old;  // kept before aligned scoring
    old.startedAtSec = 1765700000;
    old.source = ProgressSource::Lesson(4, 0);
    old.sentChars = 50;
    old.errors = 10;
    old.accuracyPct = 80;
    SessionRecord dropped = old;  // one letter dropped early: 68 % by position, 96 % by alignment
    dropped.startedAtSec = 1765800000;
    dropped.sentChars = 100;
    dropped.errors = 32;
    dropped.accuracyPct = 68;
    dropped.aligned = true;
    dropped.alignedChars = 101;
    dropped.alignedErrors = 4;
    dropped.alignedPct = 96;

    progressreport::Snapshot snapshot;
    snapshot.available = true;
    snapshot.sessions = {old, dropped};
    snapshot.sources = progressreport::Sources(snapshot.sessions);
    ProgressView view(5, 0);
    view.ShowSnapshot(snapshot);

    const QAbstractItemModel *table = view.SessionsTable()->model();
    ASSERT_EQ(table->rowCount(), 2);
    const auto header = [table](int column) { return table->headerData(column, Qt::Horizontal).toString(); };
    const auto row = [table](int r) {
        QStringList cells;
        for (int column = 1; column <= 5; ++column)
            cells << table->index(r, column).data().toString();
        return cells;
    };
    EXPECT_EQ((QStringList{header(1), header(2), header(3), header(4), header(5)}),
              (QStringList{"Accuracy %", "Chars", "Errors", "Scored by", "Positional %"}));
    EXPECT_EQ(row(0), (QStringList{"96", "101", "4", "alignment", "68"}));  // newest first
    EXPECT_EQ(row(1), (QStringList{"80", "50", "10", "position", "80"}));
    EXPECT_EQ(view.LineChart()->Points(), (QList<int>{80, 96}));
    EXPECT_EQ(view.LineChart()->PositionalPoints(), (QList<int>{80, 68}));
    EXPECT_EQ(view.LineChart()->accessibleDescription(),
              QStringLiteral("2 sessions, last 96 %. Oldest to newest: 80, 96 %. Positional: 80, 68 %"));
}
