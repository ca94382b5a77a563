// The ribbon on real screens: for each common screen size this program runs
// itself again on a private X server of that size (Xvfb with openbox), opens
// the main window maximised, and reaches every control of both categories
// with the pointer, moved by real input (XTEST through xdotool): on screen,
// or in the popup of a collapsed panel opened with a click. No scroll bar
// shows, nothing is cut, Escape closes a popup and the copy pane has the
// keyboard again. At full HD every Home panel is shown large. The window is
// then made narrow (800 and 640 px wide) and checked the same way.

#include "shell/CChildView.h"
#include "shell/CMainFrame.h"
#include "shell/PaneEdit.h"
#include "shell/ribbon/Ribbon.h"
#include "shell/ribbon/RibbonCategory.h"
#include "shell/ribbon/RibbonElement.h"
#include "shell/ribbon/RibbonPanel.h"
#include "support/AppHarness.h"
#include "support/GuiTestEnvironment.h"
#include "support/RealDisplay.h"

#include <QApplication>
#include <QCursor>
#include <QProcess>
#include <QScreen>
#include <QScrollBar>
#include <QTabBar>
#include <QToolButton>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/wait.h>

namespace {
// Set for the child runs: the screen size, as "1366x768".
constexpr const char *kScreenVariable = "TELVARO_RIBBON_SCREEN";

TEST(RibbonScreens, EveryControlCanBeReachedOnEachCommonScreen)
{
    for (const char *screen : {"1280x800", "1366x768", "1920x1080"}) {
        SCOPED_TRACE(screen);
        ::setenv(kScreenVariable, screen, 1);
        pid_t child = realdisplay::Spawn(QStringLiteral("/proc/self/exe"), {QStringLiteral("--gtest_brief=1")});
        ::unsetenv(kScreenVariable);
        ASSERT_GT(child, 0);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the run at " << screen << " failed (see above)";
    }
}

class RibbonOnScreen : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
        const QStringList size = qEnvironmentVariable(kScreenVariable).split(QLatin1Char('x'));
        ASSERT_EQ(size.size(), 2);
        screen = QSize(size[0].toInt(), size[1].toInt());
        ASSERT_TRUE(app.Start());
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&app.Frame()));
        ASSERT_EQ(QGuiApplication::primaryScreen()->size(), screen);
    }
    void TearDown() override { app.Stop(); }

    Ribbon &GetRibbon() { return app.GetRibbon(); }
    CMainFrame &Frame() { return app.Frame(); }

    static bool Xdo(const QStringList &commands) { return realdisplay::Xdo(commands, 10000, 60); }
    static bool MoveTo(QPoint global)
    {
        return Xdo({QStringLiteral("mousemove"), QString::number(global.x()), QString::number(global.y())});
    }
    static bool ClickAt(QPoint global)
    {
        return Xdo({QStringLiteral("mousemove"), QString::number(global.x()), QString::number(global.y()),
                    QStringLiteral("click"), QStringLiteral("1")});
    }
    static QPoint Centre(const QWidget *w) { return w->mapToGlobal(w->rect().center()); }

    void Activate()
    {
        ASSERT_TRUE(
            Xdo({QStringLiteral("windowactivate"), QStringLiteral("--sync"), QString::number(Frame().winId())}));
        ASSERT_TRUE(QTest::qWaitForWindowActive(&Frame(), 5000));
    }

    // The pointer put on the control's centre is over the control, and the
    // control is shown whole.
    void Reach(RibbonElement *element)
    {
        QWidget *control = element->Widget();
        SCOPED_TRACE(element->Text().toStdString());
        ASSERT_TRUE(control->isVisible());
        EXPECT_EQ(control->visibleRegion().boundingRect(), control->rect()) << "the control is cut";
        ASSERT_TRUE(MoveTo(Centre(control)));
        // A tooltip the last control left showing may float where the pointer
        // now is; it is no control, and goes away as the pointer moves on.
        QWidget *under = QApplication::widgetAt(QCursor::pos());
        if (under && under->window()->windowType() == Qt::ToolTip) {
            under->window()->hide();
            under = QApplication::widgetAt(QCursor::pos());
        }
        EXPECT_TRUE(under == control || (under && control->isAncestorOf(under)))
            << "under the pointer: " << (under ? under->objectName().toStdString() : std::string("nothing"));
    }

    // Every control of every category, by pointer; collapsed panels opened by
    // a click and closed with Escape.
    void ReachEverything(const char *when)
    {
        SCOPED_TRACE(when);
        Ribbon &ribbon = GetRibbon();
        for (int c = 0; c < ribbon.CategoryCount(); ++c) {
            SCOPED_TRACE(ribbon.CategoryName(c).toStdString());
            ASSERT_TRUE(ClickAt(ribbon.Tabs()->mapToGlobal(ribbon.Tabs()->tabRect(c).center())));
            ASSERT_TRUE(QTest::qWaitFor([&] { return ribbon.CurrentCategory() == c; }, 3000));
            QTest::qWait(100);
            for (QScrollBar *bar : ribbon.findChildren<QScrollBar *>())
                EXPECT_FALSE(bar->isVisible()) << "a scroll bar shows in the ribbon";
            RibbonCategory *category = ribbon.Category(c);
            EXPECT_EQ(category->width(), Frame().width()) << "the category is not as wide as the window";
            for (RibbonPanel *panel : category->Panels()) {
                SCOPED_TRACE(panel->Name().toStdString());
                EXPECT_TRUE(category->rect().contains(panel->geometry())) << "the panel is cut";
                std::vector<RibbonElement *> controls;
                for (RibbonElement *e : ribbon.Elements())
                    if (e->Widget() && panel->Body()->isAncestorOf(e->Widget()))
                        controls.push_back(e);
                EXPECT_FALSE(controls.empty());
                if (panel->GetMode() != RibbonPanel::Mode::Collapsed) {
                    for (RibbonElement *e : controls)
                        Reach(e);
                    continue;
                }
                QToolButton *button = panel->CollapsedButton();
                EXPECT_EQ(button->accessibleName(), panel->Name());
                ASSERT_TRUE(ClickAt(Centre(button)));
                ASSERT_TRUE(QTest::qWaitFor([&] { return panel->IsPopupOpen(); }, 3000)) << "the popup did not open";
                QTest::qWait(100);
                EXPECT_TRUE(QGuiApplication::primaryScreen()->geometry().contains(panel->Popup()->frameGeometry()))
                    << "the popup goes off the screen";
                for (RibbonElement *e : controls)
                    Reach(e);
                ASSERT_TRUE(Xdo({QStringLiteral("key"), QStringLiteral("Escape")}));
                EXPECT_TRUE(QTest::qWaitFor([&] { return !panel->IsPopupOpen(); }, 3000)) << "Escape left it open";
                EXPECT_TRUE(QTest::qWaitFor(
                    [&] { return QApplication::focusWidget() == static_cast<QWidget *>(app.View().LowerPane()); },
                    3000))
                    << "the copy pane did not get the keyboard back";
            }
        }
    }

    QSize screen;
    AppHarness app;
};

TEST_F(RibbonOnScreen, EveryControlCanBeReachedMaximisedAndNarrow)
{
    Frame().showMaximized();
    ASSERT_TRUE(QTest::qWaitFor([&] { return Frame().width() >= screen.width() - 20; }, 5000))
        << "not maximised: " << Frame().width() << " of " << screen.width();
    Activate();
    QTest::qWait(200);
    if (screen.width() >= 1920) {
        for (RibbonPanel *panel : GetRibbon().Category(0)->Panels())
            EXPECT_EQ(panel->GetMode(), RibbonPanel::Mode::Large) << panel->Name().toStdString() << " is shrunk";
    }
    ReachEverything("maximised");

    for (int width : {800, 640}) {
        Frame().showNormal();
        Frame().resize(width, 600);
        ASSERT_TRUE(QTest::qWaitFor([&] { return Frame().width() == width; }, 5000)) << Frame().width();
        Activate();
        QTest::qWait(200);
        ReachEverything(width == 800 ? "800 px wide" : "640 px wide");
    }
}
}  // namespace

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    const QString screen = qEnvironmentVariable(kScreenVariable);
    if (screen.isEmpty()) {
        GTEST_FLAG_SET(filter, "RibbonScreens.*");
    } else {
        GTEST_FLAG_SET(filter, "RibbonOnScreen.*");
        // Registered in this order: the display exists before the application opens on it.
        ::testing::AddGlobalTestEnvironment(new realdisplay::RealDisplay(screen + QStringLiteral("x24")));
        ::testing::AddGlobalTestEnvironment(new guitest::GuiTestEnvironment);
    }
    return RUN_ALL_TESTS();
}
