// The pileup in a real window: a private X server with a window manager, the
// window on Qt's xcb platform, every key of the learner sent through XTEST
// (xdotool) while the pileup runs. The sound device is the recording fake,
// made to take each block's real time.
//
// The learner works two contacts by keys: one clean (call, Enter; exchange,
// Enter), one picked out with a partial call ("K7?" style, Enter) first.
// The log list, the summary and the progress record are checked after Stop.

#include "material/pileup/PileupRun.h"
#include "material/pileup/ui/PileupWindow.h"
#include "shell/CMainFrame.h"
#include "shell/PileupCommands.h"
#include "shell/PracticeController.h"
#include "shell/ribbon/Ribbon.h"
#include "shell/ribbon/RibbonComboBox.h"
#include "shell/ribbon/RibbonEditBox.h"
#include "support/AppHarness.h"
#include "support/GuiTestEnvironment.h"
#include "support/RealDisplay.h"
#include "training/CommandIds.h"
#include "training/PracticeSession.h"
#include "training/progress/SqliteProgressStore.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <optional>
#include <thread>

namespace {
using realdisplay::RealDisplay;
[[maybe_unused]] auto *const display = ::testing::AddGlobalTestEnvironment(new RealDisplay);
[[maybe_unused]] auto *const gui = ::testing::AddGlobalTestEnvironment(new guitest::GuiTestEnvironment);

const QStringList kCalls = {QStringLiteral("K7ABC"), QStringLiteral("W1AW"),  QStringLiteral("DL2QQ"),
                            QStringLiteral("JA1RL"), QStringLiteral("OH2BH"), QStringLiteral("G3XYZ")};

class PileupWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
        app.PlayInRealTime();  // a buffer takes as long as it sounds
        ASSERT_TRUE(app.Start());
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&app.Frame()));
        ASSERT_TRUE(app.ChooseDevice(QStringLiteral("Speakers")));
        app.Practice().Session()._iSpeed = 30;
        for (RibbonEditBox *e : app.GetRibbon().FindAll<RibbonEditBox>(cmd::ID_SP_PILEUP_ACTIVITY))
            e->SetEditText(QStringLiteral("3"));
        for (RibbonEditBox *e : app.GetRibbon().FindAll<RibbonEditBox>(cmd::ID_SP_PILEUP_MINUTES))
            e->SetEditText(QStringLiteral("5"));
        app.GetRibbon()
            .FindLast<RibbonComboBox>(cmd::ID_CB_PILEUP_MYCALL)
            ->Control()
            ->setEditText(QStringLiteral("DL1ABC"));
        Pileup().SetReplay(17, kCalls);
    }
    void TearDown() override { app.Stop(); }

    PileupCommands &Pileup() { return app.Practice().Pileup(); }
    // Asks the run going on, under its lock (it plays on a thread of its own).
    bool Ask(const std::function<bool(const PileupRun &)> &ask)
    {
        const auto lock = Pileup().LockRun();
        const PileupRun *run = Pileup().CurrentRun();
        return run && ask(*run);
    }
    bool Running()
    {
        return Ask([](const PileupRun &) { return true; });
    }
    // The band has been quiet a moment: every reply has been heard.
    bool Quiet()
    {
        return Ask([](const PileupRun &r) { return !r.BandBusy() && r.QuietFrames() > r.Settings().rateHz / 2; });
    }
    bool HasCurrent()
    {
        return Ask([](const PileupRun &r) { return r.Contest().Current() != nullptr; });
    }

    // One xdotool run at a time, started without waiting.
    bool XdoIdle() const { return !_xdo || _xdo->state() == QProcess::NotRunning; }
    void Xdo(const QStringList &commands)
    {
        _xdo = std::make_unique<QProcess>();
        _xdo->start(QStringLiteral("xdotool"), commands);
    }
    void Type(const QString &text)
    {
        Xdo({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("30"), text});
    }
    void Key(const QString &key) { Xdo({QStringLiteral("key"), key}); }

    AppHarness app;
    std::unique_ptr<QProcess> _xdo;
};

TEST_F(PileupWindowTest, TwoContactsOneCleanOneByPartialCallAreLoggedSummarisedAndRecorded)
{
    // The script: each step waits for xdotool to finish and for its condition.
    struct Step {
        std::function<bool()> ready;
        std::function<void()> act;
    };
    PileupStation first, second;
    QString partial;
    auto calling = [this](int exceptId) {
        std::optional<PileupStation> found;
        Ask([&](const PileupRun &r) {
            for (const PileupStation &s : r.Contest().Stations())
                if (s.state == PileupStation::State::Calling && s.id != exceptId) {
                    found = s;
                    return true;
                }
            return false;
        });
        return found;
    };
    // Waits until the learner's transmission has begun.
    const Step keying{[this] { return Ask([](const PileupRun &r) { return r.LearnerKeying(); }); }, [] {}};
    std::vector<Step> steps = {
        {[this] { return Running() && Pileup().Window() && Pileup().Window()->isVisible(); },
         [this] {
             Xdo({QStringLiteral("windowactivate"), QStringLiteral("--sync"),
                  QString::number(Pileup().Window()->winId()), QStringLiteral("key"), QStringLiteral("F1")});
         }},
        // Contact 1, clean: the call, Enter; the exchange copied, Enter.
        {[&] { return Quiet() && calling(0); },
         [&] {
             first = *calling(0);
             Type(first.call.toLower());
         }},
        {[] { return true; }, [this] { Key(QStringLiteral("Return")); }},
        keying,
        {[&] { return Quiet() && HasCurrent(); },
         [&] { Type(QStringLiteral(" ") + first.exchange); }},  // Space moves to the exchange field
        {[] { return true; }, [this] { Key(QStringLiteral("Return")); }},
        keying,
        // Contact 2: a partial call with "?" first.
        {[&] { return Quiet() && calling(first.id) && Pileup().Window()->Call().isEmpty(); },
         [&] {
             second = *calling(first.id);
             partial = second.call.left(2) + QStringLiteral("?");
             Type(partial);
         }},
        {[] { return true; }, [this] { Key(QStringLiteral("Return")); }},
        keying,
        {[&] { return Quiet(); },
         [&] {
             Xdo({QStringLiteral("key"), QStringLiteral("BackSpace"), QStringLiteral("BackSpace"),
                  QStringLiteral("BackSpace"), QStringLiteral("type"),
                  second.call + QStringLiteral(" ") + second.exchange});
         }},
        {[] { return true; }, [this] { Key(QStringLiteral("Return")); }},
        keying,
        {[&] { return Quiet() && HasCurrent(); }, [this] { Key(QStringLiteral("Return")); }},
        keying,
        {[&] { return Quiet() && Pileup().Window()->Call().isEmpty(); },
         [this] { app.GetRibbon().SendCommand(cmd::ID_BT_PILEUP); }},
    };
    const auto runsBefore = [] {
        SqliteProgressStore store(SqliteProgressStore::DefaultPath());
        store.Open();
        return store.PileupRuns().size();
    }();
    std::size_t next = 0;
    QTimer script;
    script.setInterval(50);
    QObject::connect(&script, &QTimer::timeout, [&] {
        if (next < steps.size() && XdoIdle() && steps[next].ready()) {
            steps[next++].act();
        }
    });
    script.start();
    QTimer::singleShot(0, [this] { app.GetRibbon().SendCommand(cmd::ID_BT_PILEUP); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return next >= steps.size() && !Pileup().Running(); }, 120000))
        << "the script stopped at step " << next;
    script.stop();

    // Contact 2's partial call brought that station (and any other matching) only.
    EXPECT_TRUE(second.call.startsWith(partial.left(2)));
    const auto &log = Pileup().LastLog();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].call, first.call);
    EXPECT_EQ(log[1].call, second.call);
    QTreeWidget *list = Pileup().Window()->LogList();
    ASSERT_EQ(list->topLevelItemCount(), 2);
    for (int row = 0; row < 2; ++row) {
        SCOPED_TRACE(row);
        const PileupStation &s = row == 0 ? first : second;
        EXPECT_EQ(list->topLevelItem(row)->text(1), s.call);
        EXPECT_EQ(list->topLevelItem(row)->text(2), s.exchange);
        EXPECT_EQ(list->topLevelItem(row)->text(3), QStringLiteral("OK"));
        EXPECT_TRUE(list->topLevelItem(row)->text(0).contains(QLatin1Char(':')));
    }
    const QString summary = Pileup().Window()->Summary()->text();
    EXPECT_TRUE(summary.contains(QStringLiteral("Contacts: 2"))) << summary.toStdString();
    EXPECT_TRUE(summary.contains(QStringLiteral("Correct: 2"))) << summary.toStdString();
    EXPECT_TRUE(summary.contains(QStringLiteral("Busted calls: 0"))) << summary.toStdString();
    EXPECT_TRUE(summary.contains(QStringLiteral("Busted exchanges: 0"))) << summary.toStdString();

    // The store's own thread records the run.
    QList<PileupRunRecord> runs;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            SqliteProgressStore store(SqliteProgressStore::DefaultPath());
            EXPECT_TRUE(IProgressStore::CanRecord(store.Open()));
            runs = store.PileupRuns();
            return std::size_t(runs.size()) > std::size_t(runsBefore);
        },
        5000));
    ASSERT_EQ(runs.size(), runsBefore + 1);
    const PileupRunRecord &run = runs.back();
    EXPECT_EQ(run.contacts, 2);
    EXPECT_EQ(run.correct, 2);
    EXPECT_EQ(run.bustedCalls, 0);
    EXPECT_EQ(run.activity, 3);
    EXPECT_EQ(run.speedWpm, 30);
    EXPECT_EQ(run.exchange, QStringLiteral("RST and serial number"));
    EXPECT_GT(run.seconds, 5);
    EXPECT_FALSE(app.Practice().Session().SenderRunning());
}

TEST_F(PileupWindowTest, AVanishedDeviceEndsTheRunWithOneMessageAndKeepsTheLog)
{
    const auto runsBefore = [] {
        SqliteProgressStore store(SqliteProgressStore::DefaultPath());
        store.Open();
        return store.PileupRuns().size();
    };
    const auto before = runsBefore();
    std::chrono::steady_clock::time_point lostAt, endedAt;
    // The run holds the stack while it plays: the test acts from a timer.
    int step = 0;
    QTimer script;
    script.setInterval(50);
    QObject::connect(&script, &QTimer::timeout, [&] {
        if (step == 0 && Running() && Pileup().Window() && Pileup().Window()->isVisible()) {
            QTest::keyClick(Pileup().Window()->CallField(), Qt::Key_F1);  // a CQ is keyed
            step = 1;
        } else if (step == 1 && Ask([](const PileupRun &r) { return r.NowMs() > 1500; })) {
            app.audioLog.lost = true;  // the device goes away mid-transmission
            lostAt = std::chrono::steady_clock::now();
            step = 2;
        } else if (step == 2 && !Running()) {
            endedAt = std::chrono::steady_clock::now();
            step = 3;
        }
    });
    script.start();
    QTimer::singleShot(0, [this] { app.GetRibbon().SendCommand(cmd::ID_BT_PILEUP); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return step == 3 && !Pileup().Running(); }, 20000))
        << "the run went on without a device (step " << step << ")";
    script.stop();
    EXPECT_LT(std::chrono::duration<double>(endedAt - lostAt).count(), 1.0) << "the loss was noticed late";
    ASSERT_EQ(app.messages.shown.size(), 1u);
    EXPECT_TRUE(app.messages.shown[0].text.contains(QStringLiteral("went away")))
        << app.messages.shown[0].text.toStdString();
    EXPECT_TRUE(Pileup().Window()->isVisible()) << "the log's window stays";
    EXPECT_TRUE(Pileup().Window()->Summary()->text().contains(QStringLiteral("Contacts: 0")));
    EXPECT_FALSE(app.Practice().Session().SenderRunning());
    // The store records on a thread of its own: give it the time a kept run takes.
    QTest::qWait(1500);
    EXPECT_EQ(runsBefore(), before) << "the run cut short by its device was recorded";
}
}  // namespace

namespace {
// My Call takes what the learner types when it can be sent as a call; "/"
// and the like leave the call as it was.
TEST_F(PileupWindowTest, MyCallTakesOnlyACallThatCanBeSent)
{
    RibbonComboBox *combo = app.GetRibbon().FindLast<RibbonComboBox>(cmd::ID_CB_PILEUP_MYCALL);
    ASSERT_NE(combo, nullptr);
    QLineEdit *edit = combo->Control()->lineEdit();
    ASSERT_NE(edit, nullptr);
    // The keys go to the line itself: the panel may sit in a category not
    // shown, where the window system's keys would not reach it.
    auto typeAndEnter = [&](const QString &text) {
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
        ASSERT_TRUE(edit->text().isEmpty()) << edit->text().toStdString();
        QTest::keyClicks(edit, text);
        ASSERT_EQ(edit->text(), text);
        // Taken as the pileup starts, or as the list's command comes.
        app.GetRibbon().SendCommand(cmd::ID_CB_PILEUP_MYCALL);
    };
    typeAndEnter(QStringLiteral("dl1abc"));
    ASSERT_EQ(combo->GetEditText(), QStringLiteral("DL1ABC"));
    for (const char *bad : {"/", "//", "DL1ABC/", "/P"}) {
        SCOPED_TRACE(bad);
        typeAndEnter(QString::fromLatin1(bad));
        EXPECT_EQ(combo->GetEditText(), QStringLiteral("DL1ABC"));
    }
}
}  // namespace
