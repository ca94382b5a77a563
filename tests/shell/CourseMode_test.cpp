// Course Mode through the real window: a check box of the Progress panel,
// off at first and kept in the settings; once the last three counting
// sessions of the current lesson reached 90 %, Start Lesson offers the next
// lesson, and Yes moves on to it while No keeps the current one.

#include "shell/CChildView.h"
#include "shell/CMainFrame.h"
#include "shell/CTelvaroApp.h"
#include "shell/PaneEdit.h"
#include "shell/PracticeController.h"
#include "shell/ProgressCommands.h"
#include "shell/ribbon/Ribbon.h"
#include "shell/ribbon/RibbonCheckBox.h"
#include "shell/ribbon/RibbonComboBox.h"
#include "support/AppHarness.h"
#include "support/GuiTestEnvironment.h"
#include "training/AlignedComparison.h"
#include "training/CommandIds.h"
#include "training/IProfileStore.h"
#include "training/PracticeSession.h"
#include "training/progress/CourseMode.h"
#include "training/progress/SqliteProgressStore.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QtTest/QTest>
#include <gtest/gtest.h>

namespace {
[[maybe_unused]] auto *const gui = ::testing::AddGlobalTestEnvironment(new guitest::GuiTestEnvironment);

// Lessons no other test practises: the shared test-mode progress file keeps
// every run's sessions, and these tests only ever add to them as below.
constexpr int kReadyLesson = 36;     // "Lesson 37", MFJ: always ready for Lesson 38
constexpr int kNotReadyLesson = 34;  // "Lesson 35", MFJ: its newest session is below 90 %
constexpr int kMfj = 1;

class CourseModeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(app.Start());
        Prepare();
    }
    void Prepare()
    {
        Session().SetWallClock([this] { return kStartSec + app.audioLog.PlayedMs() / 1000; });
        Session().SetIdleWait([] {});
        ASSERT_TRUE(app.ChooseDevice(QStringLiteral("Speakers")));
        Session()._iLessonLength = 1;
    }
    PracticeController &Practice() { return app.Practice(); }
    PracticeSession &Session() { return Practice().Session(); }
    Ribbon &GetRibbon() { return app.GetRibbon(); }
    const CourseMode &Course() { return *Practice().Progress().Course(); }

    void Pick(int id, int index)
    {
        RibbonComboBox *list = GetRibbon().FindLast<RibbonComboBox>(id);
        ASSERT_NE(list, nullptr);
        list->SelectItem(index);
        GetRibbon().SendCommand(id);
    }
    // Clicks the check box as the learner does.
    void ClickCourseMode()
    {
        RibbonCheckBox *box = GetRibbon().FindLast<RibbonCheckBox>(cmd::ID_CH_COURSEMODE);
        ASSERT_NE(box, nullptr);
        app.Frame().show();
        QTest::mouseClick(box, Qt::LeftButton);
    }
    // Sessions of 5 minutes and 60 characters at `pct` % by alignment, newest of all.
    static void Keep(int lessonIndex, int count, int errors)
    {
        SqliteProgressStore store(SqliteProgressStore::DefaultPath());
        ASSERT_TRUE(IProgressStore::CanRecord(store.Open())) << store.Problem().toStdString();
        const QString sent = QString(60, QLatin1Char('K'));
        QString typed = sent;
        for (int i = 0; i < errors; ++i)
            typed[i * 2] = QLatin1Char('M');
        for (int n = 0; n < count; ++n) {
            SessionRecord r;
            r.startedAtSec = QDateTime::currentSecsSinceEpoch() + n;
            r.source = ProgressSource::Lesson(lessonIndex, kMfj);
            r.speedWpm = 20;
            r.effWpm = 20;
            r.toneHz = 700;
            r.seconds = 300;
            r.sentChars = 60;
            r.errors = errors;
            r.accuracyPct = 100 - errors * 100 / 60;
            r.sentAligned = sent;
            r.typedAligned = typed;
            r.SetAligned(AlignedComparison::Compare(sent, typed));
            ASSERT_TRUE(store.Record(r));
        }
    }
    template <class Condition>
    static bool WaitFor(Condition condition, int timeoutMs = 5000)
    {
        QElapsedTimer wait;
        wait.start();
        while (!condition() && wait.elapsed() < timeoutMs)
            QTest::qWait(10);
        return condition();
    }
    int StoredLesson()
    {
        return app.App().Store().GetProfileInt(QStringLiteral("SETTINGS"), QStringLiteral("LESSON"), -1);
    }
    QStringList Questions() const
    {
        QStringList texts;
        for (const RecordingMessageBox::Shown &shown : app.messages.shown)
            texts << shown.text;
        return texts;
    }

    static constexpr int64_t kStartSec = 1765800000;
    AppHarness app;
};

TEST_F(CourseModeTest, YesMovesOnToTheNextLessonStoresItAndStartsIt)
{
    Keep(kReadyLesson, 3, 2);  // 58 of 60: 96 %
    Pick(cmd::ID_CB_LESSONS, kReadyLesson);
    Pick(cmd::ID_CB_CHARMODE, kMfj);
    ClickCourseMode();
    ASSERT_TRUE(Course().On());
    ASSERT_TRUE(WaitFor([this] { return Course().Known(); }));

    app.messages.answer = IMessageBox::Yes;
    GetRibbon().SendCommand(cmd::ID_ACTIONS_STARTCW);

    ASSERT_EQ(app.messages.shown.size(), 1u) << Questions().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(app.messages.shown[0].text, QStringLiteral("Ready for Lesson 38 \u2014 move on?"));
    EXPECT_EQ(app.messages.shown[0].caption, QStringLiteral("Morse Trainer"));
    EXPECT_EQ(app.messages.shown[0].buttons, IMessageBox::Buttons::YesNo);
    EXPECT_EQ(Session()._iLesson, kReadyLesson + 1);
    EXPECT_EQ(GetRibbon().FindLast<RibbonComboBox>(cmd::ID_CB_LESSONS)->GetCurSel(), kReadyLesson + 1);
    EXPECT_EQ(StoredLesson(), kReadyLesson + 1);
    // The lesson ran, and as Lesson 38: its result would be recorded under it.
    EXPECT_FALSE(app.View().UpperPane()->toPlainText().isEmpty());
    EXPECT_FALSE(Session()._bCompared);
}

TEST_F(CourseModeTest, NoStartsTheCurrentLesson)
{
    Keep(kReadyLesson, 3, 0);
    Pick(cmd::ID_CB_LESSONS, kReadyLesson);
    Pick(cmd::ID_CB_CHARMODE, kMfj);
    ClickCourseMode();
    ASSERT_TRUE(WaitFor([this] { return Course().Known(); }));

    app.messages.answer = IMessageBox::No;
    GetRibbon().SendCommand(cmd::ID_ACTIONS_STARTCW);
    ASSERT_EQ(Questions(), QStringList{QStringLiteral("Ready for Lesson 38 \u2014 move on?")});
    EXPECT_EQ(Session()._iLesson, kReadyLesson);
    EXPECT_EQ(StoredLesson(), kReadyLesson);
    EXPECT_FALSE(app.View().UpperPane()->toPlainText().isEmpty());
}

TEST_F(CourseModeTest, OffAtFirstKeptInTheSettingsAndSilentWhileNotReady)
{
    Keep(kReadyLesson, 3, 0);
    Keep(kNotReadyLesson, 1, 12);  // the newest: 80 %
    RibbonCheckBox *box = GetRibbon().FindLast<RibbonCheckBox>(cmd::ID_CH_COURSEMODE);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(), QStringLiteral("Course Mode"));
    EXPECT_FALSE(Course().On());

    // Off: a ready lesson starts without a question.
    Pick(cmd::ID_CB_LESSONS, kReadyLesson);
    Pick(cmd::ID_CB_CHARMODE, kMfj);
    app.messages.answer = IMessageBox::Yes;
    GetRibbon().SendCommand(cmd::ID_ACTIONS_STARTCW);
    EXPECT_TRUE(app.messages.shown.empty()) << Questions().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(Session()._iLesson, kReadyLesson);

    // On, over a lesson that is not ready: only the question about the text not compared.
    ClickCourseMode();
    ASSERT_TRUE(Course().On());
    ASSERT_TRUE(WaitFor([this] { return Course().Known(); }));
    Pick(cmd::ID_CB_LESSONS, kNotReadyLesson);
    GetRibbon().SendCommand(cmd::ID_ACTIONS_STARTCW);
    ASSERT_EQ(app.messages.shown.size(), 1u) << Questions().join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(app.messages.shown[0].text.startsWith(QStringLiteral("Ready for Lesson")));
    EXPECT_EQ(Session()._iLesson, kNotReadyLesson);

    // Kept: the next start of the window has it on, and the box shows it.
    EXPECT_EQ(app.App().Store().GetProfileInt(CourseMode::kSection, CourseMode::kKey, 0), 1);
    app.Stop();
    ASSERT_TRUE(app.Start());
    EXPECT_TRUE(Course().On());
    app.Frame().UpdateCommandStates();
    EXPECT_TRUE(GetRibbon().FindLast<RibbonCheckBox>(cmd::ID_CH_COURSEMODE)->IsChecked());
    ClickCourseMode();
    EXPECT_FALSE(Course().On());
    EXPECT_EQ(app.App().Store().GetProfileInt(CourseMode::kSection, CourseMode::kKey, 1), 0);
}
}  // namespace
