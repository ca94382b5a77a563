// The ribbon in the real main window (offscreen): the category shown at start
// is the one last shown, a collapsed panel's popup gives the keyboard back to
// the copy, and neither a resize nor a category switch during a lesson takes
// the learner's copy away from the lower pane.

#include "shell/CChildView.h"
#include "shell/CMainFrame.h"
#include "shell/CTelvaroApp.h"
#include "shell/PaneEdit.h"
#include "shell/PracticeController.h"
#include "shell/ribbon/Ribbon.h"
#include "shell/ribbon/RibbonButton.h"
#include "shell/ribbon/RibbonCategory.h"
#include "shell/ribbon/RibbonCheckBox.h"
#include "shell/ribbon/RibbonComboBox.h"
#include "shell/ribbon/RibbonEditBox.h"
#include "shell/ribbon/RibbonPanel.h"
#include "support/AppHarness.h"
#include "support/GuiTestEnvironment.h"
#include "training/CommandIds.h"
#include "training/PracticeSession.h"
#include "training/PracticeSettings.h"
#include "training/QtProfileStore.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTabBar>
#include <QToolButton>
#include <QtTest/QTest>
#include <gtest/gtest.h>

namespace {
// Drives the whole application with synthetic keys and clicks, then checks where the keyboard
// focus went, what text reached the copy and what was stored. Each test starts the application
// itself through the fixture, sets a window width that gives the panel layout it needs, and lets
// events run before reading that layout. The two lesson tests act from inside the audio callback,
// because a lesson is sent within the key press that starts it and the test body only gets control
// back when it has ended.
[[maybe_unused]] auto *const gui = ::testing::AddGlobalTestEnvironment(new guitest::GuiTestEnvironment);

// There is no SetUp: every test calls StartAndShow itself, so that a test can stop the application
// and start it again on the same harness. TearDown also runs after a failed ASSERT, so a test that
// ends early still stops the application.
class RibbonWindowTest : public ::testing::Test {
protected:
    void TearDown() override { app.Stop(); }

    // False when the application does not start or its window does not become active in time. The
    // wait matters because Qt reports no focus widget while none of the application's windows is
    // active, and nearly every check here compares that widget.
    bool StartAndShow()
    {
        if (!app.Start())
            return false;
        app.Frame().activateWindow();
        return QTest::qWaitForWindowActive(&app.Frame());
    }
    Ribbon &GetRibbon() { return app.GetRibbon(); }
    PracticeSession &Session() { return app.Practice().Session(); }
    QWidget *Lower() { return app.View().LowerPane(); }
    // Falls back to the active window so that a key still has a target when no widget holds the
    // focus. It is read afresh for each key, since the key before may have moved the focus.
    static QWidget *Focus()
    {
        QWidget *w = QApplication::focusWidget();
        return w ? w : QApplication::activeWindow();
    }
    // A real click in the tab bar's own coordinates, so the ribbon's reaction to the mouse is
    // tested along with the switch. The tab's index serves as the category's index.
    void ClickTab(int index)
    {
        QTabBar *tabs = GetRibbon().Tabs();
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(index).center());
    }
    RibbonPanel *Panel(int category, const QString &name)
    {
        for (RibbonPanel *panel : GetRibbon().Category(category)->Panels())
            if (panel->Name() == name)
                return panel;
        // ADD_FAILURE records the failure without leaving the function; the ASSERT macros cannot
        // be used here because the function returns a value. The caller gets null for an unknown
        // name.
        ADD_FAILURE() << name.toStdString();
        return nullptr;
    }
    // A tap on Alt, as a person gives it.
    static void TapAlt()
    {
        // The target is taken once, so press and release reach the same widget even if the press
        // moves the focus. sendEvent returns only after delivery, which lets both events live on
        // the stack.
        QWidget *target = Focus();
        QKeyEvent altDown(QEvent::KeyPress, Qt::Key_Alt, Qt::AltModifier);
        QKeyEvent altUp(QEvent::KeyRelease, Qt::Key_Alt, Qt::NoModifier);
        QApplication::sendEvent(target, &altDown);
        QApplication::sendEvent(target, &altUp);
    }
    static void Press(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) { QTest::keyClick(Focus(), key, mods); }
    // The control that takes the keyboard for an element.
    static QWidget *ControlOf(RibbonElement *e)
    {
        // For lists and edit boxes the focus is compared with the inner control, not with the
        // element's own widget. For the other elements, such as buttons, the widget itself is the
        // answer.
        if (auto *list = dynamic_cast<RibbonComboBox *>(e))
            return list->Control();
        if (auto *edit = dynamic_cast<RibbonEditBox *>(e))
            return edit->Edit();
        return e->Widget();
    }
    static std::string Describe(QWidget *w)
    {
        if (!w)
            return "nothing";
        // Class name, then the accessible name or, if that is empty, the object name. Comparing
        // these texts instead of pointers makes a failed comparison of two focus orders readable.
        return w->metaObject()->className() + std::string(" ") +
               (w->accessibleName().isEmpty() ? w->objectName() : w->accessibleName()).toStdString();
    }
    QString StoredCategory() const
    {
        // Builds a new store on the harness's settings path for each call, so the answer comes
        // from what the application has written and not from the ribbon's current state.
        return QtProfileStore(app.SettingsPath())
            .GetProfileString(settingskeys::Settings, settingskeys::RibbonCategory, {});
    }

    // GoogleTest makes a new fixture object for each test, so each has its own harness. Within one
    // test it outlives Stop, which is how settings carry over to the next start.
    AppHarness app;
};

TEST_F(RibbonWindowTest, TheCategoryLastShownIsShownAtStartHomeAtTheFirst)
{
    ASSERT_TRUE(StartAndShow());
    EXPECT_EQ(GetRibbon().CategoryName(GetRibbon().CurrentCategory()), QStringLiteral("Home"));
    ClickTab(1);
    EXPECT_EQ(GetRibbon().CurrentCategory(), 1);
    // Checked while the application still runs: the name is stored on the switch itself, not at
    // shutdown.
    EXPECT_EQ(StoredCategory(), QStringLiteral("Training"));
    EXPECT_EQ(QApplication::focusWidget(), Lower());

    app.Stop();
    ASSERT_TRUE(StartAndShow());
    EXPECT_EQ(GetRibbon().CategoryName(GetRibbon().CurrentCategory()), QStringLiteral("Training"));
    // Going back to the first tab shows that a later choice replaces the stored one.
    ClickTab(0);
    app.Stop();
    ASSERT_TRUE(StartAndShow());
    EXPECT_EQ(GetRibbon().CurrentCategory(), 0);

    // A stored name that is no category: Home.
    app.Stop();
    // Written while the application is stopped, and the temporary store is gone at the end of the
    // statement, so the next start finds this name.
    QtProfileStore(app.SettingsPath())
        .WriteProfileString(settingskeys::Settings, settingskeys::RibbonCategory, QStringLiteral("Nowhere"));
    ASSERT_TRUE(StartAndShow());
    EXPECT_EQ(GetRibbon().CurrentCategory(), 0);
}

TEST_F(RibbonWindowTest, EscapeInACollapsedPanelGivesTheKeyboardBackToTheCopy)
{
    ASSERT_TRUE(StartAndShow());
    app.Frame().resize(560, 600);
    // Lets the resize and the layout it causes take effect before the panel's mode is read. The
    // mode is asserted because the rest of the test has no meaning if the panel still fits.
    QApplication::processEvents();
    RibbonPanel *cw = Panel(0, QStringLiteral("CW"));
    ASSERT_EQ(cw->GetMode(), RibbonPanel::Mode::Collapsed);
    // The collapsed button reached with Tab has the focus, as a keyboard user leaves it.
    cw->CollapsedButton()->setFocus(Qt::TabFocusReason);
    ASSERT_EQ(QApplication::focusWidget(), cw->CollapsedButton());
    QTest::keyClick(cw->CollapsedButton(), Qt::Key_Space);
    ASSERT_TRUE(cw->IsPopupOpen());
    QComboBox *speed = GetRibbon().FindLast<RibbonComboBox>(cmd::ID_CB_SPEED)->Control();
    speed->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), speed);
    // Sent to the list inside the popup, not to the popup, so Escape has to work from a control
    // that handles keys of its own.
    QTest::keyClick(speed, Qt::Key_Escape);
    EXPECT_FALSE(cw->IsPopupOpen());
    // The main window becomes the active one again when the popup has gone.
    (void)QTest::qWaitFor([this] { return QApplication::focusWidget() == Lower(); }, 2000);
    // The result of the wait is dropped because this check repeats the condition and names the
    // widget that has the focus instead.
    EXPECT_EQ(QApplication::focusWidget(), Lower())
        << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "none") << " "
        << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : "");
    // Typing proves more than the focus pointer does: the keys must really arrive in the copy,
    // which shows them in capitals.
    QTest::keyClicks(Focus(), QStringLiteral("cq"));
    EXPECT_EQ(app.View().LowerText(), QStringLiteral("CQ"));
}

TEST_F(RibbonWindowTest, TheFontButtonsOfACollapsedPanelArePressedAgainAndAgainInItsPopup)
{
    ASSERT_TRUE(StartAndShow());
    app.Frame().resize(300, 600);
    QApplication::processEvents();
    RibbonPanel *view = Panel(0, QStringLiteral("View"));
    ASSERT_EQ(view->GetMode(), RibbonPanel::Mode::Collapsed);
    QTest::mouseClick(view->CollapsedButton(), Qt::LeftButton);
    ASSERT_TRUE(view->IsPopupOpen());
    auto *bigger = GetRibbon().FindLast<RibbonButton>(cmd::ID_BT_FONT_INCREASE);
    auto *smaller = GetRibbon().FindLast<RibbonButton>(cmd::ID_BT_DECREASE_FONTS);
    // The buttons are the same objects as in the wide ribbon; while the panel is collapsed and
    // open they must sit inside its popup, or the clicks below would test nothing.
    ASSERT_TRUE(view->Popup()->isAncestorOf(bigger));
    // Sizes are compared by magnitude, so the checks hold whichever sign the font height carries.
    const int start = std::abs(app.View().FontHeight());
    QTest::mouseClick(bigger, Qt::LeftButton);
    EXPECT_TRUE(view->IsPopupOpen()) << "the popup closed after one step";
    QTest::mouseClick(bigger, Qt::LeftButton);
    EXPECT_TRUE(view->IsPopupOpen());
    const int grown = std::abs(app.View().FontHeight());
    EXPECT_GT(grown, start);
    QTest::mouseClick(smaller, Qt::LeftButton);
    EXPECT_TRUE(view->IsPopupOpen());
    // Two steps up and one down: the size only has to be below the peak, not back at the start.
    EXPECT_LT(std::abs(app.View().FontHeight()), grown);
    // Escape ends it, and the copy has the keyboard again.
    QTest::keyClick(view->Popup(), Qt::Key_Escape);
    EXPECT_FALSE(view->IsPopupOpen());
    EXPECT_TRUE(QTest::qWaitFor([this] { return QApplication::focusWidget() == Lower(); }, 2000));

    // A button that is no step still closes the popup it was used from.
    RibbonPanel *lesson = Panel(0, QStringLiteral("Lesson"));
    ASSERT_EQ(lesson->GetMode(), RibbonPanel::Mode::Collapsed);
    QTest::qWait(250);
    QTest::mouseClick(lesson->CollapsedButton(), Qt::LeftButton);
    ASSERT_TRUE(lesson->IsPopupOpen());
    QTest::mouseClick(GetRibbon().FindLast<RibbonCheckBox>(cmd::ID_CH_PRESHOW), Qt::LeftButton);
    EXPECT_FALSE(lesson->IsPopupOpen());
}

TEST_F(RibbonWindowTest, TabGoesOnceRoundEveryHomeControlFromCompareTextBackToTheCopy)
{
    ASSERT_TRUE(StartAndShow());
    // Wide enough for the controls to stand in the panels themselves; a collapsed panel would put
    // its single button in the round instead.
    app.Frame().resize(1900, 700);
    QApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), Lower());
    // What the round must reach: the tab row from left to right (File, the
    // tabs, Style, Help, About; the quick access commands are disabled), then
    // every enabled control of Home in the order the panels hold them.
    Ribbon &r = GetRibbon();
    // The expected order is built by hand and not read from the ribbon, so a change in the
    // ribbon's own focus order shows up as a difference.
    std::vector<QWidget *> ribbonOrder{
        r.ApplicationButton(), r.Tabs(), r.findChild<QToolButton *>(QStringLiteral("RibbonTabMenu_Style")),
        r.FindLast<RibbonButton>(cmd::ID_HELP), r.FindLast<RibbonButton>(cmd::ID_APP_ABOUT)};
    const int homeIds[] = {cmd::ID_ACTIONS_STARTCW,
                           cmd::ID_BT_SEND_CALLS,
                           cmd::ID_ACTIONS_SENDTEXTFILE,
                           cmd::ID_ACTIONS_SENDWORDS,
                           cmd::ID_ACTIONS_SENDQSO,
                           cmd::ID_TYPEHEAR,
                           cmd::ID_ACTIONS_STOPCW,
                           cmd::ID_ACTIONS_COMPARETEXT,
                           cmd::ID_BT_CLS,
                           cmd::ID_BT_SHOWMORSETABLE,
                           cmd::ID_CH_SAVE2FILE,
                           cmd::ID_CB_SPEED,
                           cmd::ID_CB_EFFECTIVESPEED,
                           cmd::ID_SP_TONEFRQ,
                           cmd::ID_CB_SCOUT,
                           cmd::ID_CB_CW,
                           cmd::ID_CB_KEY,
                           cmd::ID_CB_LESSONS,
                           cmd::ID_CB_CHARMODE,
                           cmd::ID_LESSONLENGTH_TIME,
                           cmd::ID_BT_LESSON_DETAILS,
                           cmd::ID_CH_WAITBEFORENEXT,
                           cmd::ID_CH_PRESHOW,
                           cmd::ID_CH_BEEPONERROR,
                           cmd::ID_BT_FONT_INCREASE,
                           cmd::ID_BT_DECREASE_FONTS};
    for (int id : homeIds) {
        QWidget *w = ControlOf(r.GetElementsByID(id).front());
        // Tab passes over disabled controls, so they are left out of the expectation too.
        if (w->isEnabled())
            ribbonOrder.push_back(w);
    }
    // Because disabled controls drop out silently above, a ribbon with too much disabled would
    // still match. These four must be enabled for the round to mean anything.
    for (int id : {cmd::ID_ACTIONS_STARTCW, cmd::ID_BT_SEND_CALLS, cmd::ID_ACTIONS_SENDWORDS, cmd::ID_TYPEHEAR})
        ASSERT_TRUE(r.GetElementsByID(id).front()->Widget()->isEnabled()) << id;
    // The round starts at Compare Text, goes on to the end, round to the tab
    // row and the controls before Compare Text, and back to the copy.
    const auto compare = std::find(ribbonOrder.begin(), ribbonOrder.end(),
                                   static_cast<QWidget *>(r.FindLast<RibbonButton>(cmd::ID_ACTIONS_COMPARETEXT)));
    // Also fails if Compare Text is disabled, since it was then never added.
    ASSERT_NE(compare, ribbonOrder.end());
    // The list is rotated to begin at Compare Text: with A B C D and Compare Text at C, the result
    // is C D A B, followed by the copy pane.
    std::vector<std::string> expected;
    for (auto it = compare; it != ribbonOrder.end(); ++it)
        expected.push_back(Describe(*it));
    for (auto it = ribbonOrder.begin(); it != compare; ++it)
        expected.push_back(Describe(*it));
    expected.push_back(Describe(Lower()));

    std::vector<std::string> reached;
    // The round begins in the copy pane, so the test for an empty list lets the first Tab through;
    // after that, returning to the pane ends the loop. At most 32 stops are expected (5 in the tab
    // row, 26 on Home and the pane), so 80 only bounds a round that never comes back.
    for (int i = 0; i < 80 && (reached.empty() || QApplication::focusWidget() != Lower()); ++i) {
        Press(Qt::Key_Tab);
        reached.push_back(Describe(QApplication::focusWidget()));
    }
    EXPECT_EQ(reached, expected);
    EXPECT_EQ(app.View().LowerText(), QString()) << "Tab typed into the copy";

    // Shift+Tab from Compare Text goes back through the controls before it.
    Press(Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), *compare);
    // Qt delivers Shift+Tab as Key_Backtab with the Shift modifier, so the test sends it in that
    // form.
    Press(Qt::Key_Backtab, Qt::ShiftModifier);
    // There is always an entry before Compare Text, because the tab row's five come first in the
    // list.
    EXPECT_EQ(Describe(QApplication::focusWidget()), Describe(*(compare - 1)));
    Press(Qt::Key_Escape);
    EXPECT_EQ(QApplication::focusWidget(), Lower());
}

TEST_F(RibbonWindowTest, AltAndTheArrowsMoveThroughTheTabsAndTheControls)
{
    ASSERT_TRUE(StartAndShow());
    app.Frame().resize(1900, 700);
    QApplication::processEvents();
    Ribbon &r = GetRibbon();
    auto widget = [&](int id) { return ControlOf(r.GetElementsByID(id).front()); };

    TapAlt();
    ASSERT_TRUE(r.KeyTipsShown());
    // With the key tips showing, Down hides them and puts the focus on the tabs. There Left and
    // Right change the category, and another Down enters its first control.
    Press(Qt::Key_Down);
    EXPECT_FALSE(r.KeyTipsShown());
    ASSERT_EQ(QApplication::focusWidget(), r.Tabs()) << Describe(QApplication::focusWidget());
    Press(Qt::Key_Right);
    EXPECT_EQ(r.CurrentCategory(), 1);
    EXPECT_EQ(QApplication::focusWidget(), r.Tabs()) << "changing the category took the keyboard away";
    Press(Qt::Key_Left);
    EXPECT_EQ(r.CurrentCategory(), 0);
    Press(Qt::Key_Down);
    EXPECT_EQ(QApplication::focusWidget(), widget(cmd::ID_ACTIONS_STARTCW));
    Press(Qt::Key_Right);
    EXPECT_EQ(QApplication::focusWidget(), widget(cmd::ID_BT_SEND_CALLS));
    Press(Qt::Key_Right);
    EXPECT_EQ(QApplication::focusWidget(), widget(cmd::ID_ACTIONS_SENDTEXTFILE));
    Press(Qt::Key_Left);
    EXPECT_EQ(QApplication::focusWidget(), widget(cmd::ID_BT_SEND_CALLS));
    // The first of these two steps returns to ID_ACTIONS_STARTCW, the second passes the beginning.
    Press(Qt::Key_Left);
    Press(Qt::Key_Left);  // round to the category's last control
    EXPECT_EQ(QApplication::focusWidget(), widget(cmd::ID_BT_DECREASE_FONTS)) << Describe(QApplication::focusWidget());
    Press(Qt::Key_Left);
    ASSERT_EQ(QApplication::focusWidget(), widget(cmd::ID_BT_FONT_INCREASE));
    // Enter presses the button; the copy has the keyboard again.
    const int before = std::abs(app.View().FontHeight());
    Press(Qt::Key_Return);
    EXPECT_GT(std::abs(app.View().FontHeight()), before);
    EXPECT_EQ(QApplication::focusWidget(), Lower());

    // From a list, Left and Right go on to the next control (Up and Down choose in it).
    TapAlt();
    Press(Qt::Key_Down);
    Press(Qt::Key_Down);
    // Eleven steps from ID_ACTIONS_STARTCW, the first Home control, lead to the speed list, the
    // twelfth. A control added or removed before it changes this count.
    for (int i = 0; i < 11; ++i)
        Press(Qt::Key_Right);
    ASSERT_EQ(QApplication::focusWidget(), widget(cmd::ID_CB_SPEED)) << Describe(QApplication::focusWidget());
    Press(Qt::Key_Right);
    EXPECT_EQ(QApplication::focusWidget(), widget(cmd::ID_CB_EFFECTIVESPEED));
    // In an edit box the arrows move the caret, and past its end on to the next control.
    Press(Qt::Key_Right);
    auto *tone = qobject_cast<QLineEdit *>(widget(cmd::ID_SP_TONEFRQ));
    ASSERT_EQ(QApplication::focusWidget(), tone);
    const QString toneText = tone->text();
    // With the caret after the first character, Right still has text to cross, so it must move to
    // position 2 and leave the focus alone. Only from the end, set below, does it leave the box.
    tone->setCursorPosition(1);
    Press(Qt::Key_Right);
    EXPECT_EQ(QApplication::focusWidget(), tone);
    EXPECT_EQ(tone->cursorPosition(), 2);
    tone->setCursorPosition(int(toneText.size()));
    Press(Qt::Key_Right);
    EXPECT_EQ(QApplication::focusWidget(), widget(cmd::ID_CB_SCOUT));
    // Walking through the box must not edit it.
    EXPECT_EQ(tone->text(), toneText);
    Press(Qt::Key_Escape);
    EXPECT_EQ(QApplication::focusWidget(), Lower());
    EXPECT_EQ(app.View().LowerText(), QString());
}

TEST_F(RibbonWindowTest, TheArrowsOpenACollapsedPanelAndReachItsControls)
{
    ASSERT_TRUE(StartAndShow());
    app.Frame().resize(300, 600);
    QApplication::processEvents();
    RibbonPanel *cw = Panel(0, QStringLiteral("CW"));
    ASSERT_EQ(cw->GetMode(), RibbonPanel::Mode::Collapsed);
    TapAlt();
    // From the key tips, Right enters the tab row without changing the category: the Down that
    // follows lands on a panel of category 0.
    Press(Qt::Key_Right);
    Press(Qt::Key_Down);
    ASSERT_EQ(QApplication::focusWidget(), Panel(0, QStringLiteral("Actions"))->CollapsedButton())
        << Describe(QApplication::focusWidget());
    Press(Qt::Key_Right);
    ASSERT_EQ(QApplication::focusWidget(), cw->CollapsedButton());
    // On a collapsed panel's button Down opens the popup and also moves the focus to its first
    // control.
    Press(Qt::Key_Down);
    ASSERT_TRUE(cw->IsPopupOpen());
    EXPECT_EQ(QApplication::focusWidget(), GetRibbon().FindLast<RibbonComboBox>(cmd::ID_CB_SPEED)->Control());
    // Along the popup's controls and round it.
    Press(Qt::Key_Right);
    EXPECT_EQ(QApplication::focusWidget(), GetRibbon().FindLast<RibbonComboBox>(cmd::ID_CB_EFFECTIVESPEED)->Control());
    // From the effective speed, one Left goes to the speed list and the second wraps round to the
    // popup's last control, the key list.
    Press(Qt::Key_Left);
    Press(Qt::Key_Left);
    EXPECT_EQ(QApplication::focusWidget(), GetRibbon().FindLast<RibbonComboBox>(cmd::ID_CB_KEY)->Control())
        << Describe(QApplication::focusWidget());
    EXPECT_TRUE(cw->IsPopupOpen());
    Press(Qt::Key_Escape);
    EXPECT_FALSE(cw->IsPopupOpen());
    EXPECT_TRUE(QTest::qWaitFor([this] { return QApplication::focusWidget() == Lower(); }, 2000));
}

TEST_F(RibbonWindowTest, DuringALessonTabReachesStopSendingAndSpaceStopsIt)
{
    ASSERT_TRUE(StartAndShow());
    app.Frame().resize(1366, 700);
    QApplication::processEvents();
    ASSERT_TRUE(app.ChooseDevice(QStringLiteral("Speakers")));
    // The idle wait does nothing and the clock below follows the audio played, so the lesson runs
    // without waiting in real time.
    Session().SetIdleWait([] {});
    Session().SetWallClock([this] { return app.audioLog.PlayedMs() / 1000; });
    QWidget *stop = GetRibbon().FindLast<RibbonButton>(cmd::ID_ACTIONS_STOPCW);
    bool acted = false;
    int tabs = 0;
    bool reached = false;
    app.onAudioWrite = [&] {
        // Nothing happens until a tone has been written, so the lesson is really sending by then.
        // The flag keeps the body to one run, since the lesson may write more audio while the keys
        // are handled.
        if (acted || app.audioLog.ToneBuffers() < 1)
            return;
        // Set before any key is sent, so that a nested call returns at once.
        acted = true;
        ASSERT_TRUE(stop->isEnabled());
        while (tabs < 60 && QApplication::focusWidget() != stop) {
            QTest::keyClick(Focus(), Qt::Key_Tab);
            ++tabs;
        }
        reached = QApplication::focusWidget() == stop;
        // If Tab never got there, Ctrl+S ends the lesson instead, so the key press that started it
        // returns and the test can report the failure.
        if (reached)
            QTest::keyClick(stop, Qt::Key_Space);
        else
            QTest::keyClick(Focus(), Qt::Key_S, Qt::ControlModifier);
    };
    // Starts the lesson and returns only when it is over; the callback above has done its work by
    // the next line.
    QTest::keyClick(Focus(), Qt::Key_Return, Qt::ControlModifier);
    ASSERT_TRUE(acted);
    EXPECT_TRUE(reached) << "Stop Sending not reached in " << tabs << " Tabs";
    EXPECT_FALSE(Session().SenderRunning());
    EXPECT_EQ(app.View().LowerText(), QString()) << "Tab typed into the copy";
    // Pressing the button also hands the keyboard back to the copy, as other buttons do.
    EXPECT_EQ(QApplication::focusWidget(), Lower());
}

TEST_F(RibbonWindowTest, ResizingAndSwitchingCategoryDuringALessonKeepTheLessonAndTheCopy)
{
    ASSERT_TRUE(StartAndShow());
    ASSERT_TRUE(app.ChooseDevice(QStringLiteral("Speakers")));
    Session().SetIdleWait([] {});
    Session().SetWallClock([this] { return app.audioLog.PlayedMs() / 1000; });

    bool acted = false;
    bool runningThroughout = true;
    QStringList focusAfter;
    app.onAudioWrite = [&] {
        if (acted || app.audioLog.ToneBuffers() < 1)
            return;
        acted = true;
        // Shrinks, grows and shrinks again, so the panels are laid out in both directions while
        // the lesson sends.
        for (int width : {700, 1500, 900}) {
            app.Frame().resize(width, 600);
            QApplication::processEvents();
            // One false result sticks, so a lesson that stopped at any step is noticed at the end.
            runningThroughout = runningThroughout && Session().SenderRunning();
            // Recorded here and compared after the lesson, so a wrong focus does not cut the steps
            // short.
            focusAfter << (QApplication::focusWidget() == Lower() ? QStringLiteral("lower")
                                                                  : QStringLiteral("elsewhere"));
            // Goes to whatever has the focus, so a letter missing from the copy shows which step
            // lost the keyboard.
            QTest::keyClick(Focus(), Qt::Key_E);
        }
        ClickTab(1);
        runningThroughout = runningThroughout && Session().SenderRunning();
        focusAfter << (QApplication::focusWidget() == Lower() ? QStringLiteral("lower") : QStringLiteral("elsewhere"));
        QTest::keyClick(Focus(), Qt::Key_T);
        QTest::keyClick(Focus(), Qt::Key_S, Qt::ControlModifier);
    };
    QTest::keyClick(Focus(), Qt::Key_Return, Qt::ControlModifier);
    ASSERT_TRUE(acted);
    EXPECT_TRUE(runningThroughout) << "the lesson stopped";
    // Three entries for the resizes and one for the tab click; the copy below follows the same
    // steps, an E for each resize and a T after the click.
    EXPECT_EQ(focusAfter, (QStringList{"lower", "lower", "lower", "lower"}));
    EXPECT_EQ(app.View().LowerText(), QStringLiteral("EEET"));
    EXPECT_EQ(GetRibbon().CurrentCategory(), 1);
    EXPECT_FALSE(Session().SenderRunning());
}
}  // namespace
