#pragma once
// The private PulseAudio server that ./test starts (scripts/pulse-env.sh): its
// null sink "telvaro_null" (description "Telvaro_Null_Sink") plays nowhere,
// and its monitor gives back exactly what was played.
//
// 1. Available() is true when that server runs (TELVARO_PULSE is set).
// 2. A PulseMonitor records the monitor with parec, as 16-bit stereo at
//    44100 Hz, from Start() until Stop(), which returns the interleaved values.
// 3. UnloadSink / LoadSink take the sink away and give it back with the same
//    name and description; ServerPid finds the server for stop/continue.
// 4. pactl and parec are started with posix_spawn, not QProcess: QProcess
//    starts its child with clone(CLONE_VM | CLONE_VFORK), and the child runs
//    Qt's code, through ThreadSanitizer's interceptors, on the calling
//    thread's own sanitizer state until it execs. That state is left
//    ignoring every later lock the thread takes, and the ThreadSanitizer
//    build then reports races between code that holds the same mutex on
//    both sides (the test thread and SDL's audio callback).

#include <QString>
#include <QTemporaryDir>
#include <cstdint>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

class PulseMonitor {
public:
    static constexpr int kRateHz = 44100;
    static constexpr const char *kSinkName = "telvaro_null";
    static constexpr const char *kSinkDescription = "Telvaro_Null_Sink";

    // Records the monitor of the given sink (the private null sink by default).
    explicit PulseMonitor(const QString &sinkName = QString::fromLatin1(kSinkName));
    ~PulseMonitor();

    static bool Available();
    // True when the run promised the server (./test sets TELVARO_REQUIRE_PULSE):
    // its absence is then a failure, not a reason to skip.
    static bool Required();
    static bool SinkLoaded();
    static bool UnloadSink();
    static bool LoadSink();
    static long ServerPid();
    // A further null sink with the given name and description (no blanks), and
    // its removal; the default sink stays as it is.
    static bool LoadNullSink(const QString &name, const QString &description);
    static bool UnloadNullSink(const QString &name);
    // The server's own account of the playback stream with this media name:
    // its buffer latency [us], or -1 where no such stream is listed.
    static long StreamBufferLatencyUs(const QString &mediaName);

    // Starts parec and waits until the monitor delivers sound (the sink only
    // runs while something plays into it). False if it did not start.
    bool Start();
    std::vector<int16_t> Stop();

private:
    QString _sinkName;
    QTemporaryDir _dir;
    long _parecPid = 0;
};

// Runs of the left channel: alternating silence and sound, where sound is
// any non-zero value and a silence shorter than mergeFrames inside sound
// (zero crossings, ramp ends) counts as sound.
struct SoundRun {
    bool sounding;
    int64_t startFrame;
    int64_t frames;
};
std::vector<SoundRun> SplitRuns(const std::vector<int16_t> &values, int mergeFrames);

// In a test or its SetUp: the private null sink is there, loaded, or the test
// ends. A run that promised the server (./test) fails without it; any other
// run without it skips.
#define TELVARO_PRIVATE_SINK_OR_SKIP()                                                                                 \
    do {                                                                                                               \
        if (!PulseMonitor::Available()) {                                                                              \
            if (PulseMonitor::Required())                                                                              \
                FAIL() << "the private PulseAudio server did not come up";                                             \
            GTEST_SKIP() << "no private PulseAudio server (TELVARO_PULSE is not set)";                                 \
        }                                                                                                              \
        ASSERT_TRUE(PulseMonitor::LoadSink());                                                                         \
    } while (false)
