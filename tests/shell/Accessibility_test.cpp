// What a learner who works by keyboard and screen reader meets in the real
// window (offscreen): the status panes read and announced, the score kept
// after Compare Text, the sent text reached and read from the keyboard but
// never typed into, error marks that do not rely on colour, and message
// boxes that answer Enter, Escape and their mnemonics.

#include "shell/CChildView.h"
#include "shell/CMainFrame.h"
#include "shell/PaneEdit.h"
#include "shell/PracticeController.h"
#include "shell/ribbon/Ribbon.h"
#include "shell/ribbon/RibbonButton.h"
#include "support/AppHarness.h"
#include "support/GuiTestEnvironment.h"
#include "training/CommandIds.h"
#include "training/PracticeSession.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QMessageBox>
#include <QTextCursor>
#include <QTimer>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <vector>

namespace {
[[maybe_unused]] auto *const gui = ::testing::AddGlobalTestEnvironment(new guitest::GuiTestEnvironment);

class AccessibilityTest : public ::testing::Test {
protected:
    void Start(bool realBoxes)
    {
        app.realMessageBoxes = realBoxes;
        app.WriteSettingsFile("[SETTINGS]\nLESSONLENGTH=1\n");
        ASSERT_TRUE(app.Start());
        ASSERT_NO_FATAL_FAILURE(Focus(Lower()));
    }

    PaneEdit *Upper() { return app.View().UpperPane(); }
    PaneEdit *Lower() { return app.View().LowerPane(); }
    PracticeSession &Session() { return app.Practice().Session(); }
    RibbonButton *Button(int id) { return app.GetRibbon().FindLast<RibbonButton>(id); }
    void Click(int id)
    {
        RibbonButton *button = Button(id);
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton);
    }
    // Puts the keyboard focus on a widget of the (re)activated main window.
    void Focus(QWidget *widget)
    {
        if (!app.Frame().isActiveWindow()) {
            app.Frame().activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&app.Frame()));
        }
        widget->setFocus();
        ASSERT_EQ(QApplication::focusWidget(), widget);
    }
    // What the learner types goes to the widget that has the focus.
    static void Type(const QString &keys)
    {
        ASSERT_NE(QApplication::focusWidget(), nullptr);
        QTest::keyClicks(QApplication::focusWidget(), keys);
    }

    AppHarness app;
};

// --- status panes ------------------------------------------------------------------

TEST_F(AccessibilityTest, StatusPanesAreReadByTheirTextWhileALessonRuns)
{
    ASSERT_NO_FATAL_FAILURE(Start(false));
    QLabel *activity = app.Frame().ActivityPane();
    QLabel *lessonTime = app.Frame().LessonTimePane();
    QAccessibleInterface *activityIface = QAccessible::queryAccessibleInterface(activity);
    QAccessibleInterface *timeIface = QAccessible::queryAccessibleInterface(lessonTime);
    ASSERT_TRUE(activityIface && timeIface);
    EXPECT_EQ(activityIface->text(QAccessible::Name), QStringLiteral("Idle"));
    EXPECT_EQ(timeIface->text(QAccessible::Name), QStringLiteral("Lesson Time"));

    // A one-minute lesson whose clock follows the sound played; what a screen
    // reader would read is sampled at every buffer the sound device gets.
    Session().SetIdleWait([] {});
    Session().SetWallClock([this] {
        int64_t values = 0;
        for (const auto &b : app.audioLog.buffers)
            values += static_cast<int64_t>(b.size());
        const int rateHz = app.audioLog.openRates.empty() ? 1 : app.audioLog.openRates.back();
        return values / 2 / rateHz;
    });
    QStringList activitiesRead;
    QStringList timesRead;
    app.onAudioWrite = [&] {
        const QString a = activityIface->text(QAccessible::Name);
        const QString t = timeIface->text(QAccessible::Name);
        if (activitiesRead.isEmpty() || activitiesRead.last() != a)
            activitiesRead << a;
        if (timesRead.isEmpty() || timesRead.last() != t)
            timesRead << t;
    };
    app.GetRibbon().SendCommand(cmd::ID_CB_SCOUT);  // the Device list's first entry, as shown at start
    QTest::keyClick(Lower(), Qt::Key_Return, Qt::ControlModifier);
    app.onAudioWrite = nullptr;

    EXPECT_EQ(activitiesRead, QStringList{QStringLiteral("Random Characters")});
    ASSERT_GE(timesRead.size(), 2);
    EXPECT_EQ(timesRead.first(), QStringLiteral("00:00"));
    EXPECT_EQ(timesRead.at(1), QStringLiteral("00:01"));
    EXPECT_EQ(activityIface->text(QAccessible::Name), QStringLiteral("Idle"));
    EXPECT_EQ(timeIface->text(QAccessible::Name), lessonTime->text());
    EXPECT_EQ(lessonTime->text(), QStringLiteral("01:00"));
    // The panes are not hidden from the reader while they change.
    EXPECT_FALSE(activityIface->state().invisible);
    EXPECT_FALSE(timeIface->state().invisible);
}

// --- score line, upper pane, marks ------------------------------------------------------

bool Underlined(QTextEdit *pane, int position)
{
    QTextCursor cursor(pane->document());
    cursor.setPosition(position + 1);
    return cursor.charFormat().fontUnderline();
}

TEST_F(AccessibilityTest, ErrorMarksAreUnderlinedAsWellAsColouredInBothPanes)
{
    ASSERT_NO_FATAL_FAILURE(Start(false));
    app.View().SetUpperText(QStringLiteral("AB CD"));
    Type(QStringLiteral("acd"));
    Click(cmd::ID_ACTIONS_COMPARETEXT);
    ASSERT_EQ(app.messages.shown.size(), 1u);
    ASSERT_EQ(Lower()->toPlainText(), QStringLiteral("AC D"));
    for (PaneEdit *pane : {Upper(), Lower()}) {
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(Underlined(pane, i), i == 1 || i == 3) << pane->objectName().toStdString() << " " << i;
        // A screen reader asks the text's attributes at a position.
        QAccessibleTextInterface *text = QAccessible::queryAccessibleInterface(pane)->textInterface();
        ASSERT_NE(text, nullptr);
        int start = 0;
        int end = 0;
        EXPECT_TRUE(text->attributes(1, &start, &end).contains(QStringLiteral("text-underline-style:solid")));
        EXPECT_FALSE(text->attributes(0, &start, &end).contains(QStringLiteral("text-underline")));
    }
    // What is typed after the comparison starts plain again.
    QTest::keyClick(Lower(), Qt::Key_K);
    EXPECT_FALSE(Underlined(Lower(), 4));
}

TEST_F(AccessibilityTest, TheUpperPaneIsReachedAndReadFromTheKeyboardButTakesNoTyping)
{
    ASSERT_NO_FATAL_FAILURE(Start(false));
    app.View().SetUpperText(QStringLiteral("KMR KRM"));
    Type(QStringLiteral("km"));

    QTest::keyClick(Lower(), Qt::Key_Backtab, Qt::ShiftModifier);
    ASSERT_EQ(QApplication::focusWidget(), Upper()) << "Shift+Tab from the copy reaches the sent text";
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(Upper());
    EXPECT_TRUE(iface->state().focused);
    EXPECT_TRUE(iface->state().readOnly);
    EXPECT_EQ(iface->text(QAccessible::Name), QStringLiteral("Sent text"));
    QAccessibleTextInterface *text = iface->textInterface();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text(0, text->characterCount()), QStringLiteral("KMR KRM"));

    // The caret keys move through the text, which is how it is read aloud.
    QTest::keyClick(Upper(), Qt::Key_Home, Qt::ControlModifier);
    QTest::keyClick(Upper(), Qt::Key_Right);
    QTest::keyClick(Upper(), Qt::Key_Right);
    EXPECT_EQ(text->cursorPosition(), 2);
    int start = 0;
    int end = 0;
    EXPECT_EQ(text->textAtOffset(text->cursorPosition(), QAccessible::WordBoundary, &start, &end),
              QStringLiteral("KMR"));

    // Typing there changes neither pane; a click on it leaves the focus where it is.
    Type(QStringLiteral("xyz 5"));
    QTest::keyClick(Upper(), Qt::Key_Backspace);
    QTest::keyClick(Upper(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(Upper()->toPlainText(), QStringLiteral("KMR KRM"));
    EXPECT_EQ(Lower()->toPlainText(), QStringLiteral("KM"));

    QTest::keyClick(Upper(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), Lower()) << "Tab goes back to the copy";
    QTest::mouseClick(Upper()->viewport(), Qt::LeftButton);
    EXPECT_EQ(QApplication::focusWidget(), Lower());
}

// --- message boxes -------------------------------------------------------------------

// Watches for the next message box, presses keys on it as the keyboard
// would (to the widget with the focus) and notes whether they closed it. A box
// that does not come fails the test at once (the command returns without
// one); a box that stays open is closed after three seconds and reported.
class BoxAnswer {
public:
    explicit BoxAnswer(std::function<void(QWidget *)> press) : _press(std::move(press))
    {
        _clock.start();
        QObject::connect(&_timer, &QTimer::timeout, [this] { Poll(); });
        _timer.start(10);
    }

    bool came = false;
    bool stuck = false;
    QString text;
    QStringList buttonTexts;

private:
    void Poll()
    {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box) {
            if (_clock.elapsed() > 3000)
                _timer.stop();
            return;
        }
        if (!came) {
            came = true;
            text = box->text();
            for (QAbstractButton *button : box->buttons())
                buttonTexts << button->text();
            buttonTexts.sort();
            _pressedMs = _clock.elapsed();
            // As a window manager does, the box becomes the active window.
            box->activateWindow();
            (void)QTest::qWaitForWindowActive(box, 1000);
            QWidget *target = QApplication::focusWidget();
            _press(target && target->window() == box ? target : box);
            return;
        }
        if (_clock.elapsed() - _pressedMs > 3000) {
            stuck = true;
            box->reject();
            _timer.stop();
        }
    }

    std::function<void(QWidget *)> _press;
    QTimer _timer;
    QElapsedTimer _clock;
    qint64 _pressedMs = 0;
};

// Alt+Y and Alt+N reach the buttons through the window system's shortcut
// handling, which the offscreen platform does not run for a dialog; they are
// tried in the real window under Xvfb with xdotool.
TEST_F(AccessibilityTest, TheUncomparedQuestionAnswersEnterEscapeAndItsMnemonics)
{
    ASSERT_NO_FATAL_FAILURE(Start(true));
    struct Case {
        const char *what;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        bool cleared;  // answered Yes
    };
    const Case cases[] = {
        {"Enter", Qt::Key_Return, Qt::NoModifier, true},
        {"Escape", Qt::Key_Escape, Qt::NoModifier, false},
        {"N", Qt::Key_N, Qt::NoModifier, false},
        {"Y", Qt::Key_Y, Qt::NoModifier, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Session()._bCompared = false;
        app.View().SetUpperText(QStringLiteral("KM"));
        ASSERT_NO_FATAL_FAILURE(Focus(Lower()));
        Type(QStringLiteral("k"));
        BoxAnswer answer([&c](QWidget *target) { QTest::keyClick(target, c.key, c.modifiers); });
        Click(cmd::ID_BT_CLS);
        ASSERT_TRUE(answer.came) << "no message box";
        EXPECT_FALSE(answer.stuck) << "the key did not answer the box";
        EXPECT_EQ(answer.text, QStringLiteral("You Havent compared!\nContinue?"));
        EXPECT_EQ(answer.buttonTexts, (QStringList{"&No", "&Yes"}));
        EXPECT_EQ(Upper()->toPlainText().isEmpty(), c.cleared);
        EXPECT_EQ(Lower()->toPlainText().isEmpty(), c.cleared);
        app.View().SetLowerText(QString());
    }
}

TEST_F(AccessibilityTest, OkBoxesCloseWithEnterAndEscapeAndTheScoreStaysReachable)
{
    app.deviceNames = {};  // no sound device: Start Lesson has nothing to play on
    ASSERT_NO_FATAL_FAILURE(Start(true));
    QLabel *score = app.Frame().ScorePane();
    EXPECT_TRUE(score->isHidden()) << "no score before the first comparison";

    // No output device to be had: Start Lesson says so in an OK box.
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Escape}) {
        ASSERT_NO_FATAL_FAILURE(Focus(Lower()));
        BoxAnswer answer([key](QWidget *target) { QTest::keyClick(target, key); });
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return, Qt::ControlModifier);
        ASSERT_TRUE(answer.came) << "no message box";
        EXPECT_FALSE(answer.stuck) << key;
        EXPECT_EQ(answer.text, QStringLiteral("Please Select Output Sound Device!"));
        EXPECT_EQ(answer.buttonTexts, QStringList{"OK"});
    }

    app.View().SetUpperText(QStringLiteral("AB CD"));
    ASSERT_NO_FATAL_FAILURE(Focus(Lower()));
    Type(QStringLiteral("acd"));
    {
        BoxAnswer answer([](QWidget *target) { QTest::keyClick(target, Qt::Key_Escape); });
        Click(cmd::ID_ACTIONS_COMPARETEXT);
        ASSERT_TRUE(answer.came) << "no score box";
        EXPECT_FALSE(answer.stuck);
        EXPECT_EQ(answer.text, QStringLiteral("2 Errors of 4 Chars 50% Correct"));
    }

    // After the box, the score line is still there to be read, one Tab away from the copy.
    EXPECT_FALSE(score->isHidden());
    EXPECT_EQ(score->text(), QStringLiteral("2 Errors of 4 Chars 50% Correct"));
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(score);
    EXPECT_EQ(iface->text(QAccessible::Name), QStringLiteral("2 Errors of 4 Chars 50% Correct"));
    EXPECT_EQ(iface->text(QAccessible::Description), QStringLiteral("Score of the last comparison"));
    ASSERT_NO_FATAL_FAILURE(Focus(Lower()));
    QTest::keyClick(Lower(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), score);
    EXPECT_TRUE(iface->state().focused);
    EXPECT_EQ(Lower()->toPlainText(), QStringLiteral("AC D")) << "Tab types nothing into the copy";
}
}  // namespace
