// telvaro-cw keying a transceiver: a pseudo-terminal stands in for the port.

#include "engine/QtSerialLine.h"
#include "support/PseudoTerminal.h"
#include "support/TestEnvironment.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QThread>
#include <csignal>
#include <gtest/gtest.h>

namespace {
QString ToolPath()
{
    static int argc = 1;
    static char name[] = "TelvaroCwSerial_test";
    static char *argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("telvaro-cw"));
}

struct ToolRun {
    int exitCode = -1;
    QByteArray err;
    qint64 elapsedMs = 0;
};

ToolRun RunTool(const QStringList &args)
{
    QProcess p;
    QElapsedTimer clock;
    clock.start();
    p.start(ToolPath(), args);
    if (!p.waitForStarted(30000) || !p.waitForFinished(60000))
        return {};
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAllStandardError(), clock.elapsed()};
}

class TelvaroCwSerialTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        testenv::EnterTestMode();
        ASSERT_TRUE(pty.IsValid());
    }
    bool PortIsFree() const
    {
        QtSerialLine line;
        return line.Open(pty.PortPath());
    }
    PseudoTerminal pty;
};

TEST_F(TelvaroCwSerialTest, KeysTheTextAtItsPaceAndGivesThePortBack)
{
    // "EE" at 90 WPM: each E keys 13 ms, holds 26 released, then 52 of character gap.
    const ToolRun run =
        RunTool({QStringLiteral("--serial"), pty.PortPath() + QStringLiteral(" with DTR"), QStringLiteral("--wpm"),
                 QStringLiteral("90"), QStringLiteral("--text"), QStringLiteral("EE")});
    EXPECT_EQ(run.exitCode, 0) << run.err.constData();
    EXPECT_TRUE(run.err.isEmpty()) << run.err.constData();
    EXPECT_GE(run.elapsedMs, 2 * 91);
    EXPECT_TRUE(PortIsFree());
}

// Keying was asked for: a port that is absent or busy ends the program at
// once with status 2, before the text is timed. "No TRX CW" asks for none.
TEST_F(TelvaroCwSerialTest, APortThatDoesNotOpenEndsTheProgramAtOnce)
{
    QtSerialLine holder;  // another program holds the pseudo-terminal
    ASSERT_TRUE(holder.Open(pty.PortPath()));
    const struct {
        QString choice;
        int exitCode;
    } cases[] = {
        {QStringLiteral("ttyUSB97 with RTS"), 2}, {pty.PortPath() + QStringLiteral(" with DTR"), 2},
        {QStringLiteral("ttyUSB97"), 2},          {QString(), 2},
        {QStringLiteral("No TRX CW"), 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.choice.toStdString());
        // "PARIS PARIS" at 5 WPM takes more than 20 s.
        const ToolRun run =
            RunTool({QStringLiteral("--serial"), c.choice, QStringLiteral("--wpm"),
                     QString::number(c.exitCode ? 5 : 90), QStringLiteral("--text"), QStringLiteral("PARIS PARIS")});
        EXPECT_EQ(run.exitCode, c.exitCode) << run.err.constData();
        if (c.exitCode != 0) {
            EXPECT_TRUE(run.err.contains("cannot be opened")) << run.err.constData();
            EXPECT_LT(run.elapsedMs, 8000) << "the text was timed";
        } else {
            EXPECT_TRUE(run.err.isEmpty()) << run.err.constData();
        }
    }
}

// The port vanishes mid-text (a USB adapter pulled; here the pseudo-terminal
// closed): keying stops at the first failed line change, it is said once,
// and the program fails.
TEST_F(TelvaroCwSerialTest, APortThatVanishesMidTextStopsTheProgramWithAFailure)
{
    QProcess p;
    p.start(ToolPath(), {QStringLiteral("--serial"), pty.PortPath() + QStringLiteral(" with RTS"),
                         QStringLiteral("--wpm"), QStringLiteral("20"), QStringLiteral("--text"),
                         QStringLiteral("PARIS PARIS PARIS PARIS PARIS PARIS PARIS PARIS PARIS PARIS")});
    ASSERT_TRUE(p.waitForStarted(30000));
    bool held = false;
    for (int i = 0; i < 3000 && !held; ++i) {  // until the tool has opened the port
        QThread::msleep(10);
        held = !PortIsFree();
    }
    ASSERT_TRUE(held);
    QThread::msleep(1000);
    pty.Hangup();
    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(p.waitForFinished(30000));
    EXPECT_LT(clock.elapsed(), 3000) << "the rest of the text (about 25 s) was timed";
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 1);
    const QByteArray err = p.readAllStandardError();
    EXPECT_EQ(err.count("gone"), 1) << err.constData();
}

TEST_F(TelvaroCwSerialTest, HoldsThePortWhileKeyingAndReleasesItWhenInterrupted)
{
    QProcess p;
    p.start(ToolPath(),
            {QStringLiteral("--serial"), pty.PortPath() + QStringLiteral(" with RTS"), QStringLiteral("--wpm"),
             QStringLiteral("10"), QStringLiteral("--text"), QStringLiteral("PARIS PARIS PARIS")});
    ASSERT_TRUE(p.waitForStarted(30000));
    bool held = false;
    for (int i = 0; i < 200 && !held; ++i) {  // until the tool has opened the port
        QThread::msleep(10);
        held = !PortIsFree();
    }
    EXPECT_TRUE(held);
    QElapsedTimer clock;
    clock.start();
    ::kill(static_cast<pid_t>(p.processId()), SIGINT);
    ASSERT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitCode(), 128 + SIGINT);
    EXPECT_LT(clock.elapsed(), 5000);  // the character in progress ends (at most 2.4 s at 10 WPM), not the text
    EXPECT_TRUE(PortIsFree());
}

TEST_F(TelvaroCwSerialTest, SerialAndWavExcludeEachOther)
{
    const ToolRun run = RunTool({QStringLiteral("--serial"), QStringLiteral("No TRX CW"), QStringLiteral("--wav"),
                                 QStringLiteral("/nonexistent/x.wav"), QStringLiteral("--text"), QStringLiteral("E")});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_TRUE(run.err.contains("--serial")) << run.err.constData();
}
}  // namespace
