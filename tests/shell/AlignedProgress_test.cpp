// One score everywhere, in a real window: a private X server (Xvfb) with
// openbox, the window on Qt's xcb platform, every key and click sent as real
// input through XTEST (xdotool). With Aligned Scoring on, the learner copies a
// lesson with one letter dropped; the Progress view then shows, as the
// session's accuracy, the very figure the score box gave. With it off, the
// score box stays positional and the status bar adds the aligned figure.
//
// The tools are installed by scripts/deps.sh; a machine without them fails
// here instead of skipping.

#include "shell/CChildView.h"
#include "shell/CMainFrame.h"
#include "shell/PaneEdit.h"
#include "shell/PracticeController.h"
#include "shell/ribbon/Ribbon.h"
#include "shell/ribbon/RibbonCheckBox.h"
#include "support/AppHarness.h"
#include "support/GuiTestEnvironment.h"
#include "support/RealDisplay.h"
#include "training/CommandIds.h"
#include "training/PracticeSession.h"
#include "training/progress/SqliteProgressStore.h"
#include "training/progress/ui/AccuracyLineChart.h"
#include "training/progress/ui/ProgressView.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QRegularExpression>
#include <QTabBar>
#include <QTableView>
#include <QTimer>
#include <QtTest/QTest>
#include <gtest/gtest.h>

namespace {
using realdisplay::RealDisplay;

[[maybe_unused]] auto *const display =
    ::testing::AddGlobalTestEnvironment(new RealDisplay(QStringLiteral("1920x1080x24")));
[[maybe_unused]] auto *const gui = ::testing::AddGlobalTestEnvironment(new guitest::GuiTestEnvironment);

// What a score counts of the sent text: up to its last sign, trailing
// whitespace left out.
int CountedChars(const QString &sent)
{
    qsizetype end = sent.size();
    while (end > 0 && sent.at(end - 1).isSpace())
        --end;
    return int(end);
}

struct Score {
    int errors = -1;
    int chars = -1;
    int pct = -1;
};

// "1 Errors of 57 Chars 98% Correct" read back.
Score ReadScore(const QString &message)
{
    static const QRegularExpression form(QStringLiteral("^(\\d+) Errors of (\\d+) Chars (\\d+)% Correct$"));
    const QRegularExpressionMatch m = form.match(message);
    if (!m.hasMatch())
        return {};
    return {m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt()};
}

class AlignedProgressTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
        // This program's own home: start each test with no history.
        QCoreApplication::setOrganizationName(QStringLiteral("Marlund"));
        QCoreApplication::setApplicationName(QStringLiteral("Telvaro"));
        for (const char *suffix : {"", "-wal", "-shm", "-journal"})
            QFile::remove(SqliteProgressStore::DefaultPath() + QLatin1String(suffix));
        ASSERT_TRUE(app.Start());
        app.Frame().resize(1800, 900);
        app.Frame().show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&app.Frame()));
        ASSERT_TRUE(app.ChooseDevice(QStringLiteral("Speakers")));
        // The recording device plays at once; the lesson's clock runs by what it played.
        Session().SetWallClock([this] { return kStartSec + app.audioLog.PlayedMs() / 1000; });
        Session().SetIdleWait([] {});
        Session()._iLessonLength = 1;
        ActivateFrame();
    }
    void TearDown() override { app.Stop(); }

    PracticeSession &Session() { return app.Practice().Session(); }
    Ribbon &GetRibbon() { return app.GetRibbon(); }

    void ActivateFrame()
    {
        ASSERT_TRUE(Xdo({"windowactivate", "--sync", QString::number(app.Frame().winId())}));
        ASSERT_TRUE(QTest::qWaitForWindowActive(&app.Frame(), 5000));
    }

    // Runs xdotool while the window goes on running; true when it ended well.
    bool Xdo(const QStringList &commands, int timeoutMs = 20000) { return realdisplay::Xdo(commands, timeoutMs); }
    bool ClickAt(const QWidget *widget, QPoint local)
    {
        const QPoint at = widget->mapToGlobal(local);
        return Xdo({"mousemove", QString::number(at.x()), QString::number(at.y()), "sleep", "0.1", "click", "1"});
    }

    void ShowTraining()
    {
        QTabBar *tabs = GetRibbon().Tabs();
        int training = -1;
        for (int i = 0; i < tabs->count(); ++i)
            if (tabs->tabText(i).remove(QLatin1Char('&')) == QStringLiteral("Training"))
                training = i;
        ASSERT_GE(training, 0);
        ASSERT_TRUE(ClickAt(tabs, tabs->tabRect(training).center()));
    }
    // The Training tab, then its Aligned Scoring box, clicked as a person would.
    void ClickAlignedScoring()
    {
        ASSERT_NO_FATAL_FAILURE(ShowTraining());
        RibbonCheckBox *box = GetRibbon().FindLast<RibbonCheckBox>(cmd::ID_CH_ALIGNEDSCORING);
        ASSERT_NE(box, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([box] { return box->isVisible(); }, 3000));
        const bool before = Session()._bAlignedScoring;
        ASSERT_TRUE(ClickAt(box, QPoint(6, box->height() / 2)));
        ASSERT_NE(Session()._bAlignedScoring, before) << "the click did not reach the box";
    }

    // Ctrl+Enter runs a lesson (at once, on the recording device); the copy is
    // the sent text with its second sign dropped, typed through XTEST; F7
    // compares. The score box's text.
    QString LessonCopiedWithOneDrop(QString *sent)
    {
        app.messages.shown.clear();
        app.messages.answer = IMessageBox::Yes;  // "You Havent compared!": go on
        EXPECT_TRUE(Xdo({"key", "ctrl+Return"}));
        EXPECT_TRUE(QTest::qWaitFor([this] { return !Session()._bSending; }, 10000));
        *sent = app.View().UpperPane()->toPlainText();
        QString copy = *sent;
        qsizetype sign = 1;
        while (sign < copy.size() && copy.at(sign).isSpace())
            ++sign;
        copy.remove(sign, 1);  // the first sign after the first
        app.messages.shown.clear();
        EXPECT_TRUE(ClickAt(app.View().LowerPane(), QPoint(20, 20)));
        EXPECT_TRUE(Xdo({"type", "--delay", "8", copy.simplified().toLower()}));
        EXPECT_TRUE(Xdo({"key", "F7"}));
        EXPECT_TRUE(QTest::qWaitFor([this] { return !app.messages.shown.empty(); }, 5000));
        return app.messages.shown.empty() ? QString() : app.messages.shown.back().text;
    }

    static constexpr int64_t kStartSec = 1765800000;
    AppHarness app;
};
}  // namespace

TEST_F(AlignedProgressTest, TheProgressViewShowsTheAlignedScoreThatCompareTextShowed)
{
    ASSERT_NO_FATAL_FAILURE(ClickAlignedScoring());
    ASSERT_TRUE(Session()._bAlignedScoring);

    QString sent;
    const QString message = LessonCopiedWithOneDrop(&sent);
    const Score score = ReadScore(message);
    ASSERT_GE(score.pct, 0) << message.toStdString();
    // One sign dropped: one error among the sent text's characters up to its
    // last sign, the share right rounded down, and never 100 %.
    const int chars = CountedChars(sent);
    ASSERT_GT(chars, 20) << sent.toStdString();
    EXPECT_EQ(score.errors, 1) << message.toStdString();
    EXPECT_EQ(score.chars, chars) << message.toStdString();
    EXPECT_EQ(score.pct, (chars - 1) * 100 / chars) << message.toStdString();
    EXPECT_LT(score.pct, 100);

    // F10 opens the Progress view over the window.
    ActivateFrame();
    ASSERT_TRUE(Xdo({"key", "F10"}));
    ProgressView *view = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return (view = app.Frame().findChild<ProgressView *>(QStringLiteral("ProgressView"))) != nullptr; },
        5000));
    const QString lesson = ProgressSource::Lesson(Session()._iLesson, Session()._iCharMode).Label();
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->SourceList()->currentText() == lesson; }, 5000))
        << view->SourceList()->currentText().toStdString();
    const QAbstractItemModel *sessions = view->SessionsTable()->model();
    ASSERT_TRUE(QTest::qWaitFor([&] { return sessions->rowCount() > 0; }, 5000));
    // Newest first: the session just compared.
    EXPECT_EQ(sessions->index(0, 1).data().toString(), QString::number(score.pct));
    EXPECT_EQ(sessions->index(0, 2).data().toString(), QString::number(score.chars));
    EXPECT_EQ(sessions->index(0, 3).data().toString(), QStringLiteral("1"));
    EXPECT_EQ(sessions->index(0, 4).data().toString(), QStringLiteral("alignment"));
    ASSERT_FALSE(view->LineChart()->Points().isEmpty());
    EXPECT_EQ(view->LineChart()->Points().last(), score.pct);
    // The positional figure stands beside it: the one dropped sign shifts the
    // rest of its group, so it is lower.
    EXPECT_LT(sessions->index(0, 5).data().toInt(), score.pct);
    EXPECT_EQ(view->LineChart()->PositionalPoints().last(), sessions->index(0, 5).data().toInt());
    view->close();
}

TEST_F(AlignedProgressTest, APositionalScoreFarFromTheAlignedOneGetsItsHintInTheStatusBar)
{
    ASSERT_FALSE(Session()._bAlignedScoring);
    ASSERT_NO_FATAL_FAILURE(ShowTraining());  // where the hint points
    QLabel *hint = app.Frame().ScoreHintPane();
    ASSERT_NE(hint, nullptr);
    EXPECT_TRUE(hint->isHidden());

    QString sent;
    const QString message = LessonCopiedWithOneDrop(&sent);
    const Score positional = ReadScore(message);
    ASSERT_GE(positional.pct, 0) << message.toStdString();
    const int chars = CountedChars(sent);
    const int aligned = (chars - 1) * 100 / chars;
    // The score box is the positional one, as ever, and so is the score pane.
    EXPECT_EQ(app.Frame().ScorePane()->text(), message);
    // The sign dropped at the start shifts every later position.
    ASSERT_GE(aligned - positional.pct, 10) << message.toStdString();
    ASSERT_TRUE(hint->isVisible());
    EXPECT_EQ(hint->text(), QStringLiteral("By alignment: %1% Correct. Aligned Scoring: Training category, "
                                           "Scoring panel.")
                                .arg(aligned));

    // A copy whose two scores agree clears the hint.
    app.messages.shown.clear();
    app.View().SetUpperText(QStringLiteral("KMR KRM"));
    app.View().SetLowerText(QString());
    ASSERT_TRUE(ClickAt(app.View().LowerPane(), QPoint(20, 20)));
    ASSERT_TRUE(Xdo({"type", "kms krm"}));
    ASSERT_TRUE(Xdo({"key", "F7"}));
    ASSERT_TRUE(QTest::qWaitFor([this] { return !app.messages.shown.empty(); }, 5000));
    EXPECT_EQ(app.messages.shown.back().text, QStringLiteral("1 Errors of 7 Chars 86% Correct"));
    EXPECT_TRUE(hint->isHidden());
}
