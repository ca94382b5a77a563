// The lesson run, Stop, the check boxes, key releases and Compare Text driven
// through the real window (offscreen), with a sound device that plays nothing
// and a wall clock that follows the sound played.

#include "engine/CWTransmitter.h"
#include "shell/CChildView.h"
#include "shell/CMainFrame.h"
#include "shell/CTelvaroApp.h"
#include "shell/PaneEdit.h"
#include "shell/PracticeController.h"
#include "shell/ribbon/Ribbon.h"
#include "shell/ribbon/RibbonComboBox.h"
#include "shell/ribbon/RibbonElement.h"
#include "support/AppHarness.h"
#include "support/GuiTestEnvironment.h"
#include "training/CommandIds.h"
#include "training/IProfileStore.h"
#include "training/PracticeSession.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>

namespace {
// A lesson runs inside the Start command, which returns when the lesson has ended. Whatever a test
// does during a run therefore happens in a hook: onAudioWrite as a buffer is written, the idle
// wait while a key is awaited, or a timer or posted event handled by the event loop. The fixture
// takes the session's time from the sound played, so a minute's lesson needs no real minute. After
// the command returns, the tests compare the panes, the status texts, the messages and the log of
// the sound device.
[[maybe_unused]] auto *const gui = ::testing::AddGlobalTestEnvironment(new guitest::GuiTestEnvironment);

// Pauses and characters both arrive as buffers; this tells them apart.
constexpr auto IsSilent = &RecordingAudioDevice::Log::IsSilent;

class PracticeRunTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(app.Start());
        // Whole seconds by integer division: 59999 ms played still counts as 59. The hooks can be
        // set only after Start, since the session belongs to the running application.
        Session().SetWallClock([this] { return PlayedMs() / 1000; });
        // An idle wait that does nothing keeps the tests from sleeping. Tests that wait for a key
        // put their own in its place.
        Session().SetIdleWait([] {});
    }

    CChildView &View() { return app.View(); }
    PracticeController &Practice() { return app.Practice(); }
    PracticeSession &Session() { return Practice().Session(); }
    Ribbon &GetRibbon() { return app.GetRibbon(); }
    QString Activity() { return app.Frame().ActivityPane()->text(); }
    QString LessonTime() { return app.Frame().LessonTimePane()->text(); }

    // Shortcuts reach only the active window.
    void Activate()
    {
        app.Frame().activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&app.Frame()));
    }

    // Picks the device the way the learner does: a choice in the Device list.
    void PickDevice(const QString &name)
    {
        RibbonComboBox *list = GetRibbon().FindLast<RibbonComboBox>(cmd::ID_CB_SCOUT);
        ASSERT_NE(list, nullptr);
        ASSERT_TRUE(list->SelectItem(name));
        GetRibbon().SendCommand(cmd::ID_CB_SCOUT);
        ASSERT_TRUE(Practice().Engine().IsSoundCardReady());
    }

    int64_t PlayedMs() const { return app.audioLog.PlayedMs(); }
    int ToneBuffers() const { return app.audioLog.ToneBuffers(); }

    bool Enabled(int id)
    {
        std::vector<RibbonElement *> elements = GetRibbon().GetElementsByID(id);
        // A missing control is reported and then counts as disabled, so front is not called on an
        // empty vector.
        EXPECT_FALSE(elements.empty()) << id;
        return !elements.empty() && elements.front()->IsEnabled();
    }

    // A key released in the lower pane, queued as the window system queues it.
    void PostKey(Qt::Key key, const QString &text)
    {
        QWidget *pane = View().LowerPane();
        // The events are posted, not sent, so nothing happens until the event loop runs. The queue
        // takes ownership of them, which is why they are not deleted here. Press and release both
        // go in, as a real key gives both.
        QCoreApplication::postEvent(pane, new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier, text));
        QCoreApplication::postEvent(pane, new QKeyEvent(QEvent::KeyRelease, key, Qt::NoModifier, text));
    }

    AppHarness app;
};

TEST_F(PracticeRunTest, OneMinuteLessonEndsByTimeWithIdle)
{
    PickDevice(QStringLiteral("Speakers"));
    Session()._iLessonLength = 1;
    GetRibbon().SendCommand(cmd::ID_ACTIONS_STARTCW);

    EXPECT_EQ(Activity(), QStringLiteral("Idle"));
    // The time is looked at between characters, so the last one may carry the lesson past the full
    // minute into the next second.
    EXPECT_TRUE(LessonTime() == QStringLiteral("01:00") || LessonTime() == QStringLiteral("01:01"))
        << LessonTime().toStdString();
    EXPECT_FALSE(Session()._bSending);
    EXPECT_GE(PlayedMs(), 60000);
    const QString sent = View().UpperPane()->toPlainText();
    // Each character shown, spaces aside, must have had one buffer with sound: none is shown
    // unheard or heard unshown.
    EXPECT_EQ(QString(sent).remove(QLatin1Char(' ')).size(), ToneBuffers());
    EXPECT_TRUE(app.messages.shown.empty());
}

TEST_F(PracticeRunTest, CtrlEnterStartsALessonWhenIdle)
{
    PickDevice(QStringLiteral("Speakers"));
    // With a length of 0 the run ends at its first step, so the time "00:00" is the trace it
    // leaves.
    Session()._iLessonLength = 0;
    Activate();
    QTest::keyClick(View().LowerPane(), Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(LessonTime(), QStringLiteral("00:00"));
}

TEST(PracticeRunNoDevice, StartWithoutDeviceShowsTheMessage)
{
    // Uses a harness of its own because the fixture starts the application in SetUp, and the list
    // of devices has to be emptied before that.
    AppHarness app;
    app.deviceNames = {};  // the Device list is empty: nothing to play on
    ASSERT_TRUE(app.Start());
    app.GetRibbon().SendCommand(cmd::ID_ACTIONS_STARTCW);
    ASSERT_EQ(app.messages.shown.size(), 1u);
    EXPECT_EQ(app.messages.shown[0].text, QStringLiteral("Please Select Output Sound Device!"));
    EXPECT_EQ(app.messages.shown[0].caption, QStringLiteral("Morse Trainer"));
}

TEST_F(PracticeRunTest, CommandsWhileSendingAndStopFromTheRibbon)
{
    PickDevice(QStringLiteral("Speakers"));
    Activate();
    app.messages.answer = IMessageBox::Yes;  // a second start would not stop at the question
    bool checked = false;
    int buffersAtStop = -1;
    // Runs inside the lesson, each time it writes a buffer. By the third character the event loop
    // has run and the enabled states are up to date.
    app.onAudioWrite = [&] {
        if (checked || ToneBuffers() < 3)
            return;
        // Set before anything else, because the clicks and processEvents below could bring the
        // callback back in.
        checked = true;
        // The states come from the idle pass of the last pump.
        for (int id :
             {cmd::ID_ACTIONS_STARTCW, cmd::ID_ACTIONS_SENDTEXTFILE, cmd::ID_ACTIONS_SENDWORDS, cmd::ID_ACTIONS_SENDQSO,
              cmd::ID_TYPEHEAR, cmd::ID_BT_CLS, cmd::ID_BT_SEND_CALLS, cmd::ID_BT_LESSON_DETAILS})
            EXPECT_FALSE(Enabled(id)) << id;
        for (int id : {cmd::ID_ACTIONS_STOPCW, cmd::ID_ACTIONS_COMPARETEXT, cmd::ID_CB_SPEED, cmd::ID_CB_EFFECTIVESPEED,
                       cmd::ID_SP_TONEFRQ, cmd::ID_CB_LESSONS, cmd::ID_CB_CHARMODE, cmd::ID_LESSONLENGTH_TIME,
                       cmd::ID_CH_PRESHOW, cmd::ID_CH_WAITBEFORENEXT, cmd::ID_CH_BEEPONERROR, cmd::ID_CH_SAVE2FILE,
                       cmd::ID_BT_FONT_INCREASE, cmd::ID_BT_DECREASE_FONTS})
            EXPECT_TRUE(Enabled(id)) << id;
        EXPECT_EQ(Activity(), QStringLiteral("Random Characters"));
        // Neither the disabled Start button nor Ctrl+Enter starts a second run.
        // (A second run would end at its first step and show "Idle".)
        Session()._iLessonLength = 0;
        // Has to differ from "00:00", or a second run that shows its time could not be told from
        // the first.
        const QString timeBefore = LessonTime();
        ASSERT_NE(timeBefore, QStringLiteral("00:00"));
        QTest::mouseClick(GetRibbon().FindLast<RibbonElement>(cmd::ID_ACTIONS_STARTCW)->Widget(), Qt::LeftButton);
        QTest::keyClick(View().LowerPane(), Qt::Key_Return, Qt::ControlModifier);
        QCoreApplication::processEvents();
        EXPECT_EQ(Activity(), QStringLiteral("Random Characters"));
        EXPECT_TRUE(Session()._bSending);
        EXPECT_EQ(LessonTime(), timeBefore) << "a second run showed its time";
        EXPECT_EQ(ToneBuffers(), 3);
        // Back to a length that cannot run out here, so that it is Stop which ends the lesson.
        Session()._iLessonLength = 5;
        // Stop, as the learner clicks it while the character sounds.
        buffersAtStop = static_cast<int>(app.audioLog.buffers.size());
        QTest::mouseClick(GetRibbon().FindLast<RibbonElement>(cmd::ID_ACTIONS_STOPCW)->Widget(), Qt::LeftButton);
    };
    GetRibbon().SendCommand(cmd::ID_ACTIONS_STARTCW);

    ASSERT_TRUE(checked);
    EXPECT_EQ(static_cast<int>(app.audioLog.buffers.size()), buffersAtStop);
    EXPECT_EQ(Activity(), QStringLiteral("Idle"));
    EXPECT_FALSE(Session()._bSending);
    // Stop leaves the character it interrupted in place.
    EXPECT_NE(Session()._iCurrentChar, 0);
    // The lesson is over, but the buttons follow only at the next idle pass.
    app.App().OnIdle();
    EXPECT_TRUE(Enabled(cmd::ID_ACTIONS_STARTCW));
}

TEST_F(PracticeRunTest, StopDuringAWordPauseEndsAfterOneMoreCharacter)
{
    PickDevice(QStringLiteral("Speakers"));
    int buffersAtStop = -1;
    app.onAudioWrite = [&] {
        // Stops once, at the first silent buffer, which is a pause between words.
        if (buffersAtStop < 0 && IsSilent(app.audioLog.buffers.back())) {
            buffersAtStop = static_cast<int>(app.audioLog.buffers.size());
            GetRibbon().SendCommand(cmd::ID_ACTIONS_STOPCW);
        }
    };
    GetRibbon().SendCommand(cmd::ID_ACTIONS_STARTCW);

    ASSERT_GT(buffersAtStop, 0);
    const auto &buffers = app.audioLog.buffers;
    // At least one buffer must follow the stop, or back() below would be one written before it.
    ASSERT_GT(static_cast<int>(buffers.size()), buffersAtStop);
    // buffersAtStop is a count, so as an index it is the first buffer after the stop. The loop
    // leaves out the last buffer: with 9 at the stop and 12 in all, 9 and 10 must be silent and 11
    // is the one last character.
    for (std::size_t i = static_cast<std::size_t>(buffersAtStop); i + 1 < buffers.size(); ++i)
        EXPECT_TRUE(IsSilent(buffers[i]));
    EXPECT_FALSE(IsSilent(buffers.back()));
    EXPECT_EQ(Activity(), QStringLiteral("Idle"));
}

TEST_F(PracticeRunTest, WaitBeforeNextRepeatsACharacterAnsweredWithAWrongKey)
{
    PickDevice(QStringLiteral("Speakers"));
    QTest::mouseClick(GetRibbon().FindLast<RibbonElement>(cmd::ID_CH_WAITBEFORENEXT)->Widget(), Qt::LeftButton);
    ASSERT_TRUE(Session()._bWaitBeforeNext);
    Session()._iLesson = 40;  // digits, so X is always wrong

    std::vector<int32_t> sent;
    int answeredTones = 0;
    // The idle wait runs only inside the wait for the learner's key.
    Session().SetIdleWait([&] {
        if (answeredTones == ToneBuffers())
            return;
        answeredTones = ToneBuffers();
        sent.push_back(Session()._iCurrentChar);
        // The fifth character is answered with Stop instead of a key. The four before it get X,
        // the right digit, X and the Left arrow.
        if (sent.size() == 5) {
            GetRibbon().SendCommand(cmd::ID_ACTIONS_STOPCW);
            return;
        }
        if (sent.size() == 1 || sent.size() == 3)
            PostKey(Qt::Key_X, QStringLiteral("x"));
        else if (sent.size() == 4)
            PostKey(Qt::Key_Left, QString());  // a key that types nothing is wrong too (a modifier alone is no answer)
        else
            PostKey(Qt::Key(Qt::Key_0 + (Session()._iCurrentChar - '0')), QString(QChar(Session()._iCurrentChar)));
    });
    GetRibbon().SendCommand(cmd::ID_ACTIONS_STARTCW);

    ASSERT_EQ(sent.size(), 5u);
    // A wrong answer sends the same character again.
    EXPECT_EQ(sent[1], sent[0]);  // X
    EXPECT_NE(sent[2], 0);
    EXPECT_EQ(sent[3], sent[2]);  // right key, then a new draw which may repeat by chance
    EXPECT_EQ(sent[4], sent[3]);  // Left arrow
    const QString shown = View().UpperPane()->toPlainText().remove(QLatin1Char(' '));
    // Four and not five: with this option a character is shown after its answer, and the fifth was
    // stopped unanswered.
    ASSERT_EQ(shown.size(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(shown[i].unicode(), sent[static_cast<std::size_t>(i)]);
    // The first X, the right digit and the second X. The Left arrow leaves no text, though it
    // counted as an answer.
    EXPECT_EQ(View().LowerPane()->toPlainText(), QStringLiteral("X") + QChar(sent[1]) + QStringLiteral("X"));
}

TEST_F(PracticeRunTest, ShowAfterOffShowsEachCharacterWhileItSounds)
{
    PickDevice(QStringLiteral("Speakers"));
    QTest::mouseClick(GetRibbon().FindLast<RibbonElement>(cmd::ID_CH_PRESHOW)->Widget(), Qt::LeftButton);
    // The box and the field are opposites: ticking it turns showing after sending off.
    ASSERT_FALSE(Session()._bShowAfterSent);
    // The fallback 7 separates a stored 0 from a key that was never written.
    EXPECT_EQ(Practice().Store().GetProfileInt(QStringLiteral("SETTINGS"), QStringLiteral("SHOWAFTERSENT"), 7), 0);
    int checks = 0;
    app.onAudioWrite = [&] {
        // Skips pauses and whatever is written once Stop was asked for, so the count ends at
        // exactly ten.
        if (IsSilent(app.audioLog.buffers.back()) || Session()._bMustStop)
            return;
        const QString shown = View().UpperPane()->toPlainText().remove(QLatin1Char(' '));
        // The buffer is already in the log when this runs, so equal numbers mean that the
        // character was put in the pane before it sounded.
        EXPECT_EQ(shown.size(), ToneBuffers());
        EXPECT_EQ(shown.back().unicode(), Session()._iCurrentChar);
        if (++checks == 10)
            GetRibbon().SendCommand(cmd::ID_ACTIONS_STOPCW);
    };
    GetRibbon().SendCommand(cmd::ID_ACTIONS_STARTCW);
    EXPECT_EQ(checks, 10);
    // Stopped during the tenth: it stays shown, being shown before it sounded.
    EXPECT_EQ(View().UpperPane()->toPlainText().remove(QLatin1Char(' ')).size(), 10);
}

TEST_F(PracticeRunTest, SpeedAndLessonChosenDuringARunApplyFromTheNextCharacter)
{
    PickDevice(QStringLiteral("Speakers"));
    Session()._iLesson = 0;
    std::vector<std::pair<int32_t, int>> tones;  // character, speed it was sent at
    app.onAudioWrite = [&] {
        if (IsSilent(app.audioLog.buffers.back()) || Session()._bMustStop)
            return;
        // Noted before the choices below are made, so the third tone is kept with the speed and
        // lesson it was sent with.
        tones.emplace_back(Session()._iCurrentChar, Practice().Engine().SpeedWpm());
        // Both choices are made while the third character is being written. Tones 0 to 2 must be K
        // or M at 25, and tone 3 is already a digit at 40.
        if (tones.size() == 3) {
            auto *speed = GetRibbon().FindLast<RibbonComboBox>(cmd::ID_CB_SPEED);
            speed->SelectItem(QStringLiteral("40"));
            GetRibbon().SendCommand(cmd::ID_CB_SPEED);
            auto *lessons = GetRibbon().FindLast<RibbonComboBox>(cmd::ID_CB_LESSONS);
            lessons->SelectItem(40);  // Only Numbers
            GetRibbon().SendCommand(cmd::ID_CB_LESSONS);
        }
        if (tones.size() == 8)
            GetRibbon().SendCommand(cmd::ID_ACTIONS_STOPCW);
    };
    GetRibbon().SendCommand(cmd::ID_ACTIONS_STARTCW);

    ASSERT_EQ(tones.size(), 8u);
    for (std::size_t i = 0; i < tones.size(); ++i) {
        const auto [ch, speed] = tones[i];
        if (i < 3) {
            EXPECT_TRUE(ch == 'K' || ch == 'M') << i;
            EXPECT_EQ(speed, 25) << i;
        } else {
            EXPECT_TRUE(ch >= '0' && ch <= '9') << i;
            EXPECT_EQ(speed, 40) << i;
        }
    }
}

TEST_F(PracticeRunTest, TypeAndHearKeysReleasedTogetherAreAllHeardInOrder)
{
    PickDevice(QStringLiteral("Speakers"));
    // Sets the state of typing and hearing directly; no lesson runs in this test.
    Session()._bTypeAndHear = true;
    Session()._bSending = true;
    View().LowerPane()->setFocus();
    // Released faster than they can sound: all wait in the event queue.
    PostKey(Qt::Key_E, QStringLiteral("e"));
    PostKey(Qt::Key_T, QStringLiteral("t"));
    PostKey(Qt::Key_M, QStringLiteral("m"));
    PostKey(Qt::Key_O, QStringLiteral("o"));
    QCoreApplication::processEvents();

    // The length of a buffer stands for its letter. With a dot of one unit, a dash of three and a
    // gap of one between them, E, T, M and O take 1, 3, 7 and 11 units, so rising sizes prove the
    // order.
    std::vector<std::size_t> sizes;
    for (const auto &b : app.audioLog.buffers)
        sizes.push_back(b.size());
    ASSERT_EQ(sizes.size(), 4u);
    // E, T, M, O: every one longer than the one before.
    EXPECT_TRUE(std::is_sorted(sizes.begin(), sizes.end()) && sizes[0] < sizes[1] && sizes[1] < sizes[2] &&
                sizes[2] < sizes[3]);
    EXPECT_EQ(View().LowerPane()->toPlainText(), QStringLiteral("ETMO"));
    // Typed characters are heard but are not text sent by a lesson, so the upper pane stays empty.
    EXPECT_TRUE(View().UpperPane()->toPlainText().isEmpty());
}

// --- Compare Text through the panes ---------------------------------------------

struct CompareCase {
    const char *sent;
    const char *typed;
    // The lower pane after the comparison: spaces of the sent text are put where they belong and
    // letters appear in capitals.
    const char *alignedTyped;
    std::vector<int> errors;  // positions marked in the lower pane
    // Kept apart from errors because the typed text may be longer than the sent one: an error past
    // its end has no character to mark in the upper pane.
    std::vector<int> sentMarks;
    const char *message;
};

bool IsMarked(QTextEdit *pane, int position)
{
    QTextCursor cursor(pane->document());
    cursor.setPosition(position + 1);  // the format of the character before
    const QTextCharFormat format = cursor.charFormat();
    // The brush style must be checked as well: a format without a background returns an empty
    // brush whose color is black, so the color alone would pass for a mark.
    return format.foreground().color() == QColor(255, 255, 255) && format.background().color() == QColor(0, 0, 0) &&
           format.background().style() != Qt::NoBrush;
}

TEST_F(PracticeRunTest, CompareTextMarksErrorsInBothPanesAndShowsTheScore)
{
    // "ACD" for "AB CD" is the case to follow. The space goes back after the second letter, giving
    // "AC D"; C stands against B and D against C, so positions 1 and 3 are wrong and 2 of 4 leaves
    // 50%. Spaces count as characters, which makes 7 of "KMR KRM". Sent text beyond the typed end
    // is not counted, so "KM" scores 2 of 2. One error in 3 is 66.7%, shown as 67%.
    const CompareCase cases[] = {
        {"KMR KRM", "kmrkrm", "KMR KRM", {}, {}, "0 Errors of 7 Chars 100% Correct"},
        {"AB CD", "ACD", "AC D", {1, 3}, {1, 3}, "2 Errors of 4 Chars 50% Correct"},
        {"KMKM KMMK", "KM", "KM", {}, {}, "0 Errors of 2 Chars 100% Correct"},
        {"ABC", "ABX", "ABX", {2}, {2}, "1 Errors of 3 Chars 67% Correct"},
        {"AB  CD", "ABCD", "AB  CD", {}, {}, "0 Errors of 6 Chars 100% Correct"},
        {"AB", "ABCD", "ABCD", {2, 3}, {}, "2 Errors of 4 Chars 50% Correct"},
    };
    for (const CompareCase &c : cases) {
        SCOPED_TRACE(c.typed);
        app.messages.shown.clear();
        // The case before left this set; cleared, it shows that this command sets it.
        Session()._bCompared = false;
        View().SetUpperText(QString::fromLatin1(c.sent));
        View().SetLowerText(QString::fromLatin1(c.typed));
        GetRibbon().SendCommand(cmd::ID_ACTIONS_COMPARETEXT);

        EXPECT_TRUE(Session()._bCompared);
        PaneEdit *lower = View().LowerPane();
        PaneEdit *upper = View().UpperPane();
        EXPECT_EQ(lower->toPlainText(), QString::fromLatin1(c.alignedTyped));
        EXPECT_EQ(upper->toPlainText(), QString::fromLatin1(c.sent));
        // Looks at each position, so a mark too many fails as well as a missing one.
        for (int i = 0; i < lower->toPlainText().size(); ++i) {
            const bool error = std::find(c.errors.begin(), c.errors.end(), i) != c.errors.end();
            EXPECT_EQ(IsMarked(lower, i), error) << "lower " << i;
        }
        for (int i = 0; i < upper->toPlainText().size(); ++i) {
            const bool error = std::find(c.sentMarks.begin(), c.sentMarks.end(), i) != c.sentMarks.end();
            EXPECT_EQ(IsMarked(upper, i), error) << "upper " << i;
        }
        EXPECT_FALSE(lower->textCursor().hasSelection());
        // The cursor ends behind the text with nothing selected, so the next key adds to the text
        // instead of replacing it.
        EXPECT_EQ(lower->textCursor().position(), lower->toPlainText().size());
        EXPECT_FALSE(upper->textCursor().hasSelection());
        // The inserted spaces and the marks must not be steps the learner can undo.
        EXPECT_FALSE(lower->document()->isUndoAvailable());
        ASSERT_EQ(app.messages.shown.size(), 1u);
        EXPECT_EQ(app.messages.shown[0].text, QString::fromLatin1(c.message));
        EXPECT_EQ(app.messages.shown[0].caption, QStringLiteral("Telvaro"));
        EXPECT_EQ(app.messages.shown[0].icon, IMessageBox::Icon::Information);
        EXPECT_EQ(app.messages.shown[0].buttons, IMessageBox::Buttons::Ok);
    }
}

TEST_F(PracticeRunTest, TextTypedAfterAMarkAtTheEndIsNotMarked)
{
    View().SetUpperText(QStringLiteral("KM"));
    View().SetLowerText(QStringLiteral("KK"));
    GetRibbon().SendCommand(cmd::ID_ACTIONS_COMPARETEXT);
    ASSERT_TRUE(IsMarked(View().LowerPane(), 1));
    // Text typed behind a character would normally take over its format; here the last K is marked
    // and the R must not be.
    QTest::keyClick(View().LowerPane(), Qt::Key_R, Qt::NoModifier);
    EXPECT_EQ(View().LowerPane()->toPlainText(), QStringLiteral("KKR"));
    EXPECT_FALSE(IsMarked(View().LowerPane(), 2));
    // New text in a pane must start without the marks of the old.
    View().SetLowerText(QStringLiteral("MM"));
    View().SetUpperText(QStringLiteral("MMM"));
    EXPECT_FALSE(IsMarked(View().LowerPane(), 0));
    EXPECT_FALSE(IsMarked(View().UpperPane(), 2));
}

TEST_F(PracticeRunTest, CompareWithNothingTypedOnlyMarksTheTextCompared)
{
    // Spaces alone count as nothing typed: no score is shown and the spaces stay as they are.
    for (const char *typed : {"", "   "}) {
        Session()._bCompared = false;
        View().SetUpperText(QStringLiteral("KMR"));
        View().SetLowerText(QString::fromLatin1(typed));
        GetRibbon().SendCommand(cmd::ID_ACTIONS_COMPARETEXT);
        EXPECT_TRUE(Session()._bCompared);
        EXPECT_TRUE(app.messages.shown.empty());
        EXPECT_EQ(View().LowerPane()->toPlainText(), QString::fromLatin1(typed));
    }
    // The next start does not ask about comparing.
    PickDevice(QStringLiteral("Speakers"));
    Session()._iLessonLength = 0;
    // Text was sent and not scored, yet the start goes ahead without its question because
    // _bCompared is set.
    GetRibbon().SendCommand(cmd::ID_ACTIONS_STARTCW);
    EXPECT_TRUE(app.messages.shown.empty());
}
}  // namespace

namespace {

TEST_F(PracticeRunTest, BeepOnErrorSoundsOnTheChosenDevice)
{
    PickDevice(QStringLiteral("USB Headset"));
    // The command switches the option, which the next line confirms.
    GetRibbon().SendCommand(cmd::ID_CH_BEEPONERROR);
    ASSERT_TRUE(Session()._bBeepOnError);
    // Stands in for a character just sent; the released keys are judged against it without a
    // lesson.
    Session()._iCurrentChar = 'K';
    PostKey(Qt::Key_M, QStringLiteral("m"));  // wrong
    PostKey(Qt::Key_K, QStringLiteral("k"));  // right: no beep
    QCoreApplication::processEvents();
    ASSERT_EQ(app.audioLog.beeps.size(), 1u) << "the wrong key beeps on the device, not on the desktop's bell";
    EXPECT_GT(app.audioLog.beeps[0].first, 0);
    EXPECT_GT(app.audioLog.beeps[0].second, 0);
    // The log holds positions in the device list: 0 is Speakers and 1 is USB Headset.
    EXPECT_EQ(app.audioLog.opens.back(), 1) << "the device chosen: USB Headset";
}

TEST_F(PracticeRunTest, ADeviceThatWentAwayIsOpenedAgainAtTheNextStart)
{
    PickDevice(QStringLiteral("Speakers"));
    Session()._iLessonLength = 0;
    // A run of length 0 with the device still there, so the count taken next includes every
    // opening up to the loss.
    GetRibbon().SendCommand(cmd::ID_ACTIONS_STARTCW);
    const std::size_t opens = app.audioLog.opens.size();
    // The audio server was restarted: the open device is gone for good.
    app.audioLog.lost = true;
    app.messages.answer = IMessageBox::Yes;  // not compared: go on
    Session()._iLessonLength = 1;
    GetRibbon().SendCommand(cmd::ID_ACTIONS_STARTCW);
    ASSERT_EQ(app.audioLog.opens.size(), opens + 1) << "the lost device is not opened again";
    EXPECT_EQ(app.audioLog.opens.back(), 0);
    // Opening the device again is what ends the loss in the log.
    EXPECT_FALSE(app.audioLog.lost);
    EXPECT_GT(ToneBuffers(), 0) << "the lesson after the reopening is heard";
    EXPECT_EQ(Activity(), QStringLiteral("Idle"));
}

TEST_F(PracticeRunTest, TheWindowAnswersWhileASerialLessonKeysACharacter)
{
    // The transceiver choice without a port: serial timing, nothing keyed.
    RibbonComboBox *trx = GetRibbon().FindLast<RibbonComboBox>(cmd::ID_CB_CW);
    ASSERT_NE(trx, nullptr);
    ASSERT_TRUE(trx->SelectItem(QStringLiteral("No TRX CW")));
    GetRibbon().SendCommand(cmd::ID_CB_CW);
    ASSERT_TRUE(Practice().Engine().IsSerialMode());
    // The keying must last much longer than the 20 ms between ticks, so that many of them fall
    // within it.
    Session()._iSpeed = Session()._iSpeedEff = 5;  // a character lasts seconds
    int answeredWhileKeying = 0;
    int answered = 0;
    QTimer ticks;
    // A tick arrives only if the event loop runs while the command is still at work, so the ticks
    // measure whether the window would answer.
    QObject::connect(&ticks, &QTimer::timeout, [&] {
        ++answered;
        answeredWhileKeying += Practice().Engine().IsBusy() ? 1 : 0;
        // Equality, so that Stop is asked for once, after about 0.4 seconds. Later ticks are still
        // counted.
        if (answered == 20)
            Session().OnActionsStopcw();
    });
    ticks.start(20);
    GetRibbon().SendCommand(cmd::ID_ACTIONS_STARTCW);
    ticks.stop();
    EXPECT_GE(answered, 20);
    // Half of the twenty ticks must fall while the engine is keying. Ticks between characters
    // alone would not show that the window answers during one.
    EXPECT_GE(answeredWhileKeying, 10) << "timers, paint and the accessibility bus wait for the whole character";
    EXPECT_FALSE(Session()._bSending);
}

TEST(PracticeRunRecording, AMissingDocumentsFolderIsMadeForTheRecording)
{
    AppHarness app;
    // Removed before the start, so that the folder is missing when the recording needs it.
    ASSERT_TRUE(QDir(app.DocumentsPath()).removeRecursively());
    ASSERT_TRUE(app.Start());
    ASSERT_TRUE(app.ChooseDevice(QStringLiteral("Speakers")));
    // The run ends at its first step, which is still enough to create the file.
    app.Practice().Session()._iLessonLength = 0;
    app.GetRibbon().SendCommand(cmd::ID_CH_SAVE2FILE);
    app.GetRibbon().SendCommand(cmd::ID_ACTIONS_STARTCW);
    app.GetRibbon().SendCommand(cmd::ID_ACTIONS_STOPCW);
    const QDir folder(QDir(app.DocumentsPath()).filePath(QStringLiteral("Telvaro")));
    EXPECT_EQ(folder.entryList({QStringLiteral("*.wav")}, QDir::Files).size(), 1);
}

TEST(PracticeRunRecording, ARecordingThatCannotStartIsSaidOnceAndSendingGoesOn)
{
    AppHarness app;
    // Documents is a file: no folder can be made in it.
    ASSERT_TRUE(QDir(app.DocumentsPath()).removeRecursively());
    QFile plain(app.DocumentsPath());
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    ASSERT_TRUE(app.Start());
    // Without the fixture the clock and the idle wait have to be set here, or the minute's lesson
    // would take real time.
    app.Practice().Session().SetWallClock([&] { return app.audioLog.PlayedMs() / 1000; });
    app.Practice().Session().SetIdleWait([] {});
    ASSERT_TRUE(app.ChooseDevice(QStringLiteral("Speakers")));
    app.Practice().Session()._iLessonLength = 1;
    app.GetRibbon().SendCommand(cmd::ID_CH_SAVE2FILE);
    QStringList activities;
    app.onAudioWrite = [&] {
        const QString text = app.Frame().ActivityPane()->text();
        // Keeps a text only when it differs from the last one. A list of one therefore means that
        // the notice stood unchanged at each write, and was neither replaced nor repeated.
        if (activities.isEmpty() || activities.last() != text)
            activities.append(text);
    };
    app.GetRibbon().SendCommand(cmd::ID_ACTIONS_STARTCW);
    ASSERT_FALSE(activities.isEmpty());
    EXPECT_TRUE(activities[0].startsWith(QStringLiteral("No recording: "))) << activities[0].toStdString();
    EXPECT_EQ(activities.size(), 1) << "said once for the whole lesson";
    // The lesson must run its whole minute although nothing could be recorded.
    EXPECT_GE(app.audioLog.PlayedMs(), 60000) << "the lesson was sent in full";
    EXPECT_EQ(app.Frame().ActivityPane()->text(), QStringLiteral("Idle"));
    EXPECT_TRUE(app.messages.shown.empty()) << "no message box";
}

}  // namespace

namespace {
TEST(PracticeRunSoundLoss, ALessonWhoseDeviceGoesAwayEndsWithinASecondWithOneMessageAndIsNotRecorded)
{
    using Clock = std::chrono::steady_clock;
    AppHarness app;
    // Here the lesson has to last in real time, since the loss comes from a real timer and its end
    // is measured with a real clock.
    app.PlayInRealTime();  // a character takes as long as it sounds
    ASSERT_TRUE(app.Start());
    ASSERT_TRUE(app.ChooseDevice(QStringLiteral("Speakers")));
    PracticeSession &session = app.Practice().Session();
    session._iSpeed = session._iSpeedEff = 20;
    session._iLessonLength = 1;
    int records = 0;
    // Takes the place of the store of results; a session handed over is counted and dropped.
    session.SetResultSink([&records](const SessionRecord &) { ++records; });

    Clock::time_point lostAt;
    // Stays -1 if the timer never fires during the lesson, which the first check after the run
    // would catch.
    int tonesAtLoss = -1;
    QTimer::singleShot(1500, [&] {
        lostAt = Clock::now();
        tonesAtLoss = app.audioLog.ToneBuffers();
        app.audioLog.lost = true;  // the audio server is killed
    });
    app.GetRibbon().SendCommand(cmd::ID_ACTIONS_STARTCW);
    // The command returns when the lesson ends, so this is the moment of the end.
    const Clock::time_point endedAt = Clock::now();

    ASSERT_GE(tonesAtLoss, 1);
    EXPECT_LT(std::chrono::duration<double>(endedAt - lostAt).count(), 1.0) << "the lesson ran on without sound";
    // One more is allowed for the character already under way when the device went.
    EXPECT_LE(app.audioLog.ToneBuffers(), tonesAtLoss + 1) << "characters were sent to the lost device";
    ASSERT_EQ(app.messages.shown.size(), 1u);
    EXPECT_EQ(app.messages.shown[0].text, QString::fromLatin1(PracticeSession::kSoundCardGoneText));
    EXPECT_EQ(app.Frame().ActivityPane()->text(), QStringLiteral("Idle"));
    EXPECT_FALSE(session.SenderRunning());

    // Compare Text still marks what was copied, but keeps no session.
    const QString sent = app.View().UpperPane()->toPlainText();
    ASSERT_FALSE(sent.trimmed().isEmpty());
    // Types the sent text without its spaces; the comparison puts them back, so this is a full
    // copy that would score.
    QTest::keyClicks(app.View().LowerPane(), QString(sent).remove(QLatin1Char(' ')));
    app.GetRibbon().SendCommand(cmd::ID_ACTIONS_COMPARETEXT);
    // The first message told of the loss and the second is the score.
    EXPECT_EQ(app.messages.shown.size(), 2u) << "no score was shown";
    EXPECT_EQ(records, 0) << "the broken lesson was recorded";

    // The next start opens the device again and plays.
    const std::size_t opens = app.audioLog.opens.size();
    const int tones = app.audioLog.ToneBuffers();
    // Set before the start, because the command does not return until this timer has stopped the
    // lesson.
    QTimer::singleShot(1200, [&session] { session.OnActionsStopcw(); });
    app.GetRibbon().SendCommand(cmd::ID_ACTIONS_STARTCW);
    EXPECT_EQ(app.audioLog.opens.size(), opens + 1);
    EXPECT_GT(app.audioLog.ToneBuffers(), tones);
    // Still the two from before: no second notice of the loss, and no question about comparing, as
    // that was done above.
    EXPECT_EQ(app.messages.shown.size(), 2u) << "the loss was told again";
}
}  // namespace
