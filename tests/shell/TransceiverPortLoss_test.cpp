// A transceiver port that vanishes during a lesson (a USB adapter pulled out;
// here a pseudo-terminal closed), through the real window: keying stops at
// the first failed line change, the learner is told once, and the window
// goes on.

#include "engine/CWTransmitter.h"
#include "engine/QtSerialLine.h"
#include "shell/CChildView.h"
#include "shell/CMainFrame.h"
#include "shell/PracticeController.h"
#include "shell/ribbon/Ribbon.h"
#include "shell/ribbon/RibbonComboBox.h"
#include "support/AppHarness.h"
#include "support/GuiTestEnvironment.h"
#include "support/PseudoTerminal.h"
#include "training/CommandIds.h"
#include "training/PracticeSession.h"

#include <QElapsedTimer>
#include <QtTest/QTest>
#include <algorithm>
#include <chrono>
#include <gtest/gtest.h>
#include <thread>

namespace {
[[maybe_unused]] auto *const gui = ::testing::AddGlobalTestEnvironment(new guitest::GuiTestEnvironment);
}

TEST(TransceiverPortLoss, APortThatVanishesMidLessonStopsKeyingWithOneMessage)
{
    PseudoTerminal pty;
    ASSERT_TRUE(pty.IsValid());
    AppHarness h;
    h.serialPorts = {pty.PortPath()};
    h.makeSerialLine = [] { return std::unique_ptr<ISerialLine>(std::make_unique<QtSerialLine>()); };
    ASSERT_TRUE(h.Start());
    RibbonComboBox *trx = h.GetRibbon().FindLast<RibbonComboBox>(cmd::ID_CB_CW);
    ASSERT_NE(trx, nullptr);
    ASSERT_TRUE(trx->SelectItem(pty.PortPath() + QStringLiteral(" with RTS")));
    h.GetRibbon().SendCommand(cmd::ID_CB_CW);
    ASSERT_TRUE(h.Practice().Engine().Keyer().HasPort());

    // A lesson clock ten times fast: a one-minute lesson lasts six seconds.
    const auto started = std::chrono::steady_clock::now();
    PracticeSession &session = h.Practice().Session();
    session.SetWallClock([started] {
        return int64_t(std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count() * 10);
    });
    session._iLessonLength = 1;
    std::thread pull([&pty] {
        std::this_thread::sleep_for(std::chrono::milliseconds(1200));
        pty.Hangup();
    });
    QElapsedTimer clock;
    clock.start();
    h.GetRibbon().SendCommand(cmd::ID_ACTIONS_STARTCW);  // the lesson runs inside
    const qint64 lessonMs = clock.elapsed();
    pull.join();

    EXPECT_LT(lessonMs, 4000) << "the lesson ran on after the port vanished";
    EXPECT_FALSE(session._bSending);
    ASSERT_EQ(h.messages.shown.size(), 1u) << "one message, however many line changes would have failed";
    EXPECT_EQ(h.messages.shown[0].text, QString::fromLatin1(PracticeSession::kSerialPortGoneText));
    EXPECT_FALSE(h.Practice().Engine().Keyer().HasPort()) << "the port is given back";

    // The window goes on: a new lesson runs its time without keying, and the
    // loss is not said again.
    session.SetWallClock([] { return int64_t(3600); });
    h.GetRibbon().SendCommand(cmd::ID_ACTIONS_STARTCW);
    EXPECT_FALSE(session._bSending);
    const auto told = std::count_if(h.messages.shown.begin(), h.messages.shown.end(), [](const auto &m) {
        return m.text == QString::fromLatin1(PracticeSession::kSerialPortGoneText);
    });
    EXPECT_EQ(told, 1);
}
