// The Timing panel of the Training category in a real window: a private X
// server (Xvfb) with openbox, the window on Qt's xcb platform, every click and
// key sent as real input through XTEST (xdotool). Standard Spacing is ticked
// and a text file of ten PARIS sent through the Send Text File dialog; an
// exact speed of 18 is typed, spun and used, and the copy typed after it goes
// to the lower pane. The sound is measured in what the recording device was
// given: from the first sounding sample to the last.
//
// The tools are installed by scripts/deps.sh; a machine without them fails
// here instead of skipping.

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
#include "support/ModalWatch.h"
#include "support/RealDisplay.h"
#include "training/CommandIds.h"
#include "training/IProfileStore.h"
#include "training/PracticeSession.h"
#include "training/PracticeSettings.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QTabBar>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

namespace {
using realdisplay::RealDisplay;

// Registered first: the display exists before the application opens on it.
// Wide enough for every Training panel to show its controls (the Timing
// panel, last, is collapsed below about 2100 px).
[[maybe_unused]] auto *const display =
    ::testing::AddGlobalTestEnvironment(new RealDisplay(QStringLiteral("2560x1080x24")));
[[maybe_unused]] auto *const gui = ::testing::AddGlobalTestEnvironment(new guitest::GuiTestEnvironment);

class TimingWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
        ASSERT_TRUE(app.Start());
        app.Frame().showMaximized();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&app.Frame()));
        (void)QTest::qWaitFor([&] { return app.Frame().width() > 2400; }, 3000);
        ASSERT_TRUE(app.ChooseDevice(QStringLiteral("Speakers")));
        ASSERT_TRUE(Xdo({"windowactivate", "--sync", QString::number(app.Frame().winId())}));
        ASSERT_TRUE(QTest::qWaitForWindowActive(&app.Frame(), 5000));
        app.messages.answer = IMessageBox::Yes;  // "not compared: continue?"
    }
    void TearDown() override { app.Stop(); }

    Ribbon &GetRibbon() { return app.GetRibbon(); }
    PracticeSession &Session() { return app.Practice().Session(); }
    int Stored(const QString &key) { return app.App().Store().GetProfileInt(settingskeys::Settings, key, -1); }

    // Runs xdotool while the window goes on running (a dialog or a run
    // started by the input runs inside this wait).
    bool Xdo(const QStringList &commands, int timeoutMs = 20000) { return realdisplay::Xdo(commands, timeoutMs); }
    static QStringList ClickOn(const QWidget *w, const QStringList &then = {})
    {
        const QPoint at = w->mapToGlobal(w->rect().center());
        return QStringList{"mousemove", QString::number(at.x()), QString::number(at.y()), "click", "1"} + then;
    }
    void ShowCategory(int index)
    {
        QTabBar *tabs = GetRibbon().Tabs();
        const QPoint at = tabs->mapToGlobal(tabs->tabRect(index).center());
        ASSERT_TRUE(Xdo({"mousemove", QString::number(at.x()), QString::number(at.y()), "click", "1"}));
        ASSERT_TRUE(QTest::qWaitFor([&] { return GetRibbon().CurrentCategory() == index; }, 3000));
        QTest::qWait(100);
        // A panel that does not fit shows its controls in a popup, opened
        // by its button.
        if (index != 1)
            return;
        for (RibbonPanel *panel : GetRibbon().Category(index)->Panels()) {
            if (panel->Name() != QLatin1String("Timing") || panel->GetMode() != RibbonPanel::Mode::Collapsed)
                continue;
            ASSERT_TRUE(Xdo(ClickOn(panel->CollapsedButton())));
            ASSERT_TRUE(QTest::qWaitFor([&] { return panel->Popup() && panel->Popup()->isVisible(); }, 3000));
        }
    }
    template <typename T>
    T *Control(int id)
    {
        T *control = GetRibbon().FindLast<T>(id);
        EXPECT_NE(control, nullptr) << id;
        EXPECT_TRUE(control && control->isVisible()) << id << " is not on screen";
        return control;
    }

    // Sends the file through Send Text File, choosing it in the file dialog by
    // typing its path, as a learner may.
    void SendTextFile(const QString &path)
    {
        ShowCategory(0);
        RibbonButton *button = Control<RibbonButton>(cmd::ID_ACTIONS_SENDTEXTFILE);
        ASSERT_NE(button, nullptr);
        app.audioLog.buffers.clear();
        // The file is chosen in the dialog the button opens.
        ModalWatch watch([&](QWidget *modal) {
            auto *dialog = qobject_cast<QFileDialog *>(modal);
            if (!dialog)
                return false;
            dialog->selectFile(path);
            static_cast<QDialog *>(dialog)->accept();
            return true;
        });
        ASSERT_TRUE(Xdo(ClickOn(button, {"sleep", "1.0"})));
        EXPECT_TRUE(watch.Handled()) << "no file dialog came";
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return !Session().SenderRunning() && !app.audioLog.buffers.empty(); }, 10000));
    }

    // From the first sounding sample to the last, in ms; the length of the
    // first tone in firstToneMs.
    double KeyDownSpanMs(double *firstToneMs = nullptr) const
    {
        std::vector<int16_t> all;
        for (const auto &b : app.audioLog.buffers)
            all.insert(all.end(), b.begin(), b.end());
        const double rateHz = app.audioLog.openRates.back();
        const auto first = std::find_if(all.begin(), all.end(), [](int16_t v) { return v != 0; });
        const auto last = std::find_if(all.rbegin(), all.rend(), [](int16_t v) { return v != 0; });
        if (first == all.end())
            return 0;
        const auto firstFrame = (first - all.begin()) / 2;
        const auto lastFrame = (all.rend() - last - 1) / 2;
        if (firstToneMs) {
            // The tone ends where a millisecond of silence begins.
            const auto quiet = static_cast<std::ptrdiff_t>(rateHz / 1000);
            auto end = firstFrame;
            std::ptrdiff_t silent = 0;
            for (auto f = firstFrame; f <= lastFrame && silent < quiet; ++f) {
                silent = all[std::size_t(2 * f)] == 0 ? silent + 1 : 0;
                end = f;
            }
            *firstToneMs = double(end - silent + 1 - firstFrame) * 1000.0 / rateHz;
        }
        return double(lastFrame + 1 - firstFrame) * 1000.0 / rateHz;
    }

    QString WriteText(const char *text)
    {
        const QString path = _dir.filePath(QStringLiteral("paris.txt"));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
        return path;
    }

    AppHarness app;

private:
    QTemporaryDir _dir;
};

constexpr const char *kTenParis = "PARIS PARIS PARIS PARIS PARIS PARIS PARIS PARIS PARIS PARIS\n";

TEST_F(TimingWindowTest, StandardSpacingTimesTenParisAtThirtySecondsAtTwentyWpm)
{
    RibbonComboBox *speed = Control<RibbonComboBox>(cmd::ID_CB_SPEED);
    ASSERT_NE(speed, nullptr);
    ASSERT_TRUE(speed->SelectItem(QStringLiteral("20")));
    GetRibbon().SendCommand(cmd::ID_CB_SPEED);
    ASSERT_EQ(Session()._iSpeedEff, 20);
    const QString paris = WriteText(kTenParis);

    // The program's own spacing: 10 x (31 + 4 x 5) + 9 x 12 = 618 dots of 60 ms.
    SendTextFile(paris);
    const double ownMs = KeyDownSpanMs();
    EXPECT_NEAR(ownMs, 37080, 1);

    ShowCategory(1);
    RibbonCheckBox *standard = Control<RibbonCheckBox>(cmd::ID_CH_STANDARDSPACING);
    ASSERT_NE(standard, nullptr);
    EXPECT_FALSE(standard->isChecked()) << "off by default";
    ASSERT_TRUE(Xdo(ClickOn(standard)));
    EXPECT_TRUE(Session()._bStandardSpacing);
    EXPECT_EQ(Stored(settingskeys::StandardSpacing), 1);
    EXPECT_EQ(QApplication::focusWidget(), app.View().LowerPane());

    // PARIS timing: 10 x 43 + 9 x 7 = 493 dots of 60 ms.
    SendTextFile(paris);
    const double standardMs = KeyDownSpanMs();
    EXPECT_NEAR(standardMs, 29580, 1);
    std::printf("ten PARIS at 20 WPM: %.1f ms (own spacing %.1f ms)\n", standardMs, ownMs);
    EXPECT_EQ(app.View().UpperText().count(QStringLiteral("PARIS")), 10);
}

TEST_F(TimingWindowTest, AnExactSpeedOfEighteenIsUsedShownAndLeavesTheCopyAlone)
{
    ShowCategory(1);
    RibbonEditBox *exact = Control<RibbonEditBox>(cmd::ID_SP_EXACTSPEED);
    RibbonEditBox *exactEff = Control<RibbonEditBox>(cmd::ID_SP_EXACTSPEEDEFF);
    ASSERT_TRUE(exact && exactEff);
    EXPECT_EQ(exact->GetEditText(), QString::number(Session()._iSpeed));

    // Typed into the box and entered; the copy typed next goes to the lower pane.
    // (xdotool's type takes every argument after it as text.)
    ASSERT_TRUE(Xdo(ClickOn(exact->Edit(), {"key", "ctrl+a", "type", "18"})));
    EXPECT_EQ(Session()._iSpeed, 25) << "the speed changes as the box is left or entered";
    ASSERT_TRUE(Xdo({"key", "Return"}));
    ASSERT_TRUE(Xdo({"type", "5"}));
    EXPECT_EQ(Session()._iSpeed, 18);
    EXPECT_EQ(Session()._iSpeedEff, 18);
    EXPECT_EQ(Stored(settingskeys::Speed), 18);
    EXPECT_EQ(exact->GetEditText(), QStringLiteral("18"));
    EXPECT_EQ(app.View().LowerText(), QStringLiteral("5"));
    EXPECT_EQ(QApplication::focusWidget(), app.View().LowerPane());

    // Spun down by its button; copy again goes to the lower pane.
    QWidget *down = nullptr;
    for (QToolButton *b : exactEff->findChildren<QToolButton *>())
        if (b->arrowType() == Qt::DownArrow)
            down = b;
    ASSERT_NE(down, nullptr);
    ASSERT_TRUE(Xdo(ClickOn(down, {"sleep", "0.3", "type", "7"})));
    EXPECT_EQ(Session()._iSpeedEff, 17);
    EXPECT_EQ(Session()._iSpeed, 18);
    EXPECT_EQ(Stored(settingskeys::SpeedEff), 17);
    EXPECT_EQ(app.View().LowerText(), QStringLiteral("57"));

    // The Home lists show the speeds as their text.
    ShowCategory(0);
    RibbonComboBox *speed = Control<RibbonComboBox>(cmd::ID_CB_SPEED);
    RibbonComboBox *eff = Control<RibbonComboBox>(cmd::ID_CB_EFFECTIVESPEED);
    ASSERT_TRUE(speed && eff);
    EXPECT_EQ(speed->GetCurSel(), -1);
    EXPECT_EQ(speed->ShownText(), QStringLiteral("18"));
    EXPECT_EQ(eff->ShownText(), QStringLiteral("17"));
    const QImage shown = speed->Control()->grab().toImage();
    speed->SetShownText(QString());
    const QImage blank = speed->Control()->grab().toImage();
    speed->SetShownText(QStringLiteral("18"));
    EXPECT_NE(shown, blank) << "the Speed list is drawn blank";

    // Used: PARIS at 18/17 is dots of 1200 / 18 = 66 ms and character gaps
    // of 66 + 4 x (1200 / 17 = 70) ms: 31 x 66 + 4 x 346 = 3430 ms.
    app.View().LowerPane()->clear();
    Session()._bCompared = true;
    SendTextFile(WriteText("PARIS\n"));
    double dotMs = 0;
    EXPECT_NEAR(KeyDownSpanMs(&dotMs), 3430, 1);
    EXPECT_NEAR(dotMs, 66, 0.5);
}

// In a window too narrow for the Timing panel its boxes are in a popup. The
// learner spins one with the pointer, or types a speed and Enter, and goes
// straight on copying: every key lands in the copy, none in a box.
TEST_F(TimingWindowTest, CopyTypedAfterUsingASpeedBoxInAPopupGoesToTheCopy)
{
    app.Frame().showNormal();
    app.Frame().resize(1300, 700);
    ASSERT_TRUE(QTest::qWaitFor([&] { return app.Frame().width() < 1400; }, 3000));
    QTest::qWait(300);  // the window manager has placed it
    ASSERT_TRUE(Xdo({"windowactivate", "--sync", QString::number(app.Frame().winId())}));
    ShowCategory(1);  // opens the collapsed Timing panel's popup
    RibbonPanel *timing = nullptr;
    for (RibbonPanel *panel : GetRibbon().Category(1)->Panels())
        if (panel->Name() == QLatin1String("Timing"))
            timing = panel;
    ASSERT_TRUE(timing && timing->GetMode() == RibbonPanel::Mode::Collapsed);
    ASSERT_TRUE(timing->IsPopupOpen());
    RibbonEditBox *exact = Control<RibbonEditBox>(cmd::ID_SP_EXACTSPEED);
    RibbonEditBox *exactEff = Control<RibbonEditBox>(cmd::ID_SP_EXACTSPEEDEFF);
    ASSERT_TRUE(exact && exactEff);
    app.View().LowerPane()->clear();

    // Spun down by its button, then copy typed.
    QWidget *down = nullptr;
    for (QToolButton *b : exactEff->findChildren<QToolButton *>())
        if (b->arrowType() == Qt::DownArrow)
            down = b;
    ASSERT_NE(down, nullptr);
    const int effBefore = Session()._iSpeedEff;
    ASSERT_TRUE(Xdo(ClickOn(down, {"sleep", "0.3", "type", "de"})));
    EXPECT_EQ(Session()._iSpeedEff, effBefore - 1);
    EXPECT_EQ(app.View().LowerText(), QStringLiteral("DE"));
    EXPECT_FALSE(timing->IsPopupOpen());

    // Typed into the box and entered, then copy typed.
    ShowCategory(1);
    ASSERT_TRUE(timing->IsPopupOpen());
    ASSERT_TRUE(Xdo(ClickOn(exact->Edit(), {"key", "ctrl+a", "type", "22"})));
    ASSERT_TRUE(Xdo({"key", "Return", "sleep", "0.3", "type", "fg"}));
    EXPECT_EQ(Session()._iSpeed, 22);
    EXPECT_EQ(exact->GetEditText(), QStringLiteral("22"));
    EXPECT_FALSE(timing->IsPopupOpen());
    EXPECT_EQ(app.View().LowerText(), QStringLiteral("DEFG"));

    // Opened again by the pointer and spun: the box typed into before is not
    // in hand, so the copy still goes to the copy.
    ShowCategory(1);
    ASSERT_TRUE(Xdo(ClickOn(down, {"sleep", "0.3", "type", "hi"})));
    EXPECT_EQ(app.View().LowerText(), QStringLiteral("DEFGHI"));
    EXPECT_EQ(exact->GetEditText(), QStringLiteral("22"));
}
}  // namespace
