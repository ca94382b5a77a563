// Hide Sent Text in a real window (Xvfb, openbox, xcb), touched as a learner
// does through XTEST (xdotool): a click on the Training tab and on the check
// box, Ctrl+Enter for a lesson, copy typed while it sounds, Ctrl+S, F7. The
// upper pane is read every 20 ms while the lesson runs: it stays empty until
// Stop, then shows the sent text, and Compare Text scores the copy against it.
//
// The sound device is the recording fake, made to take a buffer's real time.

#include "shell/CChildView.h"
#include "shell/CMainFrame.h"
#include "shell/PaneEdit.h"
#include "shell/PracticeController.h"
#include "shell/ribbon/Ribbon.h"
#include "shell/ribbon/RibbonCategory.h"
#include "shell/ribbon/RibbonCheckBox.h"
#include "shell/ribbon/RibbonPanel.h"
#include "support/AppHarness.h"
#include "support/GuiTestEnvironment.h"
#include "support/RealDisplay.h"
#include "training/AnswerComparison.h"
#include "training/CommandIds.h"
#include "training/PracticeSession.h"

#include <QApplication>
#include <QProcess>
#include <QSettings>
#include <QTabBar>
#include <QTextBlock>
#include <QTimer>
#include <QToolButton>
#include <QtTest/QTest>
#include <gtest/gtest.h>

namespace {
[[maybe_unused]] auto *const display = ::testing::AddGlobalTestEnvironment(new realdisplay::RealDisplay);
[[maybe_unused]] auto *const gui = ::testing::AddGlobalTestEnvironment(new guitest::GuiTestEnvironment);

using realdisplay::Xdo;

bool ClickAt(const QWidget *w)
{
    const QPoint at = w->mapToGlobal(w->rect().center());
    return Xdo({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()), QStringLiteral("click"),
                QStringLiteral("1")});
}

// The positions of the pane's text that carry a background (Compare Text's marks).
int MarkedCharacters(const QTextEdit &pane)
{
    int marked = 0;
    for (QTextBlock block = pane.document()->begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().hasProperty(QTextFormat::BackgroundBrush))
                marked += it.fragment().length();
    return marked;
}

TEST(HideSentTextWindow, TheUpperPaneStaysEmptyUntilStopThenComparesAsEver)
{
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    AppHarness app;
    app.PlayInRealTime();  // a buffer takes as long as it sounds
    ASSERT_TRUE(app.Start());
    app.Frame().showMaximized();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&app.Frame()));
    ASSERT_TRUE(app.ChooseDevice(QStringLiteral("Speakers")));
    PracticeSession &session = app.Practice().Session();
    session._iSpeed = session._iSpeedEff = 25;
    session._iLesson = 1;  // K M R
    ASSERT_TRUE(Xdo(
        {QStringLiteral("windowactivate"), QStringLiteral("--sync"), QString::number(app.Frame().window()->winId())}));
    ASSERT_TRUE(QTest::qWaitForWindowActive(&app.Frame(), 5000));
    ASSERT_FALSE(session._bHideSentText) << "off by default";

    // Training tab, then the check box (through its panel's button when collapsed).
    Ribbon &ribbon = app.GetRibbon();
    const int training = ribbon.FindCategory(QStringLiteral("Training"));
    ASSERT_GE(training, 0);
    const QRect tab = ribbon.Tabs()->tabRect(training);
    const QPoint tabAt = ribbon.Tabs()->mapToGlobal(tab.center());
    ASSERT_TRUE(Xdo({QStringLiteral("mousemove"), QString::number(tabAt.x()), QString::number(tabAt.y()),
                     QStringLiteral("click"), QStringLiteral("1")}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return ribbon.CurrentCategory() == training; }, 3000));
    const std::vector<RibbonCheckBox *> boxes = ribbon.FindAll<RibbonCheckBox>(cmd::ID_CH_HIDESENTTEXT);
    ASSERT_EQ(boxes.size(), 1);
    RibbonCheckBox *box = boxes.front();
    RibbonPanel *panel = nullptr;
    for (RibbonPanel *p : ribbon.Category(training)->Panels())
        if (p->Body()->isAncestorOf(box))
            panel = p;
    ASSERT_NE(panel, nullptr);
    if (panel->GetMode() == RibbonPanel::Mode::Collapsed) {
        ASSERT_TRUE(ClickAt(panel->CollapsedButton()));
        ASSERT_TRUE(QTest::qWaitFor([&] { return panel->IsPopupOpen(); }, 3000));
    }
    ASSERT_TRUE(ClickAt(box));
    ASSERT_TRUE(QTest::qWaitFor([&] { return session._bHideSentText; }, 3000));
    EXPECT_TRUE(box->isChecked());
    if (panel->IsPopupOpen()) {
        ASSERT_TRUE(Xdo({QStringLiteral("key"), QStringLiteral("Escape")}));
    }
    EXPECT_EQ(QSettings(app.SettingsPath(), QSettings::IniFormat).value(QStringLiteral("COPYING/HIDESENTTEXT")).toInt(),
              1);

    // The lesson, read every 20 ms while it sends.
    QStringList shownWhileSending;
    bool sawSending = false;
    QTimer watch;
    watch.setInterval(20);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (!session._bSending)
            return;
        sawSending = true;
        const QString shown = app.View().UpperPane()->toPlainText();
        if (!shown.isEmpty())
            shownWhileSending << shown;
    });
    watch.start();
    ASSERT_TRUE(Xdo({QStringLiteral("key"), QStringLiteral("ctrl+Return"), QStringLiteral("sleep"),
                     QStringLiteral("2.5"), QStringLiteral("key"), QStringLiteral("k"), QStringLiteral("m"),
                     QStringLiteral("r"), QStringLiteral("k"), QStringLiteral("m"), QStringLiteral("r"),
                     QStringLiteral("sleep"), QStringLiteral("2"), QStringLiteral("key"), QStringLiteral("ctrl+s")}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !session.SenderOnStack(); }, 5000));
    watch.stop();
    EXPECT_TRUE(sawSending);
    EXPECT_TRUE(shownWhileSending.isEmpty()) << "shown while copying: " << shownWhileSending.first().toStdString();

    // At Stop: the sent text, lesson characters and group spaces only.
    const QString sent = app.View().UpperPane()->toPlainText();
    const QString typedAtStop = app.View().LowerPane()->toPlainText();
    ASSERT_GE(sent.size(), 4) << sent.toStdString();
    for (const QChar c : sent)
        EXPECT_TRUE(QStringLiteral("KMR ").contains(c)) << sent.toStdString();
    EXPECT_FALSE(session.SentTextHidden());

    // F7 scores the copy against it and marks both panes as ever.
    ASSERT_TRUE(Xdo({QStringLiteral("key"), QStringLiteral("F7")}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !app.messages.shown.empty(); }, 3000));
    EXPECT_TRUE(app.messages.shown.back().text.contains(QStringLiteral(" Errors of ")))
        << app.messages.shown.back().text.toStdString();
    EXPECT_TRUE(session._bCompared);
    // The marks of the sent text are those the comparison rules give for the
    // two texts as they stood at Stop.
    EXPECT_EQ(MarkedCharacters(*app.View().UpperPane()),
              AnswerComparison::Compare(sent, typedAtStop).sentErrorPositions.size());
    app.Stop();
}
}  // namespace
