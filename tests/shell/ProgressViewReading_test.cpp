// The Progress view as a screen reader meets it: every text part is a Tab
// stop read by its text, and each chart has a text of its figures.

#include "support/GuiTestEnvironment.h"
#include "training/progress/ProgressReport.h"
#include "training/progress/SessionRecord.h"
#include "training/progress/ui/AccuracyLineChart.h"
#include "training/progress/ui/CharacterBarChart.h"
#include "training/progress/ui/MedianBarChart.h"
#include "training/progress/ui/MedianLineChart.h"
#include "training/progress/ui/ProgressView.h"

#include <QAccessible>
#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QTableView>
#include <QTableWidget>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {
// Checks the progress view and its charts by what a screen reader or keyboard user would get from
// them: the Tab round, accessible names and descriptions, captions and heading widths. The view
// tests build a snapshot by hand, mark it available, pass it to ShowSnapshot and read the result
// back from the view's own widgets. The chart test needs no view or window and sets figures on
// each chart directly. The tests share only the GUI environment registered here, which gtest owns
// and sets up before the first test.
[[maybe_unused]] auto *const gui = ::testing::AddGlobalTestEnvironment(new guitest::GuiTestEnvironment);

TEST(ProgressViewReading, EveryTextPartIsATabStopReadByItsText)
{
    ProgressView view(3, 0);
    progressreport::Snapshot empty;
    empty.available = true;
    view.ShowSnapshot(empty);
    view.show();
    // Keyboard focus needs an active window, not just a visible one; without this wait
    // focusWidget() could be null.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&view));

    // A round of Tab from the first control.
    QWidget *first = QApplication::focusWidget();
    ASSERT_NE(first, nullptr);
    std::vector<QWidget *> stops{first};
    // Bounded, so a Tab order that never returns to the first control ends in the failed assertion
    // below instead of an endless loop. The break comes before push_back, so the first control is
    // listed once.
    for (int i = 0; i < 30; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        if (QApplication::focusWidget() == first)
            break;
        stops.push_back(QApplication::focusWidget());
    }
    ASSERT_EQ(QApplication::focusWidget(), first) << "the Tab round did not come back";
    const auto reached = [&](QWidget *w) { return std::find(stops.begin(), stops.end(), w) != stops.end(); };
    std::string round;
    for (QWidget *stop : stops)
        round += std::string(stop->metaObject()->className()) + " ";
    // Adds the class names, in Tab order, to each failure reported from here to the end of the
    // test.
    SCOPED_TRACE(round);
    EXPECT_TRUE(reached(view.AdvancementLabel()));
    EXPECT_TRUE(reached(view.StatusLabel()));
    EXPECT_TRUE(reached(view.LineChart()));
    EXPECT_TRUE(reached(view.BarChart()));
    EXPECT_TRUE(reached(view.SessionsTable()));
    // Covers the stops not named above too: whatever takes the focus must have a name to read.
    for (QWidget *stop : stops) {
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(stop);
        ASSERT_NE(iface, nullptr);
        EXPECT_FALSE(iface->text(QAccessible::Name).isEmpty()) << stop->metaObject()->className();
    }
    // The moving-on line and the status line are read by what they say.
    EXPECT_EQ(QAccessible::queryAccessibleInterface(view.AdvancementLabel())->text(QAccessible::Name),
              view.AdvancementLabel()->text());
    // The view was built with 3, and the line names the lesson after it.
    EXPECT_TRUE(view.AdvancementLabel()->text().contains(QStringLiteral("Lesson 4")));
    EXPECT_EQ(QAccessible::queryAccessibleInterface(view.StatusLabel())->text(QAccessible::Name),
              view.StatusLabel()->text());
}

TEST(ProgressViewReading, EachChartReadsAllItsFigures)
{
    AccuracyLineChart line;
    // Points go in oldest first: the last one, 92, is read as the latest session.
    line.SetPoints({70, 85, 92});
    EXPECT_EQ(line.accessibleDescription(), QStringLiteral("3 sessions, last 92 %. Oldest to newest: 70, 85, 92 %"));
    // Emptying a chart that had points must also replace its old description.
    line.SetPoints({});
    EXPECT_EQ(line.accessibleDescription(), QStringLiteral("No sessions"));
    EXPECT_EQ(line.Caption(), QStringLiteral("No sessions yet"));
    // A single point takes the singular "session" but still gets its list of figures.
    line.SetPoints({92});
    EXPECT_EQ(line.accessibleDescription(), QStringLiteral("1 session, last 92 %. Oldest to newest: 92 %"));

    CharacterBarChart bars;
    // Percentages are read as whole numbers, so 61.4 becomes 61 both in the "Worst" part and in
    // the list.
    bars.SetBars({{QStringLiteral("K"), 61.4}, {QStringLiteral("space"), 88}, {QStringLiteral("M"), 100}});
    EXPECT_EQ(bars.accessibleDescription(), QStringLiteral("Worst: K at 61 %. K 61 %, space 88 %, M 100 %"));
    // Tests the Tab bit alone, so a policy that also accepts clicks passes.
    EXPECT_EQ(line.focusPolicy() & Qt::TabFocus, Qt::TabFocus);
    EXPECT_EQ(bars.focusPolicy() & Qt::TabFocus, Qt::TabFocus);

    // The response times, as their twins read the accuracy.
    MedianLineChart medians;
    medians.SetPoints({1200, 950, 820}, 1000);
    EXPECT_EQ(medians.accessibleDescription(),
              QStringLiteral("3 runs, last 820 ms. Oldest to newest: 1200, 950, 820 ms"));
    medians.SetPoints({820}, 1000);
    EXPECT_EQ(medians.accessibleDescription(), QStringLiteral("1 run, last 820 ms. Oldest to newest: 820 ms"));
    MedianBarChart slowest;
    // For times the worst is the largest, 1400 over 640. Neither the flag nor the 1000 shows in
    // the text.
    slowest.SetBars({{QStringLiteral("Q"), 1400, false}, {QStringLiteral("K"), 640, true}}, 1000);
    EXPECT_EQ(slowest.accessibleDescription(), QStringLiteral("Slowest: Q at 1400 ms. Q 1400 ms, K 640 ms"));
    EXPECT_EQ(medians.focusPolicy() & Qt::TabFocus, Qt::TabFocus);
    EXPECT_EQ(slowest.focusPolicy() & Qt::TabFocus, Qt::TabFocus);
}
TEST(ProgressViewReading, TheChartNeverSaysThereAreNoSessionsBesideAListedOne)
{
    // One Send Practice session of free keying: listed, with no score to draw.
    ProgressView view(3, 0);
    progressreport::Snapshot snapshot;
    snapshot.available = true;
    SessionRecord keyed;
    // The sent characters and the accuracy keep their defaults here; the second record below sets
    // both and counts as scored.
    keyed.source = ProgressSource::Sending();
    keyed.startedAtSec = 1796119200;  // 2026-12-01 10:00 UTC
    keyed.seconds = 120;
    snapshot.sessions = {keyed};
    // The sources are worked out from the sessions, so they are computed again whenever the list
    // changes, as below.
    snapshot.sources = progressreport::Sources(snapshot.sessions);
    view.ShowSnapshot(snapshot);
    ASSERT_EQ(view.SessionsTable()->model()->rowCount(), 1);
    EXPECT_TRUE(view.LineChart()->Points().isEmpty());
    EXPECT_EQ(view.LineChart()->Caption(), QStringLiteral("No scored sessions (1 without a score)"));
    EXPECT_EQ(view.LineChart()->accessibleDescription(), QStringLiteral("No scored sessions; 1 without a score"));

    // A scored session beside it: both counted.
    SessionRecord scored = keyed;
    scored.sentChars = 40;
    scored.accuracyPct = 80;
    scored.startedAtSec = keyed.startedAtSec + 600;
    snapshot.sessions = {keyed, scored};
    snapshot.sources = progressreport::Sources(snapshot.sessions);
    view.ShowSnapshot(snapshot);
    // The first 1 counts the scored session drawn, the second the one left out: together the two
    // in the snapshot.
    EXPECT_EQ(view.LineChart()->Caption(), QStringLiteral("Sessions, oldest to newest (1; 1 without a score)"));
}
TEST(ProgressViewReading, EveryColumnHeadingIsReadableWhole)
{
    ProgressView view(3, 0);
    progressreport::Snapshot empty;
    empty.available = true;
    view.ShowSnapshot(empty);
    view.show();
    // Section widths need a window that is laid out, not one with the focus, so exposure is
    // enough.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    const auto tables = view.findChildren<QTableView *>();
    // Keeps the loop from passing with nothing to check. The search also finds QTableWidget, which
    // derives from QTableView.
    ASSERT_GE(tables.size(), 4);
    for (QTableView *table : tables) {
        QHeaderView *header = table->horizontalHeader();
        for (int i = 0; i < header->count(); ++i) {
            // Measured in the header's own font: a heading 60 px wide needs a section of at least
            // 68 px.
            const QString heading = table->model()->headerData(i, Qt::Horizontal).toString();
            // The text and a little room either side of it.
            EXPECT_GE(header->sectionSize(i), QFontMetrics(header->font()).horizontalAdvance(heading) + 8)
                << heading.toStdString();
        }
    }
}
}  // namespace
