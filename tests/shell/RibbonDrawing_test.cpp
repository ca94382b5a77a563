// How the ribbon is drawn in the real main window on a private X server
// (Xvfb with openbox, the pointer moved by XTEST through xdotool), judged
// from grabs of its controls: a command nobody handles looks disabled, the
// Style button and the application button survive switching looks, every
// picture stays visible on every look's panels, and the Style menu shows its
// looks as one choice.

#include "shell/CMainFrame.h"
#include "shell/CTelvaroApp.h"
#include "shell/RibbonIcons.h"
#include "shell/ribbon/Ribbon.h"
#include "shell/ribbon/RibbonButton.h"
#include "shell/ribbon/RibbonMenuItem.h"
#include "styles/LookCatalogue.h"
#include "styles/VisualManager.h"
#include "support/AppHarness.h"
#include "support/GuiTestEnvironment.h"
#include "support/RealDisplay.h"
#include "training/CommandIds.h"

#include <QActionGroup>
#include <QApplication>
#include <QGuiApplication>
#include <QImage>
#include <QMenu>
#include <QPainter>
#include <QProcess>
#include <QTimer>
#include <QToolButton>
#include <QtTest/QTest>
#include <functional>
#include <gtest/gtest.h>
#include <map>

namespace {
[[maybe_unused]] auto *const display = ::testing::AddGlobalTestEnvironment(new realdisplay::RealDisplay);
[[maybe_unused]] auto *const gui = ::testing::AddGlobalTestEnvironment(new guitest::GuiTestEnvironment);

bool Xdo(const QStringList &commands)
{
    return realdisplay::Xdo(commands, 10000, 80);
}

bool ClickAt(QPoint global)
{
    return Xdo({QStringLiteral("mousemove"), QString::number(global.x()), QString::number(global.y()),
                QStringLiteral("click"), QStringLiteral("1")});
}

bool MoveTo(QPoint global)
{
    return Xdo({QStringLiteral("mousemove"), QString::number(global.x()), QString::number(global.y())});
}

// The colour most pixels of an image have: a control's background.
QRgb CommonestColour(const QImage &image)
{
    std::map<QRgb, int> counts;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ++counts[image.pixel(x, y) | 0xff000000u];
    QRgb best = 0;
    int bestCount = -1;
    for (auto [colour, count] : counts)
        if (count > bestCount) {
            best = colour;
            bestCount = count;
        }
    return best;
}

int Distance(QRgb a, QRgb b)
{
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
}

// How strongly a drawing stands out from its background: the summed distance
// of every pixel from the commonest colour, per pixel.
double Ink(const QImage &image)
{
    const QRgb background = CommonestColour(image);
    double sum = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            sum += Distance(image.pixel(x, y), background);
    return sum / std::max(1, image.width() * image.height());
}

// Pixels that differ clearly (by more than a quarter of the range) from the background.
int MarkedPixels(const QImage &image, QRgb background)
{
    int marked = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            marked += Distance(image.pixel(x, y), background) > 64;
    return marked;
}

// A control as the window shows it, on its parents' backgrounds.
QImage Grab(QWidget *w)
{
    QApplication::processEvents();
    QWidget *window = w->window();
    return window->grab(QRect(w->mapTo(window, QPoint(0, 0)), w->size()))
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

class RibbonDrawingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
        ASSERT_TRUE(app.Start());
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&app.Frame()));
        ASSERT_TRUE(
            Xdo({QStringLiteral("windowactivate"), QStringLiteral("--sync"), QString::number(app.Frame().winId())}));
        ASSERT_TRUE(QTest::qWaitForWindowActive(&app.Frame(), 5000));
    }
    void TearDown() override { app.Stop(); }

    Ribbon &GetRibbon() { return app.GetRibbon(); }
    QToolButton *StyleButton() { return GetRibbon().findChild<QToolButton *>(QStringLiteral("RibbonTabMenu_Style")); }

    // Opens the Style menu with a click, as the learner does, clicks the
    // look's item and moves the pointer away over the copy pane.
    void ChooseLookFromTheMenu(int id)
    {
        QToolButton *style = StyleButton();
        ASSERT_NE(style, nullptr);
        QMenu *menu = style->menu();
        QAction *choice = nullptr;
        for (QAction *action : menu->actions())
            if (auto *item = dynamic_cast<RibbonMenuItem *>(action); item && item->Id() == id)
                choice = action;
        ASSERT_NE(choice, nullptr);
        // The menu runs its own loop; its item is clicked from there.
        bool opened = false;
        std::function<void()> clickItem = [&] {
            if (!menu->isVisible()) {
                QTimer::singleShot(50, clickItem);
                return;
            }
            opened = true;
            ClickAt(menu->mapToGlobal(menu->actionGeometry(choice).center()));
        };
        QTimer::singleShot(50, clickItem);
        ASSERT_TRUE(ClickAt(style->mapToGlobal(style->rect().center())));
        ASSERT_TRUE(QTest::qWaitFor([&] { return app.App()._iAppLook == id && !menu->isVisible(); }, 5000))
            << (opened ? "the item's click did not choose the look" : "the Style menu did not open");
        QWidget *lower = app.Frame().centralWidget();
        ASSERT_TRUE(MoveTo(lower->mapToGlobal(lower->rect().center())));
        QTest::qWait(100);
    }

    AppHarness app;
};

TEST_F(RibbonDrawingTest, QuickAccessCommandsWithoutAHandlerAreDrawnDisabled)
{
    for (int id : {cmd::ID_FILE_NEW, cmd::ID_FILE_OPEN, cmd::ID_FILE_SAVE, cmd::ID_FILE_PRINT_DIRECT}) {
        SCOPED_TRACE(id);
        RibbonButton *button = GetRibbon().FindLast<RibbonButton>(id);
        ASSERT_NE(button, nullptr);
        ASSERT_FALSE(button->isEnabled());
        const QImage disabled = Grab(button);
        // The same button drawn as an enabled one would be.
        button->setEnabled(true);
        const QImage enabled = Grab(button);
        button->setEnabled(false);
        EXPECT_NE(disabled, enabled);
        EXPECT_LT(Ink(disabled), 0.5 * Ink(enabled)) << "disabled " << Ink(disabled) << " enabled " << Ink(enabled);
    }
    // An enabled neighbour on the same row keeps its full drawing.
    RibbonButton *help = GetRibbon().FindLast<RibbonButton>(cmd::ID_HELP);
    ASSERT_TRUE(help->isEnabled());
    const QImage shown = Grab(help);
    help->setEnabled(false);
    const QImage greyed = Grab(help);
    help->setEnabled(true);
    EXPECT_LT(Ink(greyed), 0.5 * Ink(shown));
}

TEST_F(RibbonDrawingTest, TheStyleButtonIsDrawnAfterTwoSwitchesOfTheLook)
{
    QToolButton *style = StyleButton();
    ASSERT_NE(style, nullptr);
    const QImage before = Grab(style);
    const QRgb tabRow = CommonestColour(before);
    ASSERT_GT(MarkedPixels(before, tabRow), 20) << "the Style button shows no text at all";

    ChooseLookFromTheMenu(cmd::ID_VIEW_APPLOOK_OFF_2007_BLACK);
    ChooseLookFromTheMenu(cmd::ID_VIEW_APPLOOK_WINDOWS10);
    const QImage after = Grab(style);
    // Drawn on the tab row's colour with its text, as before, not as an empty box.
    EXPECT_EQ(CommonestColour(after), tabRow);
    EXPECT_GT(MarkedPixels(after, tabRow), MarkedPixels(before, tabRow) / 2);

    ChooseLookFromTheMenu(cmd::ID_VIEW_APPLOOK_OFF_2007_SILVER);
    ChooseLookFromTheMenu(cmd::ID_VIEW_APPLOOK_WINDOWS_7);
    const QImage windows7 = Grab(style);
    EXPECT_GT(MarkedPixels(windows7, CommonestColour(windows7)), 20);
}

TEST_F(RibbonDrawingTest, TheStyleMenuOffersItsLooksAsOneChoice)
{
    QToolButton *style = StyleButton();
    ASSERT_NE(style, nullptr);
    const QList<QAction *> items = style->menu()->actions();
    ASSERT_EQ(items.size(), 6);
    QActionGroup *group = items.front()->actionGroup();
    ASSERT_NE(group, nullptr) << "the looks are drawn as independent check boxes";
    EXPECT_TRUE(group->isExclusive());
    for (QAction *item : items)
        EXPECT_EQ(item->actionGroup(), group);
    ChooseLookFromTheMenu(cmd::ID_VIEW_APPLOOK_OFF_2007_AQUA);
    app.Frame().UpdateCommandStates();
    int checked = 0;
    for (QAction *item : items) {
        checked += item->isChecked();
        EXPECT_EQ(item->isChecked(), dynamic_cast<RibbonMenuItem *>(item)->Id() == cmd::ID_VIEW_APPLOOK_OFF_2007_AQUA);
    }
    EXPECT_EQ(checked, 1);
}

TEST_F(RibbonDrawingTest, TheApplicationButtonShowsItsWholeTextInEveryLook)
{
    QToolButton *button = GetRibbon().ApplicationButton();
    for (const looks::Look &look : looks::All()) {
        SCOPED_TRACE(look.text.toStdString());
        app.Frame().ApplyLook(look.id);
        QApplication::processEvents();
        const QFontMetrics fm(button->font());
        const int iconPx = button->icon().isNull() ? 0 : button->iconSize().width() + 4;
        EXPECT_GE(button->width(), iconPx + fm.horizontalAdvance(button->text()) + 6)
            << "text " << button->text().toStdString() << " in " << button->width() << " px";
        EXPECT_GE(button->height(), fm.height());
    }
}

// Every picture of the ribbon, drawn on every look's panel, keeps enough of
// itself clearly apart from the panel.
TEST(RibbonPictures, EveryPictureStandsOutOnEveryLooksPanel)
{
    using namespace cmd;
    const int ids[] = {ID_ACTIONS_STARTCW,   ID_BT_SEND_CALLS,          ID_ACTIONS_SENDTEXTFILE,
                       ID_ACTIONS_SENDWORDS, ID_ACTIONS_SENDQSO,        ID_TYPEHEAR,
                       ID_ACTIONS_STOPCW,    ID_ACTIONS_COMPARETEXT,    ID_BT_CLS,
                       ID_BT_SHOWMORSETABLE, ID_BT_LESSON_DETAILS,      ID_BT_FONT_INCREASE,
                       ID_BT_DECREASE_FONTS, ID_BT_SEND_PRACTICE,       ID_BT_PROGRESS,
                       ID_BT_LISTENING_FILE, ID_BT_INSTANT_RECOGNITION, ID_BT_PILEUP};
    for (const looks::Look &look : looks::All()) {
        const QColor panel = VisualManager::SchemeFor(look.schemeName).panel;
        for (int id : ids) {
            SCOPED_TRACE(look.schemeName.toStdString() + " command " + std::to_string(id));
            const QIcon icon = ribbonicons::ForCommand(id);
            ASSERT_FALSE(icon.isNull());
            QImage drawn(32, 32, QImage::Format_RGB32);
            drawn.fill(panel);
            {
                QPainter p(&drawn);
                p.drawPixmap(0, 0, icon.pixmap(32, 32));
            }
            int painted = 0;
            for (int y = 0; y < 32; ++y)
                for (int x = 0; x < 32; ++x)
                    painted += drawn.pixel(x, y) != panel.rgb();
            // A third of what is painted differs from the panel by a quarter of the range or more.
            EXPECT_GE(3 * MarkedPixels(drawn, panel.rgb()), painted)
                << MarkedPixels(drawn, panel.rgb()) << " of " << painted << " pixels stand out";
        }
    }
}
}  // namespace
