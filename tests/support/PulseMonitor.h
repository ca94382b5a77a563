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

#include <QString>
#include <QTemporaryDir>
#include <cstdint>
#include <memory>
#include <vector>

class QProcess;

class PulseMonitor {
public:
    static constexpr int kRateHz = 44100;
    static constexpr const char *kSinkName = "telvaro_null";
    static constexpr const char *kSinkDescription = "Telvaro_Null_Sink";

    PulseMonitor();
    ~PulseMonitor();

    static bool Available();
    static bool SinkLoaded();
    static bool UnloadSink();
    static bool LoadSink();
    static long ServerPid();

    // Starts parec and waits until the monitor delivers sound (the sink only
    // runs while something plays into it). False if it did not start.
    bool Start();
    std::vector<int16_t> Stop();

private:
    QTemporaryDir _dir;
    std::unique_ptr<QProcess> _parec;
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
