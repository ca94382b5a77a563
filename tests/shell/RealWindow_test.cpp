// The learner's sequences in a real window: a private X server (Xvfb) with a
// window manager (openbox), the window on Qt's xcb platform, and every key and
// click sent as real input through XTEST (xdotool) while the window runs, so
// focus, activation, shortcuts and key tips behave as they do on a desktop.
// The sound device is the recording fake, made to take a character's real
// time, so a lesson runs at the speed a learner hears it.
//
// The tools are installed by scripts/deps.sh; a machine without them fails
// here instead of skipping.

#include "engine/CWTransmitter.h"
#include "shell/CChildView.h"
#include "shell/CMainFrame.h"
#include "shell/CTelvaroApp.h"
#include "shell/PaneEdit.h"
#include "shell/PracticeController.h"
#include "shell/ribbon/Ribbon.h"
#include "shell/ribbon/RibbonComboBox.h"
#include "support/AppHarness.h"
#include "support/GuiTestEnvironment.h"
#include "support/RealDisplay.h"
#include "training/CommandIds.h"
#include "training/IProfileStore.h"
#include "training/PracticeSession.h"
#include "training/PracticeSettings.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTimer>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <unistd.h>

namespace {
using realdisplay::RealDisplay;

// Registered first: the display exists before the application opens on it.
[[maybe_unused]] auto *const display = ::testing::AddGlobalTestEnvironment(new RealDisplay);
[[maybe_unused]] auto *const gui = ::testing::AddGlobalTestEnvironment(new guitest::GuiTestEnvironment);

class RealWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
        app.PlayInRealTime();  // a buffer takes as long as it sounds
        ASSERT_TRUE(app.Start());
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&app.Frame()));
        ASSERT_TRUE(app.ChooseDevice(QStringLiteral("Speakers")));
        ASSERT_TRUE(app.Practice().Engine().IsSoundCardReady());
        Session()._iSpeed = 20;
        Session()._iSpeedEff = 20;
        ActivateFrame();

        // Anything modal that opens is noted and closed, so nothing hangs.
        _watch.setInterval(50);
        QObject::connect(&_watch, &QTimer::timeout, [this] {
            keyTipsSeen = keyTipsSeen || app.GetRibbon().KeyTipsShown();
            if (QWidget *modal = QApplication::activeModalWidget()) {
                modalSeen = true;
                modal->close();
            }
        });
        _watch.start();
    }
    void TearDown() override
    {
        _watch.stop();
        app.Stop();
    }

    PracticeSession &Session() { return app.Practice().Session(); }
    QString Activity() { return app.Frame().ActivityPane()->text(); }
    int Buffers() const { return static_cast<int>(app.audioLog.buffers.size()); }

    static QString WindowId(const QWidget &w) { return QString::number(w.window()->winId()); }

    void ActivateFrame()
    {
        Xdo({QStringLiteral("windowactivate"), QStringLiteral("--sync"), WindowId(app.Frame())});
        ASSERT_TRUE(QTest::qWaitForWindowActive(&app.Frame(), 5000));
    }

    // Runs xdotool with these commands while the window goes on running
    // (a lesson started by them runs inside this wait); true when it ended well.
    bool Xdo(const QStringList &commands, int timeoutMs = 20000) { return realdisplay::Xdo(commands, timeoutMs); }

    AppHarness app;
    bool modalSeen = false;
    bool keyTipsSeen = false;

private:
    QTimer _watch;
};

TEST_F(RealWindowTest, StopThenStartWhileTheCharacterSoundsStartsNothingInsideTheStoppedRun)
{
    ASSERT_TRUE(Xdo({"key", "ctrl+Return", "sleep", "1.5", "key", "ctrl+s", "key", "ctrl+Return", "sleep", "1.5"}));

    EXPECT_TRUE(app.messages.shown.empty()) << "a second start was taken inside the stopped run";
    EXPECT_EQ(Activity(), QStringLiteral("Idle"));
    EXPECT_FALSE(Session().SenderOnStack());
    EXPECT_FALSE(Session()._bSending);
    EXPECT_LT(app.View().UpperText().size(), 20) << app.View().UpperText().toStdString();
    const int buffers = Buffers();
    QTest::qWait(700);
    EXPECT_EQ(Buffers(), buffers) << "sound goes on after Stop";

    // Now the run has returned: Ctrl+Enter starts again and asks about comparing.
    app.messages.answer = IMessageBox::Yes;
    ASSERT_TRUE(Xdo({"key", "ctrl+Return", "sleep", "0.8", "key", "ctrl+s"}));
    ASSERT_EQ(app.messages.shown.size(), 1u);
    EXPECT_EQ(app.messages.shown[0].text, QStringLiteral("You Haven't compared!\r\nContinue?"));
    EXPECT_GT(Buffers(), buffers);
}

TEST_F(RealWindowTest, AClickOnSpeedThenTypingReachesTheLowerPane)
{
    QComboBox *speed = app.GetRibbon().FindLast<RibbonComboBox>(cmd::ID_CB_SPEED)->Control();
    const QPoint at = speed->mapToGlobal(speed->rect().center());
    ASSERT_TRUE(Xdo({"mousemove", QString::number(at.x()), QString::number(at.y()), "click", "1", "sleep", "0.6", "key",
                     "Down", "key", "Return", "sleep", "0.4", "type", "5"}));
    const int picked = Session()._iSpeed;
    EXPECT_NE(picked, 50);
    EXPECT_EQ(app.View().LowerText(), QStringLiteral("5"));
    EXPECT_EQ(QApplication::focusWidget(), app.View().LowerPane());
    EXPECT_EQ(app.App().Store().GetProfileInt(settingskeys::Settings, settingskeys::Speed, 0), picked);
}

TEST_F(RealWindowTest, AltThenALetterDuringALessonIsCopyNotAKeyTip)
{
    ASSERT_TRUE(Xdo({"key", "ctrl+Return", "sleep", "1", "key", "alt", "sleep", "0.3", "key", "a", "sleep", "0.8",
                     "key", "ctrl+s", "sleep", "0.5"}));
    EXPECT_FALSE(modalSeen) << "a dialog opened during the lesson";
    EXPECT_FALSE(keyTipsSeen);
    EXPECT_TRUE(app.View().LowerText().contains(QLatin1Char('A'))) << app.View().LowerText().toStdString();
    EXPECT_EQ(Activity(), QStringLiteral("Idle"));
}

TEST_F(RealWindowTest, ShiftLetGoBeforeTheSlashStillAnswersAQuestionMark)
{
    QSignalSpy released(app.View().LowerPane(), &PaneEdit::keyReleased);
    ASSERT_TRUE(Xdo({"keydown", "shift", "keydown", "slash", "keyup", "shift", "keyup", "slash"}));
    ASSERT_EQ(released.count(), 1) << "a modifier release was reported";
    EXPECT_EQ(released.at(0).at(0).toInt(), int32_t('?'));
    EXPECT_EQ(app.View().LowerText(), QStringLiteral("?"));
}

TEST_F(RealWindowTest, ActivatingTheWindowPutsTheFocusIntoTheLowerPane)
{
    QWidget other;
    other.setWindowTitle(QStringLiteral("Other"));
    other.resize(200, 100);
    other.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&other));
    ASSERT_TRUE(Xdo({"windowactivate", "--sync", WindowId(other)}));
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other, 5000));
    ASSERT_TRUE(Xdo({"windowactivate", "--sync", WindowId(app.Frame())}));
    ASSERT_TRUE(QTest::qWaitForWindowActive(&app.Frame(), 5000));
    EXPECT_EQ(QApplication::focusWidget(), app.View().LowerPane());
    ASSERT_TRUE(Xdo({"type", "cq"}));
    EXPECT_EQ(app.View().LowerText(), QStringLiteral("CQ"));
}

// A first start: nothing stored, and the Device list shows its first device
// (or, on a machine without sound devices, nothing at all).
class FirstStartWindowTest : public ::testing::Test {
protected:
    bool StartWindow()
    {
        app.PlayInRealTime();
        if (!app.Start() || !QTest::qWaitForWindowExposed(&app.Frame()))
            return false;
        app.Practice().Session()._iSpeed = app.Practice().Session()._iSpeedEff = 20;
        QProcess xdo;
        xdo.start(QStringLiteral("xdotool"),
                  {QStringLiteral("windowactivate"), QStringLiteral("--sync"), QString::number(app.Frame().winId())});
        return xdo.waitForFinished(10000) && QTest::qWaitForWindowActive(&app.Frame(), 5000);
    }
    // Ctrl+Enter, a second and a half of the lesson, Ctrl+S, as real key presses.
    bool StartAndStopByKeys()
    {
        QProcess xdo;
        xdo.start(QStringLiteral("xdotool"), {"key", "ctrl+Return", "sleep", "1.5", "key", "ctrl+s"});
        if (!xdo.waitForStarted(5000))
            return false;
        const bool ended = QTest::qWaitFor([&] { return xdo.state() == QProcess::NotRunning; }, 20000);
        QTest::qWait(300);
        return ended && xdo.exitCode() == 0;
    }
    QString Shown()
    {
        auto *list = app.GetRibbon().FindLast<RibbonComboBox>(cmd::ID_CB_SCOUT);
        return list && list->GetCurSel() >= 0 ? list->GetSelectedText() : QString();
    }

    AppHarness app;
};

TEST_F(FirstStartWindowTest, CtrlEnterPlaysOnTheDeviceTheListShows)
{
    app.deviceNames = {QStringLiteral("Null Output"), QStringLiteral("USB Headset")};
    ASSERT_TRUE(StartWindow());
    ASSERT_EQ(Shown(), QStringLiteral("Null Output"));
    ASSERT_FALSE(app.Practice().Engine().IsSoundCardReady()) << "nothing is opened before a command needs it";

    ASSERT_TRUE(StartAndStopByKeys());
    EXPECT_TRUE(app.messages.shown.empty()) << app.messages.shown.front().text.toStdString();
    ASSERT_FALSE(app.audioLog.opens.empty());
    EXPECT_EQ(app.audioLog.opens.front(), 0) << "another device played than the one shown";
    EXPECT_GT(app.audioLog.ToneBuffers(), 0) << "the lesson was not heard";
    EXPECT_FALSE(app.View().UpperText().trimmed().isEmpty());
    // As a pick of it: stored, so the next start opens it by itself.
    EXPECT_EQ(practicesettings::ReadSoundCard(app.App().Store()), QStringLiteral("Null Output"));
    EXPECT_EQ(Shown(), QStringLiteral("Null Output"));
    EXPECT_EQ(app.Frame().ActivityPane()->text(), QStringLiteral("Idle"));
}

TEST_F(FirstStartWindowTest, WithAnEmptyDeviceListCtrlEnterStillAsksForADevice)
{
    app.deviceNames = {};
    ASSERT_TRUE(StartWindow());
    ASSERT_TRUE(Shown().isEmpty());
    ASSERT_TRUE(StartAndStopByKeys());
    ASSERT_EQ(app.messages.shown.size(), 1u);
    EXPECT_EQ(app.messages.shown[0].text, QStringLiteral("Please Select Output Sound Device!"));
    EXPECT_EQ(app.messages.shown[0].caption, QStringLiteral("Morse Trainer"));
    EXPECT_TRUE(app.audioLog.buffers.empty());
    EXPECT_TRUE(app.audioLog.opens.empty());
}
}  // namespace
