// The Recognition panel in the window (offscreen): its settings are kept,
// only answering keys reach the practice (no modifiers alone, auto-repeats or
// shortcut keys), a progress file that cannot be written leaves the
// practice running with one note in the status bar, and the answers kept
// before are read at the first start, not when the window opens.

#include "shell/CChildView.h"
#include "shell/CMainFrame.h"
#include "shell/PaneEdit.h"
#include "shell/PracticeController.h"
#include "shell/RecognitionCommands.h"
#include "shell/ribbon/Ribbon.h"
#include "shell/ribbon/RibbonComboBox.h"
#include "shell/ribbon/RibbonEditBox.h"
#include "support/AppHarness.h"
#include "support/GuiTestEnvironment.h"
#include "training/CommandIds.h"
#include "training/IProfileStore.h"
#include "training/PracticeSession.h"
#include "training/progress/SqliteProgressStore.h"
#include "training/recognition/RecognitionRun.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QScrollBar>
#include <QTextCursor>
#include <QTimer>
#include <QtTest/QTest>
#include <algorithm>
#include <gtest/gtest.h>

#include <functional>

namespace {
// Drives the recognition practice through a running application: ribbon commands set, start and
// stop it, key events sent to the lower pane answer it, and the outcome is read from the run, the
// panes, the status bar and the stores. Most tests go through Window::RunWhile, which polls a
// script on a timer while the event loop turns and stops the run when the script returns true. The
// scripts see the run only while it lives, so they copy out what the test checks afterwards. Two
// tests open a first Window just to learn the progress file's path, and close it before preparing
// that path for a second one.
[[maybe_unused]] auto *const gui = ::testing::AddGlobalTestEnvironment(new guitest::GuiTestEnvironment);

// An application started with a device chosen and set to lesson 1, stopped again on destruction.
// The constructor uses EXPECT because gtest's ASSERT macros return from the function and cannot be
// used in a constructor.
struct Window {
    Window()
    {
        EXPECT_TRUE(app.Start());
        EXPECT_TRUE(app.ChooseDevice(QStringLiteral("Speakers")));
        app.Practice().Session()._iLesson = 1;
    }
    ~Window() { app.Stop(); }
    RecognitionCommands &Recognition() { return app.Practice().Recognition(); }

    // Runs Instant Recognition; script runs every 10 ms while it runs and
    // returns true to stop it.
    void RunWhile(const std::function<bool(const RecognitionRun &)> &script)
    {
        QTimer driver;
        driver.setInterval(10);
        // The same command starts and stops the practice. This flag keeps later ticks, which go on
        // while the run winds down, from calling the script again or sending the command once
        // more.
        bool stopped = false;
        QObject::connect(&driver, &QTimer::timeout, [&] {
            // Null while no run exists, so the script is not called before the start.
            const RecognitionRun *run = Recognition().CurrentRun();
            if (run && !stopped && script(*run)) {
                stopped = true;
                app.GetRibbon().SendCommand(cmd::ID_BT_INSTANT_RECOGNITION);  // pressed again: Stop
            }
        });
        driver.start();
        // Queued, so the start happens inside the wait below, with the driver already ticking even
        // if the command returns only when the run ends.
        QTimer::singleShot(0, [this] { app.GetRibbon().SendCommand(cmd::ID_BT_INSTANT_RECOGNITION); });
        // Both halves are needed: before the start nothing is running yet, and just after the stop
        // the run may still be ending.
        EXPECT_TRUE(QTest::qWaitFor([&] { return stopped && !Recognition().IsRunning(); }, 20000));
    }
    void Key(QEvent::Type type, int key, Qt::KeyboardModifiers modifiers, const QString &text, bool autoRepeat = false)
    {
        // sendEvent delivers before it returns, so a script can check the practice's state on its
        // next line.
        QKeyEvent event(type, key, modifiers, text, autoRepeat);
        QCoreApplication::sendEvent(app.View().LowerPane(), &event);
    }

    AppHarness app;
};

TEST(RecognitionCommands, SettingsAreKeptAndHeldToTheirRanges)
{
    Window w;
    Ribbon &ribbon = w.app.GetRibbon();
    EXPECT_EQ(w.Recognition().Settings().gapMs, 300);
    EXPECT_EQ(w.Recognition().Settings().limitMs, 3000);
    // Sets every box with this id, since the ribbon can hold several, then sends the command once.
    // 2500 is beyond the range and is stored as 2000; the 750 given to the limit below is kept as
    // it is.
    for (RibbonEditBox *edit : ribbon.FindAll<RibbonEditBox>(cmd::ID_SP_RECOGNITION_GAP))
        edit->SetEditText(QStringLiteral("2500"));
    ribbon.SendCommand(cmd::ID_SP_RECOGNITION_GAP);
    for (RibbonEditBox *edit : ribbon.FindAll<RibbonEditBox>(cmd::ID_SP_RECOGNITION_LIMIT))
        edit->SetEditText(QStringLiteral("750"));
    ribbon.SendCommand(cmd::ID_SP_RECOGNITION_LIMIT);
    RibbonComboBox *items = ribbon.FindLast<RibbonComboBox>(cmd::ID_CB_RECOGNITION_ITEMS);
    ASSERT_GE(items->GetCount(), 2);
    EXPECT_EQ(items->GetItem(0), QString::fromLatin1(RecognitionCommands::kLessonItemsText));
    EXPECT_EQ(items->GetItem(1), QString::fromLatin1(RecognitionCommands::kCallItemsText));
    items->SelectItem(1);
    ribbon.SendCommand(cmd::ID_CB_RECOGNITION_ITEMS);

    IProfileStore &store = w.app.Practice().Store();
    EXPECT_EQ(store.GetProfileInt(QStringLiteral("RECOGNITION"), QStringLiteral("GAPMS"), 0), 2000);
    EXPECT_EQ(store.GetProfileInt(QStringLiteral("RECOGNITION"), QStringLiteral("LIMITMS"), 0), 750);
    // The store holds a short word for the choice, not the text shown in the list.
    EXPECT_EQ(store.GetProfileString(QStringLiteral("RECOGNITION"), QStringLiteral("ITEMS"), QString()),
              QStringLiteral("calls"));
    // The held value also goes back into the boxes, replacing the 2500 typed there.
    for (RibbonEditBox *edit : ribbon.FindAll<RibbonEditBox>(cmd::ID_SP_RECOGNITION_GAP))
        EXPECT_EQ(edit->GetEditText(), QStringLiteral("2000"));
}

TEST(RecognitionCommands, OnlyAnsweringKeysReachThePractice)
{
    Window w;
    bool sent = false;
    RecognitionPractice::Answer answer;
    w.RunWhile([&](const RecognitionRun &run) {
        const RecognitionPractice &p = run.Practice();
        // Looked at before anything is sent: once the key below has been taken, a later tick finds
        // the answer here, copies it and ends the run.
        if (!p.Answers().empty()) {
            answer = p.Answers().front();
            return true;
        }
        // Keys go out once only, and only while the practice waits for an answer.
        if (sent || p.CurrentState() != RecognitionPractice::State::Waiting)
            return false;
        sent = true;
        // A letter sure to differ from the item: M when the item is K, otherwise K. Were its
        // auto-repeat below taken as an answer, Right() would be false at the end.
        const QString wrong = p.CurrentItem() == QLatin1String("K") ? QStringLiteral("M") : QStringLiteral("K");
        // None of these is an answer.
        w.Key(QEvent::KeyPress, Qt::Key_Shift, Qt::ShiftModifier, QString());
        // Ctrl+K carries a control character as its text, 0x0B, since K is the eleventh letter.
        w.Key(QEvent::KeyPress, Qt::Key_K, Qt::ControlModifier, QStringLiteral("\x0b"));
        // Alt+X has a printable text but is still a shortcut. X is not among the letters the lower
        // pane is searched for at the end.
        w.Key(QEvent::KeyPress, Qt::Key_X, Qt::AltModifier, QStringLiteral("x"));
        // The letter's code serves as the key code because Qt's codes for A to Z equal the
        // capitals' character codes.
        w.Key(QEvent::KeyPress, wrong.at(0).unicode(), Qt::NoModifier, wrong.toLower(), true);
        w.Key(QEvent::KeyPress, Qt::Key_F5, Qt::NoModifier, QString());
        EXPECT_EQ(p.CurrentState(), RecognitionPractice::State::Waiting) << "a key that is no answer was taken";
        // This one is.
        w.Key(QEvent::KeyPress, p.CurrentItem().at(0).unicode(), Qt::NoModifier, p.CurrentItem().toLower());
        w.Key(QEvent::KeyRelease, p.CurrentItem().at(0).unicode(), Qt::NoModifier, p.CurrentItem().toLower());
        return false;
    });
    EXPECT_TRUE(answer.Right()) << answer.typed.toStdString();
    // Shortcut keys go on to the pane as usual; answers and swallowed repeats do not.
    for (const QChar c : QStringLiteral("KMRkmr"))
        EXPECT_FALSE(w.app.View().LowerText().contains(c)) << w.app.View().LowerText().toStdString();
}

TEST(RecognitionCommands, TheNewestAnswerStaysInSight)
{
    Window w;
    QTextEdit *pane = w.app.View().UpperPane();
    // The number of answers there were when the last key was sent. Ticks come every 10 ms, so
    // without it one item could get several keys; -1 lets the first item through at count 0.
    int keyedFor = -1;
    bool newestSeenEachTime = true;
    int seenAt = 0;
    w.RunWhile([&](const RecognitionRun &run) {
        const RecognitionPractice &p = run.Practice();
        const int answered = int(p.Answers().size());
        if (answered > seenAt) {
            // The pane's last line (the item now playing) lies inside the pane.
            seenAt = answered;
            QTextCursor end(pane->document());
            // cursorRect is in viewport coordinates, so it is compared with the viewport's
            // rectangle; a line cut off at the edge counts as out of sight.
            end.movePosition(QTextCursor::End);
            if (!pane->viewport()->rect().contains(pane->cursorRect(end)))
                newestSeenEachTime = false;
        }
        if (answered >= 12)
            return true;
        if (p.CurrentState() == RecognitionPractice::State::Waiting && keyedFor != answered) {
            keyedFor = answered;
            w.Key(QEvent::KeyPress, p.CurrentItem().at(0).unicode(), Qt::NoModifier, p.CurrentItem().toLower());
        }
        return false;
    });
    EXPECT_GT(pane->verticalScrollBar()->maximum(), 0) << "twelve lines fit: the test shows nothing";
    EXPECT_TRUE(newestSeenEachTime);
    // Read after the run has ended, when the pane must rest at its very bottom.
    EXPECT_EQ(pane->verticalScrollBar()->value(), pane->verticalScrollBar()->maximum())
        << "the summary is out of sight";
}

TEST(RecognitionCommands, AfterThePracticeClearScreenAsksNothing)
{
    Window w;
    // A lesson's text left uncompared; the learner lets it go for the practice.
    PracticeSession &session = w.app.Practice().Session();
    // Makes the start ask about the uncompared text. The Yes is set beforehand, since the question
    // comes up during the start itself.
    session._bCompared = false;
    w.app.messages.answer = IMessageBox::Yes;
    w.RunWhile(
        [](const RecognitionRun &run) { return run.Practice().CurrentState() == RecognitionPractice::State::Waiting; });
    ASSERT_EQ(w.app.messages.shown.size(), 1u);
    EXPECT_EQ(w.app.messages.shown[0].text, QString::fromLatin1(PracticeSession::kUncomparedText));
    // The one message so far came from the start; the count must still be 1 after this command.
    w.app.GetRibbon().SendCommand(cmd::ID_BT_CLS);
    EXPECT_EQ(w.app.messages.shown.size(), 1u) << "asked again, with no copy to compare";
    EXPECT_TRUE(w.app.View().UpperText().isEmpty()) << "Clear Screen cleared";
}

TEST(RecognitionCommands, ProgressFileThatCannotBeWrittenLeavesThePracticeRunning)
{
    QString path;
    {
        Window first;  // learns where the progress file lives
        path = SqliteProgressStore::DefaultPath();
    }
    // A file of that name has to go first, because mkpath cannot make a folder in its place.
    QFile::remove(path);
    ASSERT_TRUE(QDir().mkpath(path)) << "a folder where the file should be: it cannot be opened";
    Window w;
    int late = 0;
    // No key is sent, so items left unanswered must count as answers too. With the 300 ms gap and
    // 3000 ms limit the settings test finds at first, two take about 6.6 s plus the sound, well
    // inside the 20 s wait.
    w.RunWhile([&](const RecognitionRun &run) {
        late = int(run.Practice().Answers().size());
        return late >= 2;
    });
    EXPECT_GE(late, 2) << "the practice went on";
    const QString activity = w.app.Frame().ActivityPane()->text();
    EXPECT_TRUE(activity.contains(QString::fromLatin1(RecognitionCommands::kNotKeptText))) << activity.toStdString();
    // Left in place, the folder would block any later test that opens the same path.
    QDir(path).removeRecursively();
}

TEST(RecognitionCommands, AnswersKeptBeforeAreReadAtTheFirstStartNotWhenTheWindowOpens)
{
    AnswerRecord kept;
    {
        Window first;  // learns where the progress file lives
        // Stopped before the test opens a store of its own on the same file.
        first.app.Stop();
        SqliteProgressStore store(SqliteProgressStore::DefaultPath());
        ASSERT_TRUE(IProgressStore::CanRecord(store.Open())) << store.Problem().toStdString();
        // A minute old, so it cannot be mistaken for an answer given in the run below.
        kept.answeredAtMs = QDateTime::currentMSecsSinceEpoch() - 60000;
        kept.runStartedAtMs = kept.answeredAtMs - 5000;
        kept.source = QStringLiteral("lesson");
        kept.lesson = 2;
        kept.item = QStringLiteral("R");
        kept.typed = QStringLiteral("K");
        kept.responseMs = 1500;
        ASSERT_TRUE(store.RecordAnswer(kept)) << store.Problem().toStdString();
    }
    Window w;
    // Lets the event loop turn for half a second, so a read merely put off at opening would show
    // up too.
    QTest::qWait(500);
    EXPECT_TRUE(w.Recognition().History().isEmpty()) << "read when the window opened";
    // Stops at the first tick that sees a run, so starting alone must bring in the history.
    w.RunWhile([](const RecognitionRun &) { return true; });
    const QList<AnswerRecord> &history = w.Recognition().History();
    // Looks for this one record instead of counting, so other answers in the file do no harm.
    const bool found = std::any_of(history.begin(), history.end(), [&](const AnswerRecord &a) {
        return a.answeredAtMs == kept.answeredAtMs && a.item == kept.item && a.typed == kept.typed;
    });
    EXPECT_TRUE(found) << "the kept answer was not read for the first run (" << history.size() << " answers)";
}
}  // namespace
