// Progress through the real window: a lesson compared in the window is
// recorded and shows in the Progress view; Favour Weak Characters is a check
// box of its own, off at start; the histories it draws by are read from the
// store when it is turned on, not at start.

#include "shell/CChildView.h"
#include "shell/CMainFrame.h"
#include "shell/PaneEdit.h"
#include "shell/PracticeController.h"
#include "shell/ribbon/Ribbon.h"
#include "shell/ribbon/RibbonCheckBox.h"
#include "shell/ribbon/RibbonComboBox.h"
#include "support/AppHarness.h"
#include "support/GuiTestEnvironment.h"
#include "training/CommandIds.h"
#include "training/PracticeSession.h"
#include "training/progress/SqliteProgressStore.h"
#include "training/progress/ui/AccuracyLineChart.h"
#include "training/progress/ui/ProgressView.h"

#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QProcess>
#include <QTableView>
#include <QTableWidget>
#include <QtTest/QTest>
#include <gtest/gtest.h>

namespace {
[[maybe_unused]] auto *const gui = ::testing::AddGlobalTestEnvironment(new guitest::GuiTestEnvironment);

class ProgressCommandsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(app.Start());
        Session().SetWallClock([this] { return kStartSec + PlayedMs() / 1000; });
        Session().SetIdleWait([] {});
    }
    CChildView &View() { return app.View(); }
    PracticeController &Practice() { return app.Practice(); }
    PracticeSession &Session() { return Practice().Session(); }
    Ribbon &GetRibbon() { return app.GetRibbon(); }

    int64_t PlayedMs() const { return app.audioLog.PlayedMs(); }
    void Pick(int id, int index)
    {
        RibbonComboBox *list = GetRibbon().FindLast<RibbonComboBox>(id);
        ASSERT_NE(list, nullptr);
        list->SelectItem(index);
        GetRibbon().SendCommand(id);
    }
    ProgressView *OpenView()
    {
        GetRibbon().SendCommand(cmd::ID_BT_PROGRESS);
        return app.Frame().findChild<ProgressView *>(QStringLiteral("ProgressView"));
    }

    // Runs the window until the condition holds; false after timeoutMs.
    template <class Condition>
    static bool WaitFor(Condition condition, int timeoutMs = 5000)
    {
        QElapsedTimer wait;
        wait.start();
        while (!condition() && wait.elapsed() < timeoutMs)
            QTest::qWait(10);
        return condition();
    }
    // Shows that source in the view, as the learner picks it from the list; false when it is not listed.
    static bool ShowSource(ProgressView *view, const QString &label)
    {
        const int index = view->SourceList()->findText(label);
        if (index < 0)
            return false;
        view->SourceList()->setCurrentIndex(index);
        return true;
    }

    static constexpr int64_t kStartSec = 1765800000;
    AppHarness app;
};

TEST_F(ProgressCommandsTest, LessonComparedInTheWindowShowsInTheProgressView)
{
    ASSERT_TRUE(app.ChooseDevice(QStringLiteral("Speakers")));
    Pick(cmd::ID_CB_LESSONS, 20);  // "Lesson 21 (22 chars)"
    Pick(cmd::ID_CB_CHARMODE, 1);  // MFJ
    Session()._iLessonLength = 1;

    ProgressView *view = OpenView();
    ASSERT_NE(view, nullptr);
    // Read: the status line is hidden (sessions to show) or says why there are none.
    ASSERT_TRUE(WaitFor([view] {
        return view->StatusLabel()->isHidden() || !view->StatusLabel()->text().startsWith(QStringLiteral("Reading"));
    }));
    // The test-mode progress file keeps the sessions of earlier runs and other
    // tests: count those of this lesson, with the lesson shown.
    const int before =
        ShowSource(view, QStringLiteral("Lesson 21 (MFJ)")) ? view->SessionsTable()->model()->rowCount() : 0;

    GetRibbon().SendCommand(cmd::ID_ACTIONS_STARTCW);
    const QString sent = View().UpperPane()->toPlainText();
    ASSERT_FALSE(sent.isEmpty());
    QString copy = sent;
    copy.remove(QLatin1Char(' '));
    copy = copy.left(10);
    const QChar firstSent = copy.at(0);
    copy[0] = copy[0] == QLatin1Char('5') ? QLatin1Char('6') : QLatin1Char('5');  // one error
    QTest::keyClicks(View().LowerPane(), copy);
    GetRibbon().SendCommand(cmd::ID_ACTIONS_COMPARETEXT);
    ASSERT_EQ(app.messages.shown.size(), 1u);
    const QString score = app.messages.shown[0].text;  // "1 Errors of N Chars P% Correct"
    const QString pct = score.section(QLatin1Char(' '), 5, 5).remove(QLatin1Char('%'));
    const QString chars = score.section(QLatin1Char(' '), 3, 3);

    // The open view is refreshed once the result is kept (it keeps the source
    // shown; a first session of the lesson is picked from the list).
    ASSERT_TRUE(WaitFor([view] { return view->SourceList()->findText(QStringLiteral("Lesson 21 (MFJ)")) >= 0; }));
    ASSERT_TRUE(ShowSource(view, QStringLiteral("Lesson 21 (MFJ)")));
    ASSERT_TRUE(WaitFor([view, before] { return view->SessionsTable()->model()->rowCount() == before + 1; }))
        << view->SessionsTable()->model()->rowCount() << " rows, " << before << " before";
    EXPECT_EQ(view->SourceList()->currentText(), QStringLiteral("Lesson 21 (MFJ)"));
    const QAbstractItemModel *sessions = view->SessionsTable()->model();
    // Newest first. Scored positionally in the box; the view leads with the
    // aligned score (the untyped rest of the lesson counts as missed there)
    // and shows the box's figure beside it.
    EXPECT_EQ(sessions->index(0, 4).data().toString(), QStringLiteral("alignment"));
    EXPECT_EQ(sessions->index(0, 5).data().toString(), pct);
    EXPECT_LT(sessions->index(0, 1).data().toInt(), pct.toInt());
    EXPECT_EQ(view->LineChart()->PositionalPoints().last(), pct.toInt());
    EXPECT_EQ(view->LineChart()->Points().last(), sessions->index(0, 1).data().toInt());
    // The character typed wrongly shows among the confusions.
    bool found = false;
    for (int row = 0; row < view->ConfusionsTable()->rowCount(); ++row)
        found = found || view->ConfusionsTable()->item(row, 0)->text() ==
                             QStringLiteral("sent %1, typed %2").arg(firstSent).arg(copy.at(0));
    EXPECT_TRUE(found);
    EXPECT_FALSE(view->AdvancementLabel()->text().isEmpty());

    // telvaro-cw reads the same file (the window's data folder, here that of test mode).
    QProcess tool;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_DATA_HOME"), QDir::homePath() + QStringLiteral("/.qttest/share"));
    tool.setProcessEnvironment(env);
    tool.start(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("telvaro-cw")),
               {QStringLiteral("--export-progress"), QStringLiteral("-")});
    ASSERT_TRUE(tool.waitForFinished(60000));
    const QStringList rows =
        QString::fromUtf8(tool.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_GE(rows.size(), 2);
    EXPECT_EQ(rows.first(), QStringLiteral("started_at,source,lesson,char_mode,speed_wpm,eff_wpm,tone_hz,seconds,"
                                           "sent_chars,errors,accuracy_pct,sent_wpm,decoded_chars,aligned_chars,"
                                           "aligned_errors,aligned_pct"));
    // The positional columns as before, the aligned score as the view shows it.
    const QString aligned = QStringLiteral("%1,%2,%3")
                                .arg(sessions->index(0, 2).data().toString(), sessions->index(0, 3).data().toString(),
                                     sessions->index(0, 1).data().toString());
    bool exported = false;
    for (const QString &row : rows)
        exported = exported || (row.startsWith(QStringLiteral("2025-12-15T12:00:00Z,lesson,21,MFJ,")) &&
                                row.endsWith(QStringLiteral(",%1,1,%2,,,%3").arg(chars, pct, aligned)));
    EXPECT_TRUE(exported) << rows.join(QLatin1Char('\n')).toStdString();
}

TEST_F(ProgressCommandsTest, FavourWeakCharactersIsOffAtStartAndTogglesFromItsCheckBox)
{
    RibbonCheckBox *box = GetRibbon().FindLast<RibbonCheckBox>(cmd::ID_CH_FAVOURWEAK);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(), QStringLiteral("Favour Weak Characters"));
    EXPECT_FALSE(Session()._bFavourWeak);
    app.Frame().show();
    QTest::mouseClick(box, Qt::LeftButton);
    EXPECT_TRUE(Session()._bFavourWeak);
    QTest::mouseClick(box, Qt::LeftButton);
    EXPECT_FALSE(Session()._bFavourWeak);
}

TEST_F(ProgressCommandsTest, FavourWeakCharactersReadsTheHistoriesWhenTurnedOnNotAtStart)
{
    // An answer in the store before the window starts: Q, answered wrong.
    app.Stop();
    {
        SqliteProgressStore store(SqliteProgressStore::DefaultPath());
        ASSERT_TRUE(IProgressStore::CanRecord(store.Open())) << store.Problem().toStdString();
        AnswerRecord answer;
        answer.answeredAtMs = QDateTime::currentMSecsSinceEpoch();
        answer.runStartedAtMs = answer.answeredAtMs - 1000;
        answer.source = QStringLiteral("lesson");
        answer.lesson = 2;
        answer.item = QStringLiteral("Q");
        answer.typed = QStringLiteral("Y");
        answer.correct = false;
        answer.responseMs = 900;
        ASSERT_TRUE(store.RecordAnswer(answer)) << store.Problem().toStdString();
    }
    ASSERT_TRUE(app.Start());
    app.Frame().show();
    // Nothing at start wants the histories: they are not read.
    QTest::qWait(500);
    EXPECT_TRUE(Session().CharHistoryMap().empty());

    RibbonCheckBox *box = GetRibbon().FindLast<RibbonCheckBox>(cmd::ID_CH_FAVOURWEAK);
    ASSERT_NE(box, nullptr);
    QTest::mouseClick(box, Qt::LeftButton);
    ASSERT_TRUE(Session()._bFavourWeak);
    ASSERT_TRUE(WaitFor([this] { return Session().CharHistoryMap().count(int32_t('Q')) == 1; }))
        << "the answers in the store were not read for the weighted draw";
    EXPECT_GE(Session().CharHistoryMap().at(int32_t('Q')).wrong, 1);
}
}  // namespace
