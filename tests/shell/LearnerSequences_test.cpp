// What a learner does in the window, as key and mouse events to the widgets
// they touch, through the real main window (offscreen): one sender at a time,
// typed copy always reaching the lower pane, key tips kept out of a lesson,
// modifier releases that are no answer, compare marks that the run's refresh
// removes, the QSO preview that stays grey, and the smaller window details.

#include "engine/CWTransmitter.h"
#include "shell/CChildView.h"
#include "shell/CMainFrame.h"
#include "shell/CTelvaroApp.h"
#include "shell/PaneEdit.h"
#include "shell/PracticeController.h"
#include "shell/ribbon/Ribbon.h"
#include "shell/ribbon/RibbonButton.h"
#include "shell/ribbon/RibbonCheckBox.h"
#include "shell/ribbon/RibbonComboBox.h"
#include "shell/ribbon/RibbonElement.h"
#include "shell/ribbon/RibbonMenuItem.h"
#include "support/AppHarness.h"
#include "support/GuiTestEnvironment.h"
#include "training/CommandIds.h"
#include "training/IProfileStore.h"
#include "training/PracticeSession.h"
#include "training/PracticeSettings.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>
#include <QTimer>
#include <QToolButton>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace {
// Drives the real main window with synthetic key and mouse events, then checks the session, the
// panes and the recorded sound. A run started by CtrlEnter ends before that call returns, so the
// asserts that follow see its final state. What the learner does during a run therefore comes from
// app.onAudioWrite, which executes inside the run's own call stack as buffers are written. Flags
// and tone counts in those hooks choose the moment to act. AfterTheCharacter moves an action out
// of the hook to the time when the engine has gone quiet.
[[maybe_unused]] auto *const gui = ::testing::AddGlobalTestEnvironment(new guitest::GuiTestEnvironment);

constexpr auto IsSilent = &RecordingAudioDevice::Log::IsSilent;

// Positions of the pane's text whose format carries a background (a compare mark).
int MarkedCharacters(const QTextDocument &doc)
{
    int marked = 0;
    // A fragment is a stretch of text with one format, so its whole length is added at once. Line
    // ends belong to no fragment and are not counted.
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().hasProperty(QTextFormat::BackgroundBrush))
                marked += it.fragment().length();
    return marked;
}

// The characters shown in light grey.
QString GreyText(const QTextDocument &doc)
{
    // Text from different lines is joined with nothing between, so callers should count whole
    // lines in it rather than compare it with the pane's text.
    QString grey;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().foreground().color() == QColor(192, 192, 192))
                grey += it.fragment().text();
    return grey;
}

// Gives each test its own started application with a sound device chosen, in a temporary practice
// folder. The folder and the QSO file are in place before the application starts. A repeating
// timer closes modal windows that would otherwise block a test.
class LearnerSequencesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The current folder belongs to the whole process. It is kept here so that TearDown can
        // leave the temporary folder before _material deletes it.
        _previousDir = QDir::currentPath();
        QDir::setCurrent(_material.path());
        QDir().mkpath(QStringLiteral("QSO Files"));
        QFile qso(QStringLiteral("QSO Files/ragchew.txt"));
        ASSERT_TRUE(qso.open(QIODevice::WriteOnly));
        qso.write("cq de w1aw\r\n");
        qso.close();

        ASSERT_TRUE(app.Start());
        // Time for the session moves only as sound is played: 2500 ms of audio reads as second 2,
        // by whole-number division. Lesson timing then does not depend on how fast the machine is.
        Session().SetWallClock([this] { return PlayedMs() / 1000; });
        // The session's idle wait returns at once, so waiting costs no real time.
        Session().SetIdleWait([] {});
        app.Frame().activateWindow();
        // Qt reports a focus widget only while a window of the application is active, and Focus()
        // relies on that.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&app.Frame()));
        PickDevice();
        // A modal window that should never come is closed, so the test fails instead of hanging.
        _modalGuard.setInterval(3000);
        // Whatever modal window is open at a tick gets closed, even one a test wanted, so an
        // expected dialog must be finished within the interval. An untitled window is recorded as
        // "?", which keeps an empty unexpectedModal meaning that none was closed.
        QObject::connect(&_modalGuard, &QTimer::timeout, [this] {
            if (QWidget *modal = QApplication::activeModalWidget()) {
                unexpectedModal = modal->windowTitle().isEmpty() ? QStringLiteral("?") : modal->windowTitle();
                modal->close();
            }
        });
        _modalGuard.start();
    }
    void TearDown() override
    {
        _modalGuard.stop();
        app.Stop();
        QDir::setCurrent(_previousDir);
    }

    CChildView &View() { return app.View(); }
    PracticeController &Practice() { return app.Practice(); }
    PracticeSession &Session() { return Practice().Session(); }
    Ribbon &GetRibbon() { return app.GetRibbon(); }
    QString Activity() { return app.Frame().ActivityPane()->text(); }
    QWidget *Lower() { return View().LowerPane(); }
    template <class T>
    T *Last(int id)
    {
        // A missing element is reported with its id through EXPECT, because the fatal ASSERT
        // macros cannot be used in a function that returns a value. The caller then receives null.
        T *element = GetRibbon().FindLast<T>(id);
        EXPECT_NE(element, nullptr) << id;
        return element;
    }
    // Looks the element up by its base type, so the same helper serves buttons, check boxes and
    // menu buttons.
    QWidget *Face(int id) { return Last<RibbonElement>(id)->Widget(); }

    void PickDevice()
    {
        // A failed ASSERT returns only from this helper. As it is called during SetUp, gtest then
        // skips the test body.
        ASSERT_TRUE(app.ChooseDevice(QStringLiteral("Speakers")));
        ASSERT_TRUE(Practice().Engine().IsSoundCardReady());
    }

    int64_t PlayedMs() const { return app.audioLog.PlayedMs(); }
    int ToneBuffers() const { return app.audioLog.ToneBuffers(); }

    // Keys go where the keyboard focus is, as they do from a keyboard.
    static QWidget *Focus()
    {
        QWidget *w = QApplication::focusWidget();
        return w ? w : QApplication::activeWindow();
    }
    // Runs what the learner does once the character in progress has been
    // heard: from the pumps that follow the engine's, i.e. the key wait.
    void AfterTheCharacter(std::function<void()> act)
    {
        // Re-arms a zero timer until the engine is no longer busy, then runs the action once. The
        // action is copied into each timer, so it outlives the hook that queued it, but variables
        // it captures by reference must still exist when it runs.
        QTimer::singleShot(0, [this, act] {
            if (Practice().Engine().IsBusy())
                AfterTheCharacter(act);
            else
                act();
        });
    }
    // The target is looked up at the moment of the key press, so a shortcut goes to whichever
    // widget has the focus then.
    void CtrlEnter() { QTest::keyClick(Focus(), Qt::Key_Return, Qt::ControlModifier); }
    void CtrlS() { QTest::keyClick(Focus(), Qt::Key_S, Qt::ControlModifier); }

    AppHarness app;
    QString unexpectedModal;

private:
    QTemporaryDir _material;
    QString _previousDir;
    QTimer _modalGuard;
};

// --- one sender at a time -----------------------------------------------------------

TEST_F(LearnerSequencesTest, StopStartYesWhileACharacterSoundsStartsNoRunInsideTheStoppedOne)
{
    Session()._iLessonLength = 1;
    // With Yes as the standing answer, a start that did ask inside the stopped run would go ahead
    // and show up as extra tones.
    app.messages.answer = IMessageBox::Yes;
    bool pressed = false;
    int tonesAtStop = -1;
    app.onAudioWrite = [&] {
        if (pressed || ToneBuffers() < 2)
            return;
        // Set before the keys are sent, so that sound written because of them cannot make the hook
        // act a second time.
        pressed = true;
        // The second character still sounds: Ctrl+S, then Ctrl+Enter, answer Yes.
        CtrlS();
        // Taken between Stop and the attempted start. An equal count after the run has returned
        // proves both that the old run fell silent and that no new one sounded.
        tonesAtStop = ToneBuffers();
        CtrlEnter();
    };
    CtrlEnter();

    ASSERT_TRUE(pressed);
    EXPECT_TRUE(app.messages.shown.empty()) << "a start was asked for inside the stopped run";
    EXPECT_EQ(ToneBuffers(), tonesAtStop) << "sound went on after Stop";
    EXPECT_LT(View().UpperPane()->toPlainText().size(), 20);
    EXPECT_EQ(Activity(), QStringLiteral("Idle"));
    EXPECT_FALSE(Session().SenderOnStack());

    // Once the stopped run has returned, Start works again (and asks first).
    app.onAudioWrite = [&] {
        // The count carries on from the first run: if it stopped at 2 tone buffers, the new run is
        // ended at its first tone, number 3.
        if (ToneBuffers() >= tonesAtStop + 1)
            CtrlS();
    };
    CtrlEnter();
    ASSERT_EQ(app.messages.shown.size(), 1u);
    EXPECT_EQ(app.messages.shown[0].text, QStringLiteral("You Haven't compared!\r\nContinue?"));
    EXPECT_GT(ToneBuffers(), tonesAtStop);
}

TEST_F(LearnerSequencesTest, ARibbonClickOnADisabledStartIsRefusedLikeItsAccelerator)
{
    bool clicked = false;
    app.onAudioWrite = [&] {
        if (clicked || ToneBuffers() < 1)
            return;
        clicked = true;
        // The Type and Hear button is disabled while the lesson runs; a click
        // that reaches it anyway (a menu or key tip) must not start the mode.
        GetRibbon().SendCommand(cmd::ID_TYPEHEAR);
        // Checked at once, while the lesson still runs, and again after it has ended, so a mode
        // change applied late would be caught too.
        EXPECT_FALSE(Session()._bTypeAndHear);
        CtrlS();
    };
    CtrlEnter();
    ASSERT_TRUE(clicked);
    EXPECT_FALSE(Session()._bTypeAndHear);
    EXPECT_FALSE(Session()._bSending);
}

TEST_F(LearnerSequencesTest, ClosingWhileStoppedRunFinishesKeepsTheWindow)
{
    bool closed = false;
    bool visibleAfterClose = false;
    app.onAudioWrite = [&] {
        if (closed || ToneBuffers() < 1)
            return;
        closed = true;
        CtrlS();
        // Stop has been asked for, but the run's call is still on the stack below this hook. The
        // close must be refused at this point, and the window is expected to stay open even after
        // the run returns.
        app.Frame().close();  // the window's close button, while the stopped character sounds
        visibleAfterClose = app.Frame().isVisible();
    };
    CtrlEnter();
    ASSERT_TRUE(closed);
    EXPECT_TRUE(visibleAfterClose);
    EXPECT_TRUE(app.Frame().isVisible());
    EXPECT_TRUE(app.Frame().close()) << "idle now: the second close ends the program";
}

// --- the copy reaches the lower pane --------------------------------------------------

TEST_F(LearnerSequencesTest, AClickOnSpeedThenTypingTypesIntoTheLowerPane)
{
    QComboBox *speed = Last<RibbonComboBox>(cmd::ID_CB_SPEED)->Control();
    const int speedBefore = Session()._iSpeed;
    QTest::mouseClick(speed, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return speed->view()->isVisible(); }, 2000));
    // The learner picks the next speed in the open list.
    QTest::keyClick(speed->view(), Qt::Key_Down);
    QTest::keyClick(speed->view(), Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !speed->view()->isVisible(); }, 2000));
    // The new speed is read back instead of assumed, so the test does not depend on the steps in
    // the list.
    const int picked = Session()._iSpeed;
    EXPECT_NE(picked, speedBefore);

    // Sent to whatever has the focus. Had the speed box kept it, the digit would have gone into
    // the speed and not into the copy.
    QTest::keyClick(Focus(), Qt::Key_5);
    EXPECT_EQ(Focus(), Lower());
    EXPECT_EQ(View().LowerText(), QStringLiteral("5"));
    EXPECT_EQ(Session()._iSpeed, picked);
    // The default of 0 is what a missing entry would give, so a speed that was never stored fails
    // the comparison.
    EXPECT_EQ(app.App().Store().GetProfileInt(settingskeys::Settings, settingskeys::Speed, 0), picked);
}

TEST_F(LearnerSequencesTest, ACheckBoxClickThenSpaceTypesASpace)
{
    QWidget *wait = Face(cmd::ID_CH_WAITBEFORENEXT);
    QTest::mouseClick(wait, Qt::LeftButton);
    ASSERT_TRUE(Session()._bWaitBeforeNext);
    // A check box that has the focus toggles on Space, so this key shows whether the click left
    // the focus behind.
    QTest::keyClick(Focus(), Qt::Key_Space);
    EXPECT_EQ(Focus(), Lower());
    EXPECT_TRUE(Session()._bWaitBeforeNext) << "Space toggled the check box";
    EXPECT_EQ(View().LowerText(), QStringLiteral(" "));
}

TEST_F(LearnerSequencesTest, WithWaitBeforeNextAfterAClickTheAnswerArrives)
{
    QTest::mouseClick(Face(cmd::ID_CH_WAITBEFORENEXT), Qt::LeftButton);
    ASSERT_TRUE(Session()._bWaitBeforeNext);
    int answered = 0;
    app.onAudioWrite = [&] {
        // Pauses are written as buffers too. Skipping them ties each queued answer to a buffer
        // that sounds.
        if (IsSilent(app.audioLog.buffers.back()))
            return;
        // The learner answers once the character has sounded: in the wait.
        AfterTheCharacter([&] {
            // The first two calls answer with the character just sent. The third finds answered at
            // 2, raises it to 3 and stops the run, which is why at least 3 is expected below.
            if (answered++ == 2) {
                CtrlS();
                return;
            }
            const int32_t ch = Session()._iCurrentChar;
            QTest::keyClick(Focus(), char(ch));
        });
    };
    CtrlEnter();
    EXPECT_GE(answered, 3) << "the wait never saw an answer";
    EXPECT_EQ(Activity(), QStringLiteral("Idle"));
}

TEST_F(LearnerSequencesTest, ActivatingTheWindowPutsTheFocusIntoTheLowerPane)
{
    Last<RibbonButton>(cmd::ID_ACTIONS_STOPCW)->setFocus();  // reached with Tab
    ASSERT_NE(Focus(), Lower());
    // A second window has to take the activation first, since only a real change back to the frame
    // brings the activation event under test.
    QWidget other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    app.Frame().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&app.Frame()));
    EXPECT_EQ(QApplication::focusWidget(), Lower());
}

TEST_F(LearnerSequencesTest, F6AndShiftF6MoveBetweenThePanes)
{
    ASSERT_EQ(Focus(), Lower());
    // With two panes, either key leads to the other one. The four presses try F6 and Shift+F6 once
    // from each pane, so a key that works from one side only is found.
    QTest::keyClick(Focus(), Qt::Key_F6);
    EXPECT_EQ(QApplication::focusWidget(), View().UpperPane());
    QTest::keyClick(Focus(), Qt::Key_F6, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), Lower());
    QTest::keyClick(Focus(), Qt::Key_F6, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), View().UpperPane());
    QTest::keyClick(Focus(), Qt::Key_F6);
    EXPECT_EQ(QApplication::focusWidget(), Lower());
    EXPECT_TRUE(View().LowerText().isEmpty());
}

// --- key tips and modifier keys during a lesson ------------------------------------------

TEST_F(LearnerSequencesTest, AltThenALetterDuringALessonIsCopyNotAKeyTip)
{
    bool typed = false;
    // Starts as true, so the check below passes only if the hook has really looked at the ribbon.
    bool tipsShown = true;
    app.onAudioWrite = [&] {
        if (typed || ToneBuffers() < 1)
            return;
        typed = true;
        QWidget *w = Focus();
        QKeyEvent altDown(QEvent::KeyPress, Qt::Key_Alt, Qt::AltModifier);
        // The release carries no modifier, as Alt is already up by then. Alt pressed and let go
        // alone is the gesture that would call up key tips, and the next letter would then choose
        // a command.
        QKeyEvent altUp(QEvent::KeyRelease, Qt::Key_Alt, Qt::NoModifier);
        QApplication::sendEvent(w, &altDown);
        QApplication::sendEvent(w, &altUp);
        tipsShown = GetRibbon().KeyTipsShown();
        QTest::keyClick(Focus(), Qt::Key_A);
        CtrlS();
    };
    CtrlEnter();
    ASSERT_TRUE(typed);
    EXPECT_FALSE(tipsShown);
    EXPECT_TRUE(unexpectedModal.isEmpty()) << "a dialog opened: " << unexpectedModal.toStdString();
    EXPECT_EQ(View().LowerText(), QStringLiteral("A"));
}

TEST_F(LearnerSequencesTest, ShiftSlashAnswersAQuestionMark)
{
    Session()._iLesson = 41;  // "Only punctuation"
    // The run now holds after each character until a key arrives, and _KeyPressed shows which key
    // it took.
    Session()._bWaitBeforeNext = true;
    bool answeredQuestion = false;
    app.onAudioWrite = [&] {
        if (IsSilent(app.audioLog.buffers.back()) || answeredQuestion)
            return;
        AfterTheCharacter([&] {
            const int32_t ch = Session()._iCurrentChar;
            QWidget *w = Focus();
            // Other characters are answered correctly to keep the lesson moving until a question
            // mark comes up.
            if (ch != '?') {
                QTest::keyClick(w, char(ch));
                return;
            }
            // Shift down, "?" typed, released, Shift let go last.
            QTest::keyPress(w, Qt::Key_Shift, Qt::ShiftModifier);
            QTest::keyPress(w, Qt::Key_Question, Qt::ShiftModifier);
            QTest::keyRelease(w, Qt::Key_Question, Qt::ShiftModifier);
            QTest::keyRelease(w, Qt::Key_Shift, Qt::NoModifier);
            answeredQuestion = true;
            // Stopped with the mouse because Ctrl+S would send more key events, and _KeyPressed
            // must still hold the answer when it is checked.
            QTest::mouseClick(Face(cmd::ID_ACTIONS_STOPCW), Qt::LeftButton);
        });
    };
    CtrlEnter();
    ASSERT_TRUE(answeredQuestion);
    EXPECT_EQ(Session()._iCurrentChar, int32_t('?'));
    EXPECT_EQ(Session()._KeyPressed, int32_t('?')) << "the release of Shift was taken as the answer";
}

// --- the upper pane ----------------------------------------------------------------------

TEST_F(LearnerSequencesTest, CompareDuringARunThenTheNextRefreshRemovesTheMarks)
{
    bool compared = false;
    int marksAfterCompare = 0;
    app.onAudioWrite = [&] {
        if (IsSilent(app.audioLog.buffers.back()))
            return;
        // Compare comes at the fourth tone and Stop at the seventh, which leaves the run three
        // more characters in which to refresh the upper pane.
        if (!compared && ToneBuffers() == 4) {
            QTest::keyClicks(Focus(), QStringLiteral("#####"));  // all wrong
            QTest::mouseClick(Face(cmd::ID_ACTIONS_COMPARETEXT), Qt::LeftButton);
            compared = true;
            // Counted straight after the click, before the run can write again and remove the
            // marks.
            marksAfterCompare = MarkedCharacters(*View().UpperPane()->document());
        } else if (compared && ToneBuffers() == 7) {
            CtrlS();
        }
    };
    CtrlEnter();
    ASSERT_TRUE(compared);
    EXPECT_GT(marksAfterCompare, 0);
    EXPECT_EQ(MarkedCharacters(*View().UpperPane()->document()), 0) << "marks kept by the refresh";
    EXPECT_GT(MarkedCharacters(*View().LowerPane()->document()), 0) << "the lower pane keeps its marks";
}

TEST_F(LearnerSequencesTest, AQsoWithShowAfterOffKeepsItsGreyPreviewOverThreeLines)
{
    QTest::mouseClick(Face(cmd::ID_CH_PRESHOW), Qt::LeftButton);
    ASSERT_FALSE(Session()._bShowAfterSent);

    int inserted = 0;
    // Adds up the characters inserted by every change to the document. A refresh that rewrote the
    // whole text would add its full length each time and push the sum well past the final size,
    // for which the last check allows only three extra.
    QObject::connect(View().UpperPane()->document(), &QTextDocument::contentsChange,
                     [&](int, int, int added) { inserted += added; });
    const QString line = QStringLiteral("CQ DE W1AW");
    // Spaces make no tone, so the line counts 2 + 2 + 4 = 8 tone buffers and the run is stopped at
    // 24, on the last character of the third line.
    const int tonesPerLine = QString(line).remove(QLatin1Char(' ')).size();
    app.onAudioWrite = [&] {
        // The count stays at 24 through the pause that follows, so the check for sound keeps Stop
        // to the character itself.
        if (ToneBuffers() == 3 * tonesPerLine && !IsSilent(app.audioLog.buffers.back()))
            CtrlS();
    };
    // The face of Send QSO opens its menu; the learner picks the file.
    QToolButton *sendQso = qobject_cast<QToolButton *>(Face(cmd::ID_ACTIONS_SENDQSO));
    ASSERT_NE(sendQso, nullptr);
    // Queued before the click, because opening the menu from the button can hold the click until
    // the menu closes. The timer fires while the menu is open.
    QTimer::singleShot(50, [&] {
        QMenu *menu = sendQso->menu();
        ASSERT_TRUE(menu && menu->isVisible()) << "the face did not open the menu";
        QTest::keyClick(menu, Qt::Key_Down);
        QTest::keyClick(menu, Qt::Key_Return);
    });
    QTest::mouseClick(sendQso, Qt::LeftButton);
    QTest::qWait(100);

    const QString shown = View().UpperPane()->toPlainText();
    EXPECT_EQ(shown.count(line), 6) << shown.toStdString();  // each line in grey, then as sent
    EXPECT_EQ(GreyText(*View().UpperPane()->document()).count(line), 3);
    // Every refresh adds only what is new: nothing is written twice.
    EXPECT_LE(inserted, shown.size() + 3);
}

// --- smaller window details --------------------------------------------------------------

TEST_F(LearnerSequencesTest, TheApplicationMenuShowsItsTooltipsAndTheButtonGetsItsTextBack)
{
    EXPECT_TRUE(GetRibbon().ApplicationMenu()->toolTipsVisible());
    // The look with the short text is chosen first, so that the second command has something to
    // change back.
    GetRibbon().SendCommand(cmd::ID_VIEW_APPLOOK_WINDOWS_7);
    EXPECT_EQ(GetRibbon().ApplicationButton()->text(), QStringLiteral("f"));
    GetRibbon().SendCommand(cmd::ID_VIEW_APPLOOK_WINDOWS10);
    EXPECT_EQ(GetRibbon().ApplicationButton()->text(), QStringLiteral("File"));
}

TEST_F(LearnerSequencesTest, SentTextFollowsTheLookItIsShownIn)
{
    View().SetUpperText(QStringLiteral("CQ"));
    // Takes the first fragment of the first block, which exists only because the pane was given
    // some text.
    const QTextCharFormat format = View().UpperPane()->document()->begin().begin().fragment().charFormat();
    // Text without a colour of its own is drawn in the widget's palette colour, and so changes
    // with the look.
    EXPECT_FALSE(format.hasProperty(QTextFormat::ForegroundBrush)) << "a fixed colour from the look of the moment";
}
}  // namespace
