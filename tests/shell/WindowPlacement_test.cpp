// Where the windows open: the main window's first size and place, the
// windows that stay open beside the practice, and the dialogs, worked out by
// hand for a few screens, then seen in a real window (Xvfb at 1920x1080 with
// openbox, the commands given with XTEST clicks and keys).
#include "material/pileup/ui/PileupWindow.h"
#include "shell/CMainFrame.h"
#include "shell/CTelvaroApp.h"
#include "shell/PileupCommands.h"
#include "shell/PracticeController.h"
#include "shell/WindowPlacement.h"
#include "shell/dlgSHowMorseCode.h"
#include "shell/ribbon/Ribbon.h"
#include "shell/ribbon/RibbonButton.h"
#include "support/AppHarness.h"
#include "support/GuiTestEnvironment.h"
#include "support/ModalWatch.h"
#include "support/RealDisplay.h"
#include "training/CommandIds.h"
#include "training/progress/ui/ProgressView.h"

#include <QApplication>
#include <QDialog>
#include <QProcess>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {
using realdisplay::RealDisplay;
[[maybe_unused]] auto *const display =
    ::testing::AddGlobalTestEnvironment(new RealDisplay(QStringLiteral("1920x1080x24")));
[[maybe_unused]] auto *const gui = ::testing::AddGlobalTestEnvironment(new guitest::GuiTestEnvironment);

using namespace windowplacement;

TEST(WindowPlacementRules, FirstStartFillsMostOfTheScreenCentred)
{
    const struct {
        QRect available;
        int preferredWidth;
        QRect expected;
    } cases[] = {
        {{0, 0, 1920, 1080}, 1000, {96, 54, 1728, 972}},
        // The ribbon wants more than 90 %: as wide as the screen, no wider.
        {{0, 0, 1366, 768}, 1600, {0, 38, 1366, 691}},
        {{0, 0, 1366, 768}, 1300, {33, 38, 1300, 691}},
        // A second screen to the right, a panel of 24 px on top.
        {{1920, 24, 1280, 1000}, 1000, {1984, 74, 1152, 900}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FirstStartGeometry(c.available, c.preferredWidth), c.expected) << c.available.width();
}

TEST(WindowPlacementRules, AWindowBesideThePracticeGoesWhereThereIsRoomNeverToACorner)
{
    const QRect screen(0, 0, 1920, 1080);
    const struct {
        const char *what;
        QRect frame;
        QSize size;
        int panesTop;
        QRect expected;
    } cases[] = {
        {"room on the right", {0, 0, 800, 600}, {500, 400}, 150, {808, 0, 500, 400}},
        {"room on the left only", {1100, 0, 800, 600}, {500, 400}, 150, {592, 0, 500, 400}},
        {"no room: over the right side, below the ribbon", {96, 54, 1728, 972}, {615, 440}, 200, {1193, 208, 615, 440}},
        {"no room, too tall for below the ribbon: centred on the height",
         {0, 38, 1366, 691},
         {560, 500},
         250,
         {790, 133, 560, 500}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Beside(c.frame.width() == 1366 ? QRect(0, 0, 1366, 768) : screen, c.frame, c.size, c.panesTop),
                  c.expected)
            << c.what;
}

TEST(WindowPlacementRules, ADialogIsCentredOverTheMainWindowInsideTheScreen)
{
    const QRect screen(0, 0, 1920, 1080);
    EXPECT_EQ(Centred(screen, {96, 54, 1728, 972}, {400, 200}), QRect(760, 440, 400, 200));
    EXPECT_EQ(Centred(screen, {1500, 800, 400, 200}, {600, 500}), QRect(1320, 580, 600, 500));
}

class WindowPlacementTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
        app.PlayInRealTime();
        ASSERT_TRUE(app.Start());
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&app.Frame()));
        ASSERT_TRUE(app.ChooseDevice(QStringLiteral("Speakers")));
        Xdo({QStringLiteral("windowactivate"), QStringLiteral("--sync"), QString::number(app.Frame().winId())});
        ASSERT_TRUE(QTest::qWaitForWindowActive(&app.Frame(), 5000));
        available = app.Frame().screen()->availableGeometry();
    }
    void TearDown() override { app.Stop(); }

    bool Xdo(const QStringList &commands) { return realdisplay::Xdo(commands, 20000, 300); }
    bool Click(int id)
    {
        QWidget *button = app.GetRibbon().FindLast<RibbonButton>(id);
        if (!button || !button->isVisible())
            return false;
        const QPoint at = button->mapToGlobal(button->rect().center());
        return Xdo({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()),
                    QStringLiteral("click"), QStringLiteral("1")});
    }
    // The window manager has placed and drawn the window.
    static bool Placed(QWidget *w)
    {
        return w && QTest::qWaitForWindowExposed(w, 5000) &&
               QTest::qWaitFor([w] { return w->frameGeometry() != w->geometry(); }, 3000);
    }
    // A window kept open beside the practice: on the screen, touching or over
    // the main window, its top at or below the panes' top, in no corner.
    void ExpectBeside(QWidget *w, const char *what)
    {
        SCOPED_TRACE(what);
        ASSERT_TRUE(Placed(w));
        const QRect r = w->frameGeometry();
        const QRect frame = app.Frame().frameGeometry();
        EXPECT_TRUE(available.contains(r)) << r.x() << "," << r.y() << " " << r.width() << "x" << r.height();
        EXPECT_TRUE(frame.adjusted(-20, -20, 20, 20).intersects(r));
        const int panesTop = app.Frame().centralWidget()->mapToGlobal(QPoint(0, 0)).y();
        EXPECT_GE(r.top(), panesTop) << "over the ribbon";
        const bool atSide = r.left() <= available.left() + 4 || r.right() >= available.right() - 4;
        const bool atEnd = r.top() <= available.top() + 4 || r.bottom() >= available.bottom() - 4;
        EXPECT_FALSE(atSide && atEnd) << "in a corner";
    }

    AppHarness app;
    QRect available;
};

TEST_F(WindowPlacementTest, TheFirstStartFillsMostOfTheScreenAndTheWindowsOpenByIt)
{
    // The main window: most of the screen, centred.
    const QRect frame = app.Frame().frameGeometry();
    EXPECT_GE(frame.height(), available.height() * 85 / 100) << frame.height();
    EXPECT_GE(frame.width(), available.width() * 85 / 100) << frame.width();
    // Inside the screen; where the ribbon wants the whole width, only the
    // window manager's side borders (a pixel or two) may lie beyond it.
    EXPECT_TRUE(available.contains(app.Frame().geometry()));
    EXPECT_TRUE(available.adjusted(-2, 0, 2, 0).contains(frame))
        << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height();
    EXPECT_LE(std::abs(frame.center().y() - available.center().y()), 30);
    EXPECT_LE(std::abs(frame.center().x() - available.center().x()), 30);

    // Show Morse Table, clicked: beside the practice.
    ASSERT_TRUE(Click(cmd::ID_BT_SHOWMORSETABLE));
    const auto tables = app.Frame().findChildren<dlgSHowMorseCode *>();
    ASSERT_EQ(tables.size(), 1);
    ExpectBeside(tables[0], "Morse table");
    tables[0]->close();

    // Progress (F10): beside too.
    ASSERT_TRUE(Xdo({QStringLiteral("key"), QStringLiteral("F10")}));
    const auto progress = app.Frame().findChildren<ProgressView *>();
    ASSERT_EQ(progress.size(), 1);
    ExpectBeside(progress[0], "Progress");
    progress[0]->close();
    QTest::qWait(200);

    // About, a dialog: centred over the main window.
    bool centred = false;
    ModalWatch watch([&](QWidget *dialog) {
        if (!Placed(dialog))
            return false;
        centred = (dialog->frameGeometry().center() - app.Frame().frameGeometry().center()).manhattanLength() <= 40;
        dialog->close();
        return true;
    });
    app.GetRibbon().SendCommand(cmd::ID_APP_ABOUT);
    EXPECT_TRUE(watch.Handled());
    EXPECT_TRUE(centred) << "the About box is not centred over the window";
}

TEST_F(WindowPlacementTest, ThePileupOpensBesideThePracticeNotInACorner)
{
    PileupCommands &pileup = app.Practice().Pileup();
    bool seen = false;
    QTimer look;
    look.setInterval(100);
    QObject::connect(&look, &QTimer::timeout, [&] {
        PileupWindow *w = pileup.Window();
        if (seen || !w || !w->isVisible())
            return;
        seen = true;
        look.stop();
        ExpectBeside(w, "Pileup");
        w->close();  // ends the run
    });
    look.start();
    app.GetRibbon().SetCurrentCategory(app.GetRibbon().FindCategory(QStringLiteral("Training")));
    QTest::qWait(200);
    // The button, where the Training panels leave the Pileup panel open;
    // else the command, as its collapsed panel's popup gives it.
    if (!Click(cmd::ID_BT_PILEUP))
        QTimer::singleShot(0, [this] { app.GetRibbon().SendCommand(cmd::ID_BT_PILEUP); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return seen && !pileup.Running(); }, 20000));
}
}  // namespace
