// Sending practice in the started window, keyed as a learner keys: the space
// bar held and let go in the rhythm of "PARIS" at 12 WPM (dot 100 ms), and
// the paddles (Left and Right Ctrl) for "CQ". The copy appears in the lower
// pane, the sidetone plays on the private null sink for as long as the key
// is held, and turning practice off shows the fist analysis.
#include "shell/CChildView.h"
#include "shell/CTelvaroApp.h"
#include "shell/PaneEdit.h"
#include "shell/PracticeController.h"
#include "shell/ribbon/Ribbon.h"
#include "shell/ribbon/RibbonElement.h"
#include "support/AppHarness.h"
#include "support/GuiTestEnvironment.h"
#include "support/PulseMonitor.h"
#include "training/CommandIds.h"
#include "training/PracticeSession.h"
#include "training/sending/SendingPractice.h"
#include "training/sending/ui/DlgFistAnalysis.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QTest>
#include <gtest/gtest.h>

#include <string>

static auto *const gui = ::testing::AddGlobalTestEnvironment(new guitest::GuiTestEnvironment);

namespace {
constexpr int kDotMs = 100;  // 12 WPM

class SendPracticeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(h.Start());
        h.Practice().Session()._iSpeed = 12;
        h.Practice().Session()._iSpeedEff = 12;
        clock.start();
    }
    void Click(int id) { QTest::mouseClick(h.GetRibbon().FindLast<RibbonElement>(id)->Widget(), Qt::LeftButton); }
    bool Checked(int id)
    {
        auto *button = qobject_cast<QAbstractButton *>(h.GetRibbon().FindLast<RibbonElement>(id)->Widget());
        return button && button->isChecked();
    }
    // Runs the window until atMs after the start of the test's clock.
    void Until(qint64 atMs)
    {
        while (clock.elapsed() < atMs)
            QTest::qWait(1);
    }
    // Keys the code string on the space bar from atMs on; returns the end.
    qint64 KeySpace(const std::string &code, qint64 atMs)
    {
        PaneEdit *lower = h.View().LowerPane();
        for (std::size_t i = 0; i < code.size(); ++i) {
            if (i > 0)
                atMs += kDotMs;
            Until(atMs);
            const qint64 down = clock.elapsed();
            QTest::keyPress(lower, Qt::Key_Space);
            atMs += code[i] == '.' ? kDotMs : 3 * kDotMs;
            Until(atMs);
            QTest::keyRelease(lower, Qt::Key_Space);
            heldMs.push_back(clock.elapsed() - down);
        }
        return atMs;
    }
    void Ctrl(bool right, bool press)
    {
        QKeyEvent event(press ? QEvent::KeyPress : QEvent::KeyRelease, Qt::Key_Control,
                        press ? Qt::ControlModifier : Qt::NoModifier, right ? 105 : 37, right ? 0xffe4 : 0xffe3, 0);
        QApplication::sendEvent(h.View().LowerPane(), &event);
    }

    AppHarness h;
    QElapsedTimer clock;
    std::vector<qint64> heldMs;
};
}  // namespace

TEST_F(SendPracticeTest, SpaceBarKeysParisIntoTheLowerPaneWithItsSidetone)
{
    PulseMonitor monitor;
    const bool audio = PulseMonitor::Available();
    if (audio) {
        ASSERT_TRUE(monitor.Start());
    }
    Click(cmd::ID_BT_SEND_PRACTICE);
    ASSERT_TRUE(h.Practice().SendPractice().IsOn());
    h.App().PumpMessages();
    EXPECT_TRUE(Checked(cmd::ID_BT_SEND_PRACTICE));

    qint64 t = clock.elapsed() + 300;
    const char *letters[] = {".--.", ".-", ".-.", "..", "..."};
    for (const char *code : letters) {
        t = KeySpace(code, t) + 3 * kDotMs;
    }
    Until(t + 1200);
    EXPECT_EQ(h.View().LowerPane()->toPlainText().trimmed(), QStringLiteral("PARIS"));
    EXPECT_EQ(h.View().LowerPane()->toPlainText().count(QLatin1Char(' ')), 1) << "no space was typed";

    Click(cmd::ID_BT_SEND_PRACTICE);
    EXPECT_FALSE(h.Practice().SendPractice().IsOn());
    h.App().PumpMessages();
    EXPECT_FALSE(Checked(cmd::ID_BT_SEND_PRACTICE));
    QElapsedTimer wait;
    wait.start();
    while (!h.Practice().FistDialog() && wait.elapsed() < 3000)
        QTest::qWait(10);
    ASSERT_NE(h.Practice().FistDialog(), nullptr) << "the analysis is shown";
    const QString report = h.Practice().FistDialog()->ReportText();
    EXPECT_TRUE(report.contains(QStringLiteral("Characters decoded: PARIS"))) << report.toStdString();
    EXPECT_TRUE(report.contains(QStringLiteral("(ideal 12 WPM)"))) << report.toStdString();
    EXPECT_TRUE(report.contains(QStringLiteral("(ideal 1 : 3)"))) << report.toStdString();

    if (!audio)
        GTEST_SKIP() << "no private PulseAudio server (TELVARO_PULSE is not set): the sidetone was not checked";
    const std::vector<int16_t> recorded = monitor.Stop();
    std::vector<SoundRun> tones;
    // Elements are 100 ms apart or more. A silence of 2 ms or more inside a
    // tone is a dropout (the sidetone's stream ran dry): a click the learner
    // hears, so it counts as a tone of its own.
    for (const SoundRun &run : SplitRuns(recorded, PulseMonitor::kRateHz / 500)) {
        if (run.sounding)
            tones.push_back(run);
    }
    ASSERT_EQ(tones.size(), heldMs.size());
    for (std::size_t i = 0; i < tones.size(); ++i) {
        // The tone lasts as long as the key was held, plus its 8 ms fall.
        const double toneMs = 1000.0 * tones[i].frames / PulseMonitor::kRateHz;
        EXPECT_NEAR(toneMs, heldMs[i] + 8, 25) << "tone " << i;
    }
}

TEST_F(SendPracticeTest, PaddlesKeyCqThroughTheIambicKeyer)
{
    Click(cmd::ID_BT_SEND_PRACTICE);
    ASSERT_TRUE(h.Practice().SendPractice().IsOn());
    // C: dah, squeeze the dit during it, let both go in the second dah: - . - .
    qint64 t = clock.elapsed() + 200;
    Until(t);
    Ctrl(true, true);
    Until(t + 100);
    Ctrl(false, true);
    Until(t + 700);
    Ctrl(true, false);
    Ctrl(false, false);
    // Q after the character gap: dah held, the dit tapped in the second dah: - - . -
    t += 1100 + 3 * kDotMs;
    Until(t);
    Ctrl(true, true);
    Until(t + 500);
    Ctrl(false, true);
    Until(t + 650);
    Ctrl(false, false);
    Until(t + 1100);
    Ctrl(true, false);
    Until(t + 1300 + 1200);
    EXPECT_EQ(h.View().LowerPane()->toPlainText().trimmed(), QStringLiteral("CQ"));
    Click(cmd::ID_BT_SEND_PRACTICE);
}

TEST_F(SendPracticeTest, KeysTypeAgainOncePracticeIsOff)
{
    Click(cmd::ID_BT_SEND_PRACTICE);
    Click(cmd::ID_BT_SEND_PRACTICE);
    ASSERT_FALSE(h.Practice().SendPractice().IsOn());
    h.View().LowerPane()->setFocus();
    QTest::keyClicks(h.View().LowerPane(), QStringLiteral("a b"));
    EXPECT_EQ(h.View().LowerPane()->toPlainText(), QStringLiteral("A B"));
}
