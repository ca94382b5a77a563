// Sending practice on a CW key wired to a serial port's CTS line, in the
// started window: the learner picks "<port> with CTS" in the Key list, turns
// Send Practice on and keys; the key's line changes come through the serial
// system calls (scripted here, as no pseudo-terminal has modem lines), are
// read by the real serial key input on its own thread, and the copy appears
// in the lower pane. A port that vanishes ends practice with one message and
// the window goes on.
#include "engine/SerialKeyInput.h"
#include "shell/CChildView.h"
#include "shell/CTelvaroApp.h"
#include "shell/PaneEdit.h"
#include "shell/PracticeController.h"
#include "shell/ribbon/Ribbon.h"
#include "shell/ribbon/RibbonComboBox.h"
#include "shell/ribbon/RibbonElement.h"
#include "support/AppHarness.h"
#include "support/GuiTestEnvironment.h"
#include "support/ScriptedModemLines.h"
#include "training/CommandIds.h"
#include "training/IProfileStore.h"
#include "training/PracticeSession.h"
#include "training/PracticeSettings.h"
#include "training/sending/SendingPractice.h"
#include "training/sending/ui/DlgFistAnalysis.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QElapsedTimer>
#include <QTest>
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#ifdef TELVARO_POSIX_SERIAL_LINE

static auto *const gui = ::testing::AddGlobalTestEnvironment(new guitest::GuiTestEnvironment);

namespace {
constexpr int kDotMs = 120;  // 10 WPM: the script's sleeps may overrun on a busy machine

class SendPracticeSerialTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        h.serialPorts = {QStringLiteral("ttyKEY0")};
        h.makeSerialKeyInput = [this](const QString &devicePath, bool dsr, int sharedFd) {
            paths.push_back(devicePath);
            dsrChosen = dsr;
            auto input = std::make_unique<SerialKeyInput>(devicePath, dsr, lines.Calls());
            if (sharedFd >= 0)
                input->ShareDescriptor(sharedFd);
            return std::unique_ptr<IKeyInput>(std::move(input));
        };
        ASSERT_TRUE(h.Start());
        h.Practice().Session()._iSpeed = 10;
        h.Practice().Session()._iSpeedEff = 10;
    }
    void TearDown() override
    {
        if (script.joinable())
            script.join();
    }
    void Click(int id) { QTest::mouseClick(h.GetRibbon().FindLast<RibbonElement>(id)->Widget(), Qt::LeftButton); }
    bool Checked(int id)
    {
        auto *button = qobject_cast<QAbstractButton *>(h.GetRibbon().FindLast<RibbonElement>(id)->Widget());
        return button && button->isChecked();
    }
    // The learner picks the Key list's item below the one shown.
    void PickNextKeyItem()
    {
        auto *key = h.GetRibbon().FindLast<RibbonComboBox>(cmd::ID_CB_KEY);
        ASSERT_NE(key, nullptr);
        QTest::keyClick(key->Control(), Qt::Key_Down);
    }
    // Keys the Morse code string ('.', '-', ' ' a character gap) on the CTS
    // line from another thread, in real time.
    void KeyOnCts(const std::string &code)
    {
        script = std::thread([this, code] {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            for (char c : code) {
                if (c == ' ') {
                    std::this_thread::sleep_for(std::chrono::milliseconds(2 * kDotMs));
                    continue;
                }
                lines.Set(TIOCM_CTS);
                std::this_thread::sleep_for(std::chrono::milliseconds(c == '.' ? kDotMs : 3 * kDotMs));
                lines.Set(0);
                std::this_thread::sleep_for(std::chrono::milliseconds(kDotMs));
            }
            scriptDone = true;
        });
    }
    // Runs the window until the condition holds or the time is up.
    template <class Condition>
    bool RunUntil(Condition condition, int timeoutMs)
    {
        QElapsedTimer wait;
        wait.start();
        while (!condition() && wait.elapsed() < timeoutMs)
            QTest::qWait(10);
        return condition();
    }

    AppHarness h;
    ScriptedModemLines lines;
    std::vector<QString> paths;
    bool dsrChosen = true;
    std::thread script;
    std::atomic<bool> scriptDone{false};
};
}  // namespace

TEST_F(SendPracticeSerialTest, AKeyOnTheCtsLineIsDecodedIntoTheLowerPane)
{
    auto *key = h.GetRibbon().FindLast<RibbonComboBox>(cmd::ID_CB_KEY);
    ASSERT_EQ(key->GetItem(1), QStringLiteral("ttyKEY0 with CTS"));
    PickNextKeyItem();
    EXPECT_EQ(key->GetSelectedText(), QStringLiteral("ttyKEY0 with CTS"));
    EXPECT_EQ(h.App().Store().GetProfileString(settingskeys::Settings, settingskeys::CwKey, QString()),
              QStringLiteral("ttyKEY0 with CTS"))
        << "the pick is stored";

    Click(cmd::ID_BT_SEND_PRACTICE);
    ASSERT_TRUE(h.Practice().SendPractice().IsOn());
    ASSERT_EQ(paths.size(), 1u);
    EXPECT_EQ(paths[0], QStringLiteral("/dev/ttyKEY0"));
    EXPECT_FALSE(dsrChosen);
    EXPECT_EQ(lines.Opens(), 1);
    h.App().PumpMessages();
    EXPECT_TRUE(Checked(cmd::ID_BT_SEND_PRACTICE));

    KeyOnCts("-.-. --.-");  // C Q
    ASSERT_TRUE(RunUntil([this] { return scriptDone.load(); }, 10000));
    EXPECT_TRUE(
        RunUntil([this] { return h.View().LowerPane()->toPlainText().trimmed() == QStringLiteral("CQ"); }, 3000))
        << h.View().LowerPane()->toPlainText().toStdString();

    Click(cmd::ID_BT_SEND_PRACTICE);
    EXPECT_FALSE(h.Practice().SendPractice().IsOn());
    EXPECT_EQ(lines.Closes(), 1) << "the key's port is let go";
    ASSERT_TRUE(RunUntil([this] { return h.Practice().FistDialog() != nullptr; }, 3000));
    EXPECT_TRUE(h.Practice().FistDialog()->ReportText().contains(QStringLiteral("Characters decoded: CQ")))
        << h.Practice().FistDialog()->ReportText().toStdString();
    EXPECT_TRUE(h.messages.shown.empty());
}

TEST_F(SendPracticeSerialTest, APortThatVanishesEndsPracticeWithOneMessageAndTheWindowGoesOn)
{
    PickNextKeyItem();
    Click(cmd::ID_BT_SEND_PRACTICE);
    ASSERT_TRUE(h.Practice().SendPractice().IsOn());
    KeyOnCts(".");  // E
    ASSERT_TRUE(RunUntil([this] { return scriptDone.load(); }, 5000));
    ASSERT_TRUE(
        RunUntil([this] { return h.View().LowerPane()->toPlainText().trimmed() == QStringLiteral("E"); }, 3000));
    lines.Set(TIOCM_CTS);  // the key goes down as the adapter is pulled out
    QTest::qWait(30);
    lines.Vanish();

    ASSERT_TRUE(RunUntil([this] { return !h.Practice().SendPractice().IsOn(); }, 3000)) << "practice ends by itself";
    QTest::qWait(200);
    ASSERT_EQ(h.messages.shown.size(), 1u) << "one message, however many reads failed";
    EXPECT_EQ(h.messages.shown[0].text, QString::fromLatin1(SerialKeyInput::kPortGoneText));
    h.App().PumpMessages();
    EXPECT_FALSE(Checked(cmd::ID_BT_SEND_PRACTICE));
    EXPECT_TRUE(RunUntil([this] { return h.Practice().FistDialog() != nullptr; }, 3000));

    // The window goes on: the keys type again, and practice starts again on the keyboard's space bar
    // once the learner picks "No CW Key".
    h.View().LowerPane()->setFocus();
    QTest::keyClicks(h.View().LowerPane(), QStringLiteral(" ok"));
    EXPECT_TRUE(h.View().LowerPane()->toPlainText().endsWith(QStringLiteral(" OK")))
        << h.View().LowerPane()->toPlainText().toStdString();
    auto *key = h.GetRibbon().FindLast<RibbonComboBox>(cmd::ID_CB_KEY);
    QTest::keyClick(key->Control(), Qt::Key_Up);
    EXPECT_EQ(key->GetSelectedText(), QStringLiteral("No CW Key"));
    Click(cmd::ID_BT_SEND_PRACTICE);
    EXPECT_TRUE(h.Practice().SendPractice().IsOn());
    EXPECT_EQ(paths.size(), 1u) << "no serial input for No CW Key";
    Click(cmd::ID_BT_SEND_PRACTICE);
    EXPECT_EQ(h.messages.shown.size(), 1u);
}

#endif
