// Instant Recognition in a real window (Xvfb, openbox, xcb): Lesson 2 is
// practised with real key presses through XTEST (xdotool), answering right,
// then wrong, then not at all; each verdict is found in the upper pane, in
// the progress file the window wrote and in what telvaro-cw --export-answers
// reads from that file.
//
// The sound device is the recording fake, made to take a buffer's real time.

#include "shell/CChildView.h"
#include "shell/CMainFrame.h"
#include "shell/PracticeController.h"
#include "shell/RecognitionCommands.h"
#include "shell/ribbon/Ribbon.h"
#include "shell/ribbon/RibbonComboBox.h"
#include "shell/ribbon/RibbonEditBox.h"
#include "support/AppHarness.h"
#include "support/GuiTestEnvironment.h"
#include "support/RealDisplay.h"
#include "support/ToolRun.h"
#include "training/CommandIds.h"
#include "training/PracticeSession.h"
#include "training/progress/SqliteProgressStore.h"
#include "training/recognition/RecognitionRun.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {
[[maybe_unused]] auto *const display = ::testing::AddGlobalTestEnvironment(new realdisplay::RealDisplay);
[[maybe_unused]] auto *const gui = ::testing::AddGlobalTestEnvironment(new guitest::GuiTestEnvironment);

void Xdo(const QStringList &commands)
{
    QProcess::startDetached(QStringLiteral("xdotool"), commands);
}

TEST(InstantRecognition, LessonTwoAnsweredRightWrongAndLateThroughRealKeys)
{
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    AppHarness app;
    app.PlayInRealTime();  // a buffer takes as long as it sounds
    ASSERT_TRUE(app.Start());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&app.Frame()));
    Ribbon &ribbon = app.GetRibbon();
    ASSERT_TRUE(app.ChooseDevice(QStringLiteral("Speakers")));
    PracticeSession &session = app.Practice().Session();
    session._iLesson = 1;  // Lesson 2: K M R
    session._iSpeed = session._iSpeedEff = 20;
    for (RibbonEditBox *limit : ribbon.FindAll<RibbonEditBox>(cmd::ID_SP_RECOGNITION_LIMIT))
        limit->SetEditText(QStringLiteral("1500"));
    ribbon.SendCommand(cmd::ID_SP_RECOGNITION_LIMIT);
    ASSERT_EQ(app.Practice().Recognition().Settings().limitMs, 1500);
    QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), QStringLiteral("--sync"),
                                                  QString::number(app.Frame().window()->winId())});
    ASSERT_TRUE(QTest::qWaitForWindowActive(&app.Frame(), 5000));

    RecognitionCommands &recognition = app.Practice().Recognition();
    // Answers: the first right, the second wrong, the third not at all; then Stop.
    QStringList items;
    int keyed = -1;  // the answer index a key was sent for
    bool stopSent = false;
    QTimer driver;
    driver.setInterval(20);
    QObject::connect(&driver, &QTimer::timeout, [&] {
        const RecognitionRun *run = recognition.CurrentRun();
        if (!run)
            return;
        const RecognitionPractice &p = run->Practice();
        const int answered = int(p.Answers().size());
        if (answered >= 3 && !stopSent) {
            stopSent = true;
            Xdo({QStringLiteral("key"), QStringLiteral("ctrl+s")});
            return;
        }
        if (p.CurrentState() != RecognitionPractice::State::Waiting || keyed == answered || answered >= 2)
            return;
        keyed = answered;
        const QString item = p.CurrentItem().toLower();
        items << item;
        const QString key =
            answered == 0 ? item : (item == QLatin1String("k") ? QStringLiteral("m") : QStringLiteral("k"));
        Xdo({QStringLiteral("key"), key});
    });
    driver.start();
    const int64_t startedMs = QDateTime::currentMSecsSinceEpoch();
    QTimer::singleShot(0, [&ribbon] { ribbon.SendCommand(cmd::ID_BT_INSTANT_RECOGNITION); });
    EXPECT_TRUE(QTest::qWaitFor([&] { return stopSent && !recognition.IsRunning(); }, 60000));
    driver.stop();

    ASSERT_GE(items.size(), 2);
    const QString pane = app.View().UpperText();
    EXPECT_TRUE(pane.contains(items[0].toUpper() + QStringLiteral("  right  "))) << pane.toStdString();
    EXPECT_TRUE(pane.contains(items[1].toUpper() + QStringLiteral("  wrong  typed "))) << pane.toStdString();
    EXPECT_TRUE(pane.contains(QStringLiteral("  late  typed nothing"))) << pane.toStdString();
    EXPECT_TRUE(pane.contains(QStringLiteral("Items: 3"))) << pane.toStdString();
    ASSERT_NE(recognition.SummaryBox(), nullptr);
    EXPECT_TRUE(recognition.SummaryBox()->text().contains(QStringLiteral("Right: 1")));
    EXPECT_FALSE(session._bSending);

    // The window's progress file holds the three answers (of this run: the
    // file may hold earlier runs').
    QList<AnswerRecord> answers;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            SqliteProgressStore store(SqliteProgressStore::DefaultPath());
            store.Open();
            answers = store.Answers(startedMs);
            return answers.size() >= 3;
        },
        10000));
    ASSERT_EQ(answers.size(), 3);
    EXPECT_EQ(answers[0].item, items[0].toUpper());
    EXPECT_EQ(answers[0].typed, items[0].toUpper());
    EXPECT_TRUE(answers[0].correct);
    EXPECT_GE(answers[0].responseMs, 0);
    EXPECT_EQ(answers[1].item, items[1].toUpper());
    EXPECT_FALSE(answers[1].correct);
    EXPECT_GE(answers[1].responseMs, 0);
    EXPECT_FALSE(answers[2].correct);
    EXPECT_EQ(answers[2].responseMs, -1);
    for (const AnswerRecord &a : answers) {
        EXPECT_EQ(a.source, QStringLiteral("lesson"));
        EXPECT_EQ(a.lesson, 2);
        EXPECT_EQ(a.runStartedAtMs, answers[0].runStartedAtMs);
        EXPECT_TRUE(QStringLiteral("KMR").contains(a.item)) << a.item.toStdString();
    }
    app.Stop();

    // The command line exports the same three verdicts from a copy of that file.
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString copy = QDir(home.path()).filePath(QStringLiteral("data/Marlund/Telvaro/progress.sqlite"));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(copy).absolutePath()));
    ASSERT_TRUE(QFile::copy(SqliteProgressStore::DefaultPath(), copy));
    const ToolRun exported =
        toolrun::RunTelvaroCwIn(home.path(), {QStringLiteral("--export-answers"), QStringLiteral("-")});
    ASSERT_EQ(exported.exitCode, 0) << exported.err.toStdString();
    const QStringList rows = QString::fromUtf8(exported.out).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_GE(rows.size(), 4) << exported.out.toStdString();
    EXPECT_EQ(rows[0].trimmed(), QStringLiteral("answered_at,source,lesson,item,typed,correct,response_ms"));
    const QStringList last = rows.mid(rows.size() - 3);
    // item, typed, correct, response_ms of this run's answers, in order
    const auto fields = [](const QString &row) { return row.trimmed().split(QLatin1Char(',')).mid(3); };
    EXPECT_EQ(fields(last[0]).mid(0, 3), (QStringList{answers[0].item, answers[0].item, QStringLiteral("1")}))
        << last[0].toStdString();
    EXPECT_EQ(fields(last[1]).value(2), QStringLiteral("0")) << last[1].toStdString();
    EXPECT_EQ(fields(last[2]).mid(1), (QStringList{QString(), QStringLiteral("0"), QString()}))
        << last[2].toStdString();
}
}  // namespace
