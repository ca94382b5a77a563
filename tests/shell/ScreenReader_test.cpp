// What a screen reader reads of the real window over AT-SPI: a private X
// server (Xvfb with openbox), a private D-Bus session whose accessibility bus
// (at-spi-bus-launcher, at-spi2-registryd) Qt's xcb platform joins, keys sent
// as real input (xdotool), and a reader (tests/shell/atspi_probe.py, pyatspi's
// Atspi) that walks the window's accessible tree and records the
// announcements and focus changes a screen reader such as Orca hears.
//
// The tools are installed by scripts/deps.sh; a machine without them fails.
// Only when the accessibility bus itself cannot be started are the tests
// skipped.

#include "engine/CWTransmitter.h"
#include "shell/AccessibleAnnouncer.h"
#include "shell/CChildView.h"
#include "shell/CMainFrame.h"
#include "shell/PaneEdit.h"
#include "shell/PracticeController.h"
#include "shell/ribbon/Ribbon.h"
#include "shell/ribbon/RibbonButton.h"
#include "shell/ribbon/RibbonCategory.h"
#include "shell/ribbon/RibbonComboBox.h"
#include "shell/ribbon/RibbonPanel.h"
#include "support/AppHarness.h"
#include "support/GuiTestEnvironment.h"
#include "support/RealDisplay.h"
#include "training/CommandIds.h"
#include "training/PracticeSession.h"
#include "training/sending/SendingPractice.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

namespace {
using realdisplay::RealDisplay;

// A D-Bus session of this test program's own, started on the private display
// (so the accessibility bus it starts on demand publishes itself there), for
// this file's tests only (support/TestEnvironment.h).
class PrivateSessionBus : public ::testing::Environment {
public:
    void SetUp() override
    {
        if (!testenv::RunsTestsOf(__FILE__))
            return;
        const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
        ASSERT_FALSE(daemon.isEmpty()) << "dbus-daemon is not installed (scripts/deps.sh installs dbus)";
        ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("dbus-send")).isEmpty());
        FILE *out = popen("dbus-daemon --session --fork --print-address=1 --print-pid=1", "r");
        ASSERT_NE(out, nullptr);
        char address[1024] = {};
        char pid[64] = {};
        const bool read = fgets(address, sizeof address, out) && fgets(pid, sizeof pid, out);
        pclose(out);
        ASSERT_TRUE(read) << "dbus-daemon did not start";
        _daemon = static_cast<pid_t>(std::atoi(pid));
        qputenv("DBUS_SESSION_BUS_ADDRESS", QByteArray(address).trimmed());
        qunsetenv("AT_SPI_BUS_ADDRESS");
        // Qt joins the accessibility bus without waiting for a screen reader to ask.
        qputenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
        qputenv("NO_AT_BRIDGE", "0");
        // Starts the accessibility bus (D-Bus activation) and tells clients it is on.
        available =
            realdisplay::RunsToSuccess(QStringLiteral("/usr/bin/dbus-send"),
                                       {QStringLiteral("--session"), QStringLiteral("--print-reply"),
                                        QStringLiteral("--reply-timeout=10000"), QStringLiteral("--dest=org.a11y.Bus"),
                                        QStringLiteral("/org/a11y/bus"), QStringLiteral("org.a11y.Bus.GetAddress")});
        if (available)
            realdisplay::RunsToSuccess(QStringLiteral("/usr/bin/dbus-send"),
                                       {QStringLiteral("--session"), QStringLiteral("--print-reply"),
                                        QStringLiteral("--dest=org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                                        QStringLiteral("org.freedesktop.DBus.Properties.Set"),
                                        QStringLiteral("string:org.a11y.Status"), QStringLiteral("string:IsEnabled"),
                                        QStringLiteral("variant:boolean:true")});
    }
    void TearDown() override
    {
        // The accessibility bus's launcher ends with the session it belongs to.
        if (_daemon > 0)
            kill(_daemon, SIGTERM);
    }

    static inline bool available = false;

private:
    pid_t _daemon = 0;
};

// Registered in this order: the display, the session bus on it, then the application.
// Wide enough that no ribbon panel collapses into a popup.
[[maybe_unused]] auto *const display =
    ::testing::AddGlobalTestEnvironment(new RealDisplay(QStringLiteral("2560x1000x24")));
[[maybe_unused]] auto *const bus = ::testing::AddGlobalTestEnvironment(new PrivateSessionBus);
[[maybe_unused]] auto *const gui = ::testing::AddGlobalTestEnvironment(new guitest::GuiTestEnvironment);

constexpr int kAnswerMs = 90000;  // a whole tree is read call by call, from a sanitized build
constexpr int kEventMs = 5000;    // an announcement reaches the reader well within this

class ScreenReaderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!PrivateSessionBus::available)
            GTEST_SKIP() << "the accessibility bus (at-spi-bus-launcher) cannot be started here";
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
        // A word file and a QSO file, so Send Words and Send QSO have menus.
        _previousDir = QDir::currentPath();
        ASSERT_TRUE(_material.isValid());
        QDir::setCurrent(_material.path());
        for (const char *file : {"Word Files/common.txt", "QSO Files/ragchew.txt"}) {
            QDir().mkpath(QFileInfo(QString::fromLatin1(file)).path());
            QFile f(QString::fromLatin1(file));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("cq de w1aw\r\n");
        }
        app.WriteSettingsFile("[SETTINGS]\nLESSONLENGTH=1\nSPEED=20\nSPEEDEFF=20\n");
        app.PlayInRealTime();  // a buffer takes as long as it sounds
        ASSERT_TRUE(app.Start());
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&app.Frame()));
        ASSERT_TRUE(app.ChooseDevice(QStringLiteral("Speakers")));
        ASSERT_TRUE(app.Practice().Engine().IsSoundCardReady());
        ASSERT_TRUE(
            Xdo({QStringLiteral("windowactivate"), QStringLiteral("--sync"), QString::number(app.Frame().winId())}));
        ASSERT_TRUE(QTest::qWaitForWindowActive(&app.Frame(), 5000));

        const QString script =
            qEnvironmentVariable("TELVARO_SOURCE_DIR") + QStringLiteral("/tests/shell/atspi_probe.py");
        _probe.start(QStringLiteral("/usr/bin/python3"), {script, QString::number(QCoreApplication::applicationPid())});
        ASSERT_TRUE(_probe.waitForStarted(5000)) << "python3 cannot be started";
        const QJsonObject ready = Read();
        ASSERT_TRUE(ready.value(QStringLiteral("ok")).toBool())
            << "the reader did not start: " << _probe.readAllStandardError().toStdString();
    }
    void TearDown() override
    {
        if (_probe.state() != QProcess::NotRunning) {
            _probe.write("quit\n");
            if (!QTest::qWaitFor([&] { return _probe.state() == QProcess::NotRunning; }, 5000))
                _probe.kill();
            _probe.waitForFinished(2000);
        }
        if (PrivateSessionBus::available)
            app.Stop();
        if (!_previousDir.isEmpty())
            QDir::setCurrent(_previousDir);
    }

    // One answer of the reader; the window goes on running meanwhile, for the
    // reader's calls are answered by it.
    QJsonObject Read(int timeoutMs = kAnswerMs)
    {
        if (!QTest::qWaitFor([&] { return _probe.canReadLine() || _probe.state() == QProcess::NotRunning; }, timeoutMs))
            return {{QStringLiteral("ok"), false}, {QStringLiteral("error"), QStringLiteral("no answer in time")}};
        if (!_probe.canReadLine())
            return {{QStringLiteral("ok"), false},
                    {QStringLiteral("error"), QString::fromLocal8Bit(_probe.readAllStandardError())}};
        return QJsonDocument::fromJson(_probe.readLine()).object();
    }
    QJsonObject Ask(const QByteArray &command)
    {
        _probe.write(command);
        _probe.write("\n");
        return Read();
    }
    QJsonArray Tree()
    {
        const QJsonObject answer = Ask("tree");
        EXPECT_TRUE(answer.value(QStringLiteral("ok")).toBool())
            << answer.value(QStringLiteral("error")).toString().toStdString();
        const QJsonArray nodes = answer.value(QStringLiteral("nodes")).toArray();
        // TELVARO_TREE_FILE=path keeps the tree read, for a person to look at.
        if (const QString keep = qEnvironmentVariable("TELVARO_TREE_FILE"); !keep.isEmpty()) {
            QFile file(keep);
            if (file.open(QIODevice::WriteOnly))
                file.write(QJsonDocument(nodes).toJson());
        }
        return nodes;
    }
    // The names of the announcements recorded since the last call, in order.
    QStringList Announcements(const QJsonArray &events) const
    {
        QStringList names;
        for (const QJsonValue &v : events) {
            const QJsonObject e = v.toObject();
            if (e.value(QStringLiteral("type")).toString() == QStringLiteral("object:state-changed:showing") &&
                e.value(QStringLiteral("detail1")).toInt() == 1 &&
                e.value(QStringLiteral("role")).toString() == QStringLiteral("notification"))
                names << e.value(QStringLiteral("name")).toString();
        }
        return names;
    }
    QJsonArray Events()
    {
        const QJsonObject answer = Ask("events");
        EXPECT_TRUE(answer.value(QStringLiteral("ok")).toBool());
        return answer.value(QStringLiteral("events")).toArray();
    }
    // Starts recording and waits until announcements come through: the window
    // learns of the new listener over the bus, a moment later.
    void Listen()
    {
        ASSERT_TRUE(Ask("listen").value(QStringLiteral("ok")).toBool());
        bool heard = false;
        for (int i = 0; i < 50 && !heard; ++i) {
            app.Frame().Announcer().Announce(QStringLiteral("ready %1").arg(i));
            QTest::qWait(100);
            heard = !Announcements(Events()).isEmpty();
        }
        ASSERT_TRUE(heard) << "no announcement reached the reader";
        QTest::qWait(200);
        Events();
    }
    // Waits until the announcements heard since the last call hold all of
    // these, in this order; returns everything heard.
    QStringList WaitForAnnouncements(const QStringList &expected)
    {
        QStringList heard;
        (void)QTest::qWaitFor(
            [&] {
                heard += Announcements(Events());
                int at = 0;
                for (const QString &e : expected) {
                    at = heard.indexOf(e, at);
                    if (at < 0)
                        return false;
                    ++at;
                }
                return true;
            },
            kEventMs);
        return heard;
    }

    bool Xdo(const QStringList &commands, int timeoutMs = 20000) { return realdisplay::Xdo(commands, timeoutMs); }

    static QJsonObject Find(const QJsonArray &nodes, const QString &role, const QString &name)
    {
        for (const QJsonValue &v : nodes) {
            const QJsonObject n = v.toObject();
            if (n.value(QStringLiteral("role")).toString() == role &&
                n.value(QStringLiteral("name")).toString() == name)
                return n;
        }
        return {};
    }
    // Where a node stands: the child indices from the application down.
    static std::vector<int> PathOf(const QJsonObject &node)
    {
        std::vector<int> path;
        for (const QJsonValue &v : node.value(QStringLiteral("path")).toArray())
            path.push_back(v.toInt());
        return path;
    }
    static bool IsWithin(const QJsonObject &node, const QJsonObject &ancestor)
    {
        const std::vector<int> path = PathOf(node);
        const std::vector<int> above = PathOf(ancestor);
        return path.size() > above.size() && std::equal(above.begin(), above.end(), path.begin());
    }
    static bool IsBelow(const QJsonObject &node, const QJsonObject &ancestor, std::size_t levels)
    {
        const std::vector<int> path = PathOf(node);
        const std::vector<int> above = PathOf(ancestor);
        return path.size() == above.size() + levels && std::equal(above.begin(), above.end(), path.begin());
    }

    int Buffers() const { return static_cast<int>(app.audioLog.buffers.size()); }

    AppHarness app;

private:
    QProcess _probe;
    QTemporaryDir _material;
    QString _previousDir;
};

TEST_F(ScreenReaderTest, EveryListSaysItsValue)
{
    const struct {
        int id;
        const char *name;
        const char *value;  // "" where it depends on the machine's files
    } lists[] = {
        {cmd::ID_CB_SPEED, "Speed (WPM)", "20"},
        {cmd::ID_CB_EFFECTIVESPEED, "Effective Speed", "20"},
        {cmd::ID_CB_SCOUT, "Device", "Speakers"},
        {cmd::ID_CB_CW, "Tranceiver", ""},
        {cmd::ID_CB_LESSONS, "Lesson No", ""},
        {cmd::ID_CB_CHARMODE, "Char Mode", "KOCH"},
        {cmd::ID_CB_SENDTEXT, "Text to Send", ""},
        {cmd::ID_CB_READDECODED, "Read Decoded", "Word"},
        {cmd::ID_CB_KEY, "Key", ""},
    };
    int checked = 0;
    // Each category's lists, with the category shown as a learner shows it.
    for (const char *category : {"Home", "Training"}) {
        SCOPED_TRACE(category);
        app.GetRibbon().SetCurrentCategory(app.GetRibbon().FindCategory(QString::fromLatin1(category)));
        QTest::qWait(300);
        const QJsonArray nodes = Tree();
        ASSERT_FALSE(nodes.isEmpty());
        for (const auto &list : lists) {
            RibbonComboBox *widget = app.GetRibbon().FindLast<RibbonComboBox>(list.id);
            ASSERT_NE(widget, nullptr);
            if (!widget->Control()->isVisible())
                continue;  // the other category's
            SCOPED_TRACE(list.name);
            const QJsonObject node = Find(nodes, QStringLiteral("combo box"), QString::fromLatin1(list.name));
            ASSERT_FALSE(node.isEmpty()) << "no combo box of that name";
            const QString text = node.value(QStringLiteral("text")).toString();
            // A list with nothing chosen (no serial port here) has no value to read.
            const QString shown = widget->GetEditText();
            EXPECT_EQ(text.isEmpty(), shown.isEmpty()) << "the list reads no value";
            if (*list.value) {
                EXPECT_EQ(text, QString::fromLatin1(list.value));
            }
            EXPECT_EQ(text, shown);
            ++checked;
        }
    }
    EXPECT_EQ(checked, int(std::size(lists)));
    app.GetRibbon().SetCurrentCategory(app.GetRibbon().FindCategory(QStringLiteral("Home")));
    QTest::qWait(300);
    // A choice made with the keyboard is read at once.
    RibbonComboBox *speed = app.GetRibbon().FindLast<RibbonComboBox>(cmd::ID_CB_SPEED);
    speed->SelectItem(QStringLiteral("35"));
    const QJsonObject after = Find(Tree(), QStringLiteral("combo box"), QStringLiteral("Speed (WPM)"));
    EXPECT_EQ(after.value(QStringLiteral("text")).toString(), QStringLiteral("35"));
}

TEST_F(ScreenReaderTest, MenuButtonsHoldTheirMenus)
{
    const QJsonArray nodes = Tree();
    QStringList withMenus{QStringLiteral("Style")};
    for (int id : {cmd::ID_ACTIONS_SENDWORDS, cmd::ID_ACTIONS_SENDQSO, cmd::ID_ACTIONS_SENDTEXTFILE})
        if (RibbonButton *button = app.GetRibbon().FindLast<RibbonButton>(id); button && button->SubMenu())
            withMenus << button->accessibleName();
    ASSERT_TRUE(withMenus.contains(QStringLiteral("Send Words")) && withMenus.contains(QStringLiteral("Send QSO")))
        << "the word and QSO files were not found";
    for (const QString &name : std::as_const(withMenus)) {
        SCOPED_TRACE(name.toStdString());
        const QJsonObject button = Find(nodes, QStringLiteral("push button"), name);
        ASSERT_FALSE(button.isEmpty()) << "no button of that name";
        EXPECT_TRUE(button.value(QStringLiteral("states")).toArray().contains(QStringLiteral("expandable")));
        EXPECT_EQ(button.value(QStringLiteral("children")).toInt(), 1);
        bool menuFound = false;
        for (const QJsonValue &v : nodes) {
            const QJsonObject n = v.toObject();
            if (n.value(QStringLiteral("role")).toString() == QStringLiteral("popup menu") && IsBelow(n, button, 1)) {
                menuFound = true;
                EXPECT_EQ(n.value(QStringLiteral("name")).toString(), name);
                EXPECT_GE(n.value(QStringLiteral("children")).toInt(), 1);
            }
        }
        EXPECT_TRUE(menuFound) << "the menu is not the button's child";
    }
    // The Style menu lists the looks.
    const QJsonObject style = Find(nodes, QStringLiteral("push button"), QStringLiteral("Style"));
    int items = 0;
    for (const QJsonValue &v : nodes)
        if (IsBelow(v.toObject(), style, 2) &&
            v.toObject().value(QStringLiteral("role")).toString().contains(QStringLiteral("menu item")))
            ++items;
    EXPECT_GE(items, 3);
}

TEST_F(ScreenReaderTest, RunsComparisonsAndSendPracticeAreAnnounced)
{
    ASSERT_NO_FATAL_FAILURE(Listen());

    ASSERT_TRUE(Xdo({"key", "ctrl+Return", "sleep", "1.5", "key", "ctrl+s", "sleep", "0.3"}));
    QStringList heard =
        WaitForAnnouncements({QStringLiteral("Lesson 1 started, 20 words per minute"), QStringLiteral("Stopped")});
    const auto said = [this] { return app.Frame().Announcer().Said().join('|').toStdString(); };
    EXPECT_GT(Buffers(), 0) << "no lesson ran; announced: " << said();
    EXPECT_TRUE(heard.contains(QStringLiteral("Lesson 1 started, 20 words per minute")))
        << heard.join('|').toStdString() << " / announced: " << said();
    EXPECT_TRUE(heard.contains(QStringLiteral("Stopped"))) << heard.join('|').toStdString();
    EXPECT_FALSE(heard.contains(QStringLiteral("Finished")));
    for (const QString &h : heard)
        EXPECT_FALSE(h.contains(QLatin1Char(':'))) << "a lesson time was announced: " << h.toStdString();

    // Compare Text from its key; the score is announced as the message box shows it.
    ASSERT_TRUE(Xdo({"type", "km"}));
    ASSERT_TRUE(Xdo({"key", "F7"}));
    ASSERT_EQ(app.messages.shown.size(), 1u);
    const QString score = app.messages.shown[0].text.simplified();
    heard = WaitForAnnouncements({score});
    EXPECT_TRUE(heard.contains(score)) << heard.join('|').toStdString();

    // Send Practice on and off from its key.
    ASSERT_TRUE(Xdo({"key", "F9"}));
    ASSERT_TRUE(app.Practice().SendPractice().IsOn());
    heard = WaitForAnnouncements({QString::fromLatin1(SendingPractice::kOnText)});
    EXPECT_TRUE(heard.contains(QString::fromLatin1(SendingPractice::kOnText))) << heard.join('|').toStdString();
    ASSERT_TRUE(Xdo({"key", "F9"}));
    EXPECT_FALSE(app.Practice().SendPractice().IsOn());
    heard = WaitForAnnouncements({QString::fromLatin1(SendingPractice::kOffText)});
    EXPECT_TRUE(heard.contains(QString::fromLatin1(SendingPractice::kOffText))) << heard.join('|').toStdString();

    // The button's accessible Toggle, as a screen reader activates it: on and off, every time.
    for (bool on : {true, false, true, false}) {
        const QJsonObject done = Ask("act push button|Send Practice|Toggle");
        ASSERT_TRUE(done.value(QStringLiteral("ok")).toBool())
            << done.value(QStringLiteral("error")).toString().toStdString();
        EXPECT_TRUE(QTest::qWaitFor([&] { return app.Practice().SendPractice().IsOn() == on; }, kEventMs)) << on;
        const QString expected = QString::fromLatin1(on ? SendingPractice::kOnText : SendingPractice::kOffText);
        heard = WaitForAnnouncements({expected});
        EXPECT_TRUE(heard.contains(expected)) << heard.join('|').toStdString();
        // The fist analysis of a practice that ends is a window of its own; the next toggle reaches the button still.
        QTest::qWait(300);
    }
}

TEST_F(ScreenReaderTest, EveryTabStopHasANameAndCompareTextIsNear)
{
    ASSERT_NO_FATAL_FAILURE(Listen());
    ASSERT_EQ(QApplication::focusWidget(), app.View().LowerPane());
    // Round the whole window, one Tab at a time, noting where the focus lands.
    struct Stop {
        QString role, name;
    };
    std::vector<Stop> stops;
    for (int i = 0; i < 120; ++i) {
        ASSERT_TRUE(Xdo({"key", "Tab"}));
        QWidget *focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        QString role, name;
        (void)QTest::qWaitFor(
            [&] {
                for (const QJsonValue &v : Events()) {
                    const QJsonObject e = v.toObject();
                    if (e.value(QStringLiteral("type")).toString() == QStringLiteral("object:state-changed:focused") &&
                        e.value(QStringLiteral("detail1")).toInt() == 1) {
                        role = e.value(QStringLiteral("role")).toString();
                        name = e.value(QStringLiteral("name")).toString();
                    }
                }
                return !role.isEmpty();
            },
            kEventMs);
        ASSERT_FALSE(role.isEmpty()) << "Tab " << i + 1 << " moved the focus to " << focus->metaObject()->className()
                                     << " " << focus->objectName().toStdString() << " and nothing was told";
        stops.push_back({role, name});
        if (focus == app.View().LowerPane())
            break;
    }
    ASSERT_EQ(QApplication::focusWidget(), app.View().LowerPane()) << "the Tab round did not come back";
    int compareAt = -1;
    for (std::size_t i = 0; i < stops.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_FALSE(stops[i].name.trimmed().isEmpty()) << "an unnamed " << stops[i].role.toStdString();
        for (const char *silent : {"layered pane", "filler", "panel", "unknown", "redundant object"})
            EXPECT_NE(stops[i].role, QString::fromLatin1(silent)) << stops[i].name.toStdString();
        if (compareAt < 0 && stops[i].name == QStringLiteral("Compare Text"))
            compareAt = static_cast<int>(i) + 1;
    }
    EXPECT_GT(compareAt, 0) << "Compare Text is not a Tab stop";
    EXPECT_LE(compareAt, 2) << "Compare Text is " << compareAt << " Tabs from the copy pane";
}

TEST_F(ScreenReaderTest, ACollapsedPanelHoldsItsPopupAndTheControlsInIt)
{
    // A window as narrow as a small laptop's folds Training's panels into
    // buttons; the Pileup panel's controls are then in its popup.
    Ribbon &ribbon = app.GetRibbon();
    const int training = ribbon.FindCategory(QStringLiteral("Training"));
    ASSERT_GE(training, 0);
    ribbon.SetCurrentCategory(training);
    app.Frame().showNormal();
    app.Frame().resize(1000, 700);
    RibbonPanel *pileup = nullptr;
    for (RibbonPanel *panel : ribbon.Category(training)->Panels())
        if (panel->Name() == QStringLiteral("Pileup"))
            pileup = panel;
    ASSERT_NE(pileup, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return pileup->GetMode() == RibbonPanel::Mode::Collapsed; }, 5000))
        << "the Pileup panel did not collapse at " << app.Frame().width() << " px";
    QTest::qWait(200);
    const QPoint at = pileup->CollapsedButton()->mapToGlobal(pileup->CollapsedButton()->rect().center());
    ASSERT_TRUE(Xdo({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()),
                     QStringLiteral("click"), QStringLiteral("1")}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return pileup->IsPopupOpen(); }, 3000)) << "the popup did not open";

    const QJsonArray nodes = Tree();
    QJsonObject button;
    for (const QJsonValue &v : nodes) {
        const QJsonObject n = v.toObject();
        if (n.value(QStringLiteral("role")).toString() == QStringLiteral("push button") &&
            n.value(QStringLiteral("name")).toString() == QStringLiteral("Pileup") &&
            n.value(QStringLiteral("states")).toArray().contains(QStringLiteral("expandable")))
            button = n;
    }
    ASSERT_FALSE(button.isEmpty()) << "the collapsed Pileup button is not an expandable button";
    EXPECT_TRUE(button.value(QStringLiteral("states")).toArray().contains(QStringLiteral("expanded")));
    ASSERT_EQ(button.value(QStringLiteral("children")).toInt(), 1);
    // Every control of the panel is in the tree, inside the button's popup.
    const struct {
        const char *role, *name;
    } controls[] = {{"push button", "Pileup"}, {"text", "Minutes"},       {"text", "Activity"},
                    {"combo box", "My Call"},  {"combo box", "Exchange"}, {"check box", "Break-in"}};
    for (const auto &control : controls) {
        SCOPED_TRACE(control.name);
        const bool inside = std::any_of(nodes.begin(), nodes.end(), [&](const QJsonValue &v) {
            const QJsonObject n = v.toObject();
            return n.value(QStringLiteral("role")).toString() == QLatin1String(control.role) &&
                   n.value(QStringLiteral("name")).toString() == QLatin1String(control.name) && IsWithin(n, button);
        });
        EXPECT_TRUE(inside) << "not in the popup's part of the tree";
    }
    // And from a control up, as a reader tells where the focus is: through
    // the popup and its button to the main window.
    const QJsonObject up = Ask("up check box|Break-in");
    ASSERT_TRUE(up.value(QStringLiteral("ok")).toBool()) << up.value(QStringLiteral("error")).toString().toStdString();
    QStringList above;
    for (const QJsonValue &v : up.value(QStringLiteral("above")).toArray())
        above << v.toObject().value(QStringLiteral("role")).toString() + QLatin1Char(':') +
                     v.toObject().value(QStringLiteral("name")).toString();
    const qsizetype buttonAt = above.indexOf(QStringLiteral("push button:Pileup"));
    EXPECT_GE(buttonAt, 0) << above.join(QStringLiteral(" < ")).toStdString();
    const auto frame = std::find_if(above.begin(), above.end(),
                                    [](const QString &a) { return a.startsWith(QStringLiteral("frame:")); });
    ASSERT_NE(frame, above.end()) << above.join(QStringLiteral(" < ")).toStdString();
    EXPECT_GT(frame - above.begin(), buttonAt) << above.join(QStringLiteral(" < ")).toStdString();
    ASSERT_FALSE(above.isEmpty());
    EXPECT_TRUE(above.last().startsWith(QStringLiteral("application:")));
}
}  // namespace
