// telvaro-cw playing live through the private PulseAudio server: the device
// list, the sound that reaches the null sink, and a server that is not there.

#include "support/PulseMonitor.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <chrono>
#include <cstdlib>
#include <gtest/gtest.h>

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
            p.readAllStandardError(),
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count()};
}

int FramesOf(int ms)
{
    return static_cast<int>(ms / 1000.0 * PulseMonitor::kRateHz);
}

TEST(TelvaroCwAudio, ListsTheSinkAndPlaysTheTextLiveToItsLastTone)
{
    if (!PulseMonitor::Available())
        GTEST_SKIP() << "no private PulseAudio server (TELVARO_PULSE is not set)";
    ASSERT_TRUE(PulseMonitor::LoadSink());

    const ToolRun list = RunTool({QStringLiteral("--list-devices")});
    ASSERT_EQ(list.exitCode, 0) << list.err.constData();
    EXPECT_TRUE(list.out.split('\n').contains(QByteArray(PulseMonitor::kSinkDescription))) << list.out.constData();

    // "ET" at 30 WPM: a dot of 40 ms, then after 40 + 160 ms of gaps a dash of
    // 120 ms, then its gaps and the closing word pause of 280 ms. The device
    // is played out before the program ends, so the dash is heard whole.
    // A machine so busy that the audio server misses its deadlines breaks
    // tones up whatever the client does; such a run is tried again, up to
    // three times.
    for (const QStringList &device : {QStringList{}, QStringList{QStringLiteral("--device"), QStringLiteral("Telvaro_Null_Sink")}})
    for (int attempt = 0; attempt < 3; ++attempt) {
        PulseMonitor monitor;
        // The sink runs only while something plays: start a player first.
        QProcess warm;
        warm.start(QStringLiteral("pacat"), {QStringLiteral("--raw"), QStringLiteral("--format=s16le"),
                                            QStringLiteral("--rate=44100"), QStringLiteral("--channels=2"),
                                            QStringLiteral("/dev/zero")});
        ASSERT_TRUE(warm.waitForStarted(5000));
        ASSERT_TRUE(monitor.Start());
        const ToolRun run = RunTool(QStringList{QStringLiteral("--wpm"), QStringLiteral("30"), QStringLiteral("--tone"),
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

TEST(TelvaroCwAudio, UnknownDeviceFallsBackToTheFirstWithANote)
{
    if (!PulseMonitor::Available())
        GTEST_SKIP() << "no private PulseAudio server (TELVARO_PULSE is not set)";
    ASSERT_TRUE(PulseMonitor::LoadSink());
    const ToolRun run = RunTool({QStringLiteral("--device"), QStringLiteral("No Such Speaker"), QStringLiteral("--text"),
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
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, QByteArray("telvaro-cw: no sound device found\n"));
    const ToolRun list = RunTool({QStringLiteral("--list-devices")}, env);
    EXPECT_EQ(list.exitCode, 0);
    EXPECT_TRUE(list.out.isEmpty());
    const ToolRun both = RunTool({QStringLiteral("--device"), QStringLiteral("x"), QStringLiteral("--wav"),
                                  dir.filePath(QStringLiteral("x.wav")), QStringLiteral("--text"), QStringLiteral("e")});
    EXPECT_EQ(both.exitCode, 2);
}
}  // namespace
