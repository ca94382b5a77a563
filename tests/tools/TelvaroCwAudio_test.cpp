// telvaro-cw playing live through the private PulseAudio server: the device
// list, the sound that reaches the null sink, and a server that is not there.

#include "support/PulseMonitor.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QThread>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>

namespace {
struct ToolRun {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
    double seconds = 0;
};

ToolRun RunTool(const QStringList &args, const QProcessEnvironment &env = QProcessEnvironment::systemEnvironment())
{
    static int argc = 1;
    static char name[] = "TelvaroCwAudio_test";
    static char *argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    QProcess p;
    p.setProcessEnvironment(env);
    const auto start = std::chrono::steady_clock::now();
    p.start(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("telvaro-cw")), args);
    if (!p.waitForStarted(30000))
        return {};
    p.closeWriteChannel();
    p.waitForFinished(120000);
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAllStandardOutput(),
            p.readAllStandardError(), std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count()};
}

int FramesOf(int ms)
{
    return static_cast<int>(ms / 1000.0 * PulseMonitor::kRateHz);
}

TEST(TelvaroCwAudio, ListsTheSinkAndPlaysTheTextLiveToItsLastTone)
{
    TELVARO_PRIVATE_SINK_OR_SKIP();

    const ToolRun list = RunTool({QStringLiteral("--list-devices")});
    ASSERT_EQ(list.exitCode, 0) << list.err.constData();
    EXPECT_TRUE(list.out.split('\n').contains(QByteArray(PulseMonitor::kSinkDescription))) << list.out.constData();

    // "ET" at 30 WPM: a dot of 40 ms, then after 40 + 160 ms of gaps a dash of
    // 120 ms, then its gaps and the closing word pause of 280 ms. The device
    // is played out before the program ends, so the dash is heard whole.
    // A machine so busy that the audio server misses its deadlines breaks
    // tones up whatever the client does; such a run is tried again, up to
    // three times.
    for (const QStringList &device :
         {QStringList{}, QStringList{QStringLiteral("--device"), QStringLiteral("Telvaro_Null_Sink")}})
        for (int attempt = 0; attempt < 3; ++attempt) {
            PulseMonitor monitor;
            // The sink runs only while something plays: start a player first.
            QProcess warm;
            warm.start(QStringLiteral("pacat"),
                       {QStringLiteral("--raw"), QStringLiteral("--format=s16le"), QStringLiteral("--rate=44100"),
                        QStringLiteral("--channels=2"), QStringLiteral("/dev/zero")});
            ASSERT_TRUE(warm.waitForStarted(5000));
            ASSERT_TRUE(monitor.Start());
            const ToolRun run =
                RunTool(QStringList{QStringLiteral("--wpm"), QStringLiteral("30"), QStringLiteral("--tone"),
                                    QStringLiteral("700"), QStringLiteral("--text"), QStringLiteral("et")} +
                        device);
            const auto recorded = monitor.Stop();
            warm.kill();
            warm.waitForFinished(5000);
            ASSERT_EQ(run.exitCode, 0) << run.err.constData();
            EXPECT_TRUE(run.err.isEmpty()) << run.err.constData();
            // Real time: the sound itself lasts 40 + 200 + 120 + 200 + 280 ms.
            EXPECT_GE(run.seconds, 0.6);

            std::vector<SoundRun> tones;
            for (const SoundRun &r : SplitRuns(recorded, 44))
                if (r.sounding)
                    tones.push_back(r);
            const bool exact = tones.size() == 2 && std::abs(tones[0].frames - FramesOf(40)) <= 8 &&
                               std::abs(tones[1].frames - FramesOf(120)) <= 8;
            if (!exact && attempt < 2)
                continue;
            ASSERT_EQ(tones.size(), 2u);
            EXPECT_NEAR(tones[0].frames, FramesOf(40), 8);
            EXPECT_NEAR(tones[1].frames, FramesOf(120), 8);
            EXPECT_NEAR(tones[1].startFrame - (tones[0].startFrame + tones[0].frames), FramesOf(40) + FramesOf(160), 8);
            break;
        }
}

// Two sinks whose names agree in their first 19 characters, as "... (HDMI)"
// and "... (HDMI 2)" do on real machines: each plays when it is named.
TEST(TelvaroCwAudio, TwoSinksAlikeInTheirFirst19CharactersEachPlayWhenNamed)
{
    TELVARO_PRIVATE_SINK_OR_SKIP();
    const QString names[2] = {QStringLiteral("telvaro_twin_1"), QStringLiteral("telvaro_twin_2")};
    const QString descriptions[2] = {QStringLiteral("Telvaro_Twin_Digital_Stereo_HDMI"),
                                     QStringLiteral("Telvaro_Twin_Digital_Stereo_HDMI_2")};
    for (int i = 0; i < 2; ++i) {
        PulseMonitor::UnloadNullSink(names[i]);  // left over by an earlier run that failed
        ASSERT_TRUE(PulseMonitor::LoadNullSink(names[i], descriptions[i]));
    }
    const ToolRun list = RunTool({QStringLiteral("--list-devices")});
    for (const QString &d : descriptions)
        EXPECT_TRUE(list.out.split('\n').contains(d.toLatin1())) << list.out.constData();

    for (int chosen = 0; chosen < 2; ++chosen) {
        SCOPED_TRACE(descriptions[chosen].toStdString());
        std::vector<std::unique_ptr<QProcess>> warm;
        std::vector<std::unique_ptr<PulseMonitor>> monitors;
        for (const QString &name : names) {
            // A sink runs only while something plays into it.
            warm.push_back(std::make_unique<QProcess>());
            warm.back()->start(QStringLiteral("pacat"),
                               {QStringLiteral("--device=") + name, QStringLiteral("--raw"),
                                QStringLiteral("--format=s16le"), QStringLiteral("--rate=44100"),
                                QStringLiteral("--channels=2"), QStringLiteral("/dev/zero")});
            ASSERT_TRUE(warm.back()->waitForStarted(5000));
            monitors.push_back(std::make_unique<PulseMonitor>(name));
            ASSERT_TRUE(monitors.back()->Start());
        }
        const ToolRun run = RunTool({QStringLiteral("--device"), descriptions[chosen], QStringLiteral("--wpm"),
                                     QStringLiteral("30"), QStringLiteral("--text"), QStringLiteral("t")});
        int sounding[2] = {0, 0};
        for (int i = 0; i < 2; ++i) {
            for (const SoundRun &r : SplitRuns(monitors[static_cast<std::size_t>(i)]->Stop(), 44))
                sounding[i] += r.sounding ? 1 : 0;
            warm[static_cast<std::size_t>(i)]->kill();
            warm[static_cast<std::size_t>(i)]->waitForFinished(5000);
        }
        EXPECT_EQ(run.exitCode, 0) << run.err.constData();
        EXPECT_TRUE(run.err.isEmpty()) << run.err.constData();
        EXPECT_GE(sounding[chosen], 1) << "the named sink stayed silent";
        EXPECT_EQ(sounding[1 - chosen], 0) << "the other sink played";
    }
    for (const QString &name : names)
        EXPECT_TRUE(PulseMonitor::UnloadNullSink(name));
}

TEST(TelvaroCwAudio, UnknownDeviceFallsBackToTheFirstWithANote)
{
    TELVARO_PRIVATE_SINK_OR_SKIP();
    const ToolRun run =
        RunTool({QStringLiteral("--device"), QStringLiteral("No Such Speaker"), QStringLiteral("--text"),
                 QStringLiteral("e"), QStringLiteral("--wpm"), QStringLiteral("60")});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.err.contains("no sound device is called 'No Such Speaker'")) << run.err.constData();
}

TEST(TelvaroCwAudio, WithoutAnAudioServerItSaysSoAndEnds)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("SDL_AUDIODRIVER"), QStringLiteral("pulseaudio"));
    env.insert(QStringLiteral("PULSE_SERVER"), QStringLiteral("unix:") + dir.filePath(QStringLiteral("none")));
    const ToolRun run = RunTool({QStringLiteral("--text"), QStringLiteral("e")}, env);
    EXPECT_EQ(run.exitCode, 2);  // refused before anything was played
    EXPECT_EQ(run.err, QByteArray("telvaro-cw: no sound device found\n"));
    const ToolRun list = RunTool({QStringLiteral("--list-devices")}, env);
    EXPECT_EQ(list.exitCode, 0);
    EXPECT_TRUE(list.out.isEmpty());
    const ToolRun both =
        RunTool({QStringLiteral("--device"), QStringLiteral("x"), QStringLiteral("--wav"),
                 dir.filePath(QStringLiteral("x.wav")), QStringLiteral("--text"), QStringLiteral("e")});
    EXPECT_EQ(both.exitCode, 2);
}
}  // namespace

// The sink goes away while a long text plays: the program says the device
// was lost and fails, instead of timing the rest in silence as a success.
TEST(TelvaroCwAudio, SoundLostMidTextIsAFailure)
{
    TELVARO_PRIVATE_SINK_OR_SKIP();
    RunTool({QStringLiteral("--help")});  // makes the application object
    QProcess p;
    const auto start = std::chrono::steady_clock::now();
    // About 40 s of sound.
    p.start(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("telvaro-cw")),
            {QStringLiteral("--wpm"), QStringLiteral("20"), QStringLiteral("--text"),
             QString(QStringLiteral("PARIS ")).repeated(16)});
    ASSERT_TRUE(p.waitForStarted(30000));
    QThread::msleep(3000);
    ASSERT_TRUE(PulseMonitor::UnloadSink());
    const bool ended = p.waitForFinished(20000);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    PulseMonitor::LoadSink();
    if (!ended) {
        p.kill();
        p.waitForFinished(5000);
    }
    ASSERT_TRUE(ended) << "the program ran on";
    EXPECT_LT(seconds, 20.0);
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 1);
    EXPECT_TRUE(p.readAllStandardError().contains("lost"));
}

// The audio server stops answering (stopped with SIGSTOP): listing the
// devices, starting to play and a text being played each give up within
// seconds with a message and a failure.
TEST(TelvaroCwAudio, AStalledAudioServerIsGivenUpOnWithinSeconds)
{
    TELVARO_PRIVATE_SINK_OR_SKIP();
    const long server = PulseMonitor::ServerPid();
    ASSERT_GT(server, 0);
    RunTool({QStringLiteral("--help")});  // makes the application object
    const QString tool = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("telvaro-cw"));
    const struct {
        const char *what;
        QStringList args;
        int stopAfterMs;  // after the start; 0: stopped before
    } cases[] = {
        {"list", {QStringLiteral("--list-devices")}, 0},
        {"start", {QStringLiteral("--text"), QStringLiteral("PARIS")}, 0},
        {"playing",
         {QStringLiteral("--wpm"), QStringLiteral("20"), QStringLiteral("--text"),
          QString(QStringLiteral("PARIS ")).repeated(16)},
         2500},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        if (c.stopAfterMs == 0) {
            ASSERT_EQ(::kill(pid_t(server), SIGSTOP), 0);
        }
        const auto resume = qScopeGuard([server] { ::kill(pid_t(server), SIGCONT); });
        QProcess p;
        p.start(tool, c.args);
        ASSERT_TRUE(p.waitForStarted(30000));
        if (c.stopAfterMs > 0) {
            QThread::msleep(c.stopAfterMs);
            ASSERT_EQ(::kill(pid_t(server), SIGSTOP), 0);
        }
        QElapsedTimer clock;
        clock.start();
        const bool ended = p.waitForFinished(30000);
        if (!ended) {
            p.kill();
            p.waitForFinished(5000);
        }
        ASSERT_TRUE(ended) << "the program hangs";
        EXPECT_LT(clock.elapsed(), 20000);
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        EXPECT_NE(p.exitCode(), 0);
        EXPECT_FALSE(p.readAllStandardError().isEmpty());
        ::kill(pid_t(server), SIGCONT);
        QThread::msleep(500);
    }
}
