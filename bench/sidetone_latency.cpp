// Sidetone dropouts and latency, quiet and with two busy loops.
//
// 1. Each sidetone opens the default device (the private null sink) at
//    44100 Hz: SDL with a 128-frame block (what the product used before,
//    and still uses where there is no PulseAudio), for reference, and the
//    product's PulseAudio stream (PulseSidetone: a server buffer that grows
//    after an underrun, a real-time stream thread where allowed).
// 2. 300 key-downs are made at random moments 20-80 ms apart, each held
//    30 ms, from this thread as a key input's thread would; the sidetone
//    measures each one. Once on a quiet machine and once while two threads
//    spin (the machine has two cores).
// 3. parec records the sink's monitor meanwhile. A tone broken by silence
//    (a run of zeros of at least 1 ms inside a held key) is a dropout: the
//    learner hears a click. Printed: dropouts, dropouts per second of tone,
//    the server's underrun count (PulseAudio stream only), the target length
//    it ended at, and the latency median, 95th percentile and maximum.
//
// Targets: 0 dropouts with two busy loops; latency median <= 10 ms, max
// <= 25 ms. Latency is measured to the listener for the PulseAudio stream
// (to the write, plus what is queued ahead of it and the sink's own
// latency); for SDL only to its callback, as before (SDL does not say what
// the server holds).
//
// Run inside the private server (it starts one itself when TELVARO_PULSE is
// not set):
//   bash -c 'source scripts/pulse-env.sh; pulse_start; build/release/bench_sidetone_latency; pulse_stop'

#include "PrivateAudioServer.h"
#include "engine/PulseSidetone.h"
#include "engine/SdlSidetone.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <type_traits>
#include <random>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace {
constexpr int kRateHz = 44100;
constexpr int kEdges = 300;

// parec on the null sink's monitor, into a file.
class Monitor {
public:
    bool Start()
    {
        std::snprintf(_path, sizeof _path, "/tmp/telvaro-sidetone-%d.raw", static_cast<int>(getpid()));
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, _path, O_WRONLY | O_CREAT | O_TRUNC, 0600);
        char a0[] = "parec", a1[] = "--device=telvaro_null.monitor", a2[] = "--raw", a3[] = "--format=s16le",
             a4[] = "--rate=44100", a5[] = "--channels=2", a6[] = "--latency-msec=10";
        char *argv[] = {a0, a1, a2, a3, a4, a5, a6, nullptr};
        const int rc = posix_spawnp(&_pid, "parec", &actions, nullptr, argv, environ);
        posix_spawn_file_actions_destroy(&actions);
        if (rc != 0)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        return true;
    }
    std::vector<int16_t> Stop()
    {
        kill(_pid, SIGTERM);
        int status = 0;
        waitpid(_pid, &status, 0);
        std::vector<int16_t> values;
        if (FILE *f = std::fopen(_path, "rb")) {
            int16_t buffer[4096];
            std::size_t n = 0;
            while ((n = std::fread(buffer, sizeof(int16_t), 4096, f)) > 0)
                values.insert(values.end(), buffer, buffer + n);
            std::fclose(f);
        }
        std::remove(_path);
        return values;
    }

private:
    char _path[64]{};
    pid_t _pid = 0;
};

struct Tones {
    int runs = 0;           // sounding runs (silences under 1 ms merged)
    double toneSeconds = 0; // their total length
};

Tones CountRuns(const std::vector<int16_t> &values)
{
    const int mergeFrames = kRateHz / 1000;  // 1 ms
    Tones t;
    bool sounding = false;
    int64_t silent = 0;
    int64_t runFrames = 0;
    for (std::size_t i = 0; i + 1 < values.size(); i += 2) {
        const bool on = values[i] != 0;
        if (on) {
            if (!sounding) {
                sounding = true;
                ++t.runs;
                runFrames = 0;
            } else {
                runFrames += silent;
            }
            silent = 0;
            ++runFrames;
        } else if (sounding && ++silent >= mergeFrames) {
            sounding = false;
            t.toneSeconds += static_cast<double>(runFrames) / kRateHz;
            silent = 0;
        }
    }
    if (sounding)
        t.toneSeconds += static_cast<double>(runFrames) / kRateHz;
    return t;
}

template <class Sidetone> void Run(const char *name, Sidetone &sidetone, int busyLoops)
{
    std::atomic<bool> spin{true};
    std::vector<std::thread> loops;
    for (int i = 0; i < busyLoops; ++i)
        loops.emplace_back([&spin] {
            volatile uint64_t n = 0;
            while (spin.load(std::memory_order_relaxed))
                n = n + 1;
        });
    Monitor monitor;
    const bool recording = monitor.Start();
    if (!sidetone.Open(QString(), kRateHz)) {
        std::printf("%s: no sound device\n", name);
    } else {
        sidetone.SetToneHz(700);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        std::mt19937 random(17);
        std::uniform_int_distribution<int> pause(20, 80);
        for (int i = 0; i < kEdges; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(pause(random)));
            sidetone.Key(true, std::chrono::steady_clock::now());
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
            sidetone.Key(false, std::chrono::steady_clock::now());
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    const std::vector<int16_t> heard = recording ? monitor.Stop() : std::vector<int16_t>();
    spin = false;
    for (auto &t : loops)
        t.join();
    std::vector<double> ms = sidetone.TakeLatenciesMs();
    const double startMs = sidetone.StartMs();
    QString extra;
    if constexpr (std::is_same_v<Sidetone, PulseSidetone>)
        extra = QStringLiteral("; server underruns %1, target length at the end %2 ms")
                    .arg(sidetone.Underruns())
                    .arg(sidetone.TargetMs(), 0, 'f', 1);
    sidetone.Close();
    if (ms.empty()) {
        std::printf("%s, %d busy loops: no key-down measured\n", name, busyLoops);
        return;
    }
    std::sort(ms.begin(), ms.end());
    auto at = [&](double q) { return ms[std::min(ms.size() - 1, static_cast<std::size_t>(q * (ms.size() - 1) + 0.5))]; };
    const Tones tones = CountRuns(heard);
    const int dropouts = std::max(0, tones.runs - kEdges);
    std::printf("%s, %d busy loops: start %.0f ms; %zu of %d key-downs measured; latency median %.2f ms, "
                "95th percentile %.2f ms, max %.2f ms; heard %d tones for %d key-downs: %d dropouts, %.1f per second "
                "of tone%s\n",
                name, busyLoops, startMs, ms.size(), kEdges, at(0.5), at(0.95), ms.back(), tones.runs, kEdges, dropouts,
                tones.toneSeconds > 0 ? dropouts / tones.toneSeconds : 0.0, extra.toStdString().c_str());
    std::fflush(stdout);
}
}  // namespace

int main()
{
    const char *pulse = std::getenv("TELVARO_PULSE");
    if (!pulse || std::string(pulse) != "1")
        return benchsupport::RunInsidePrivateServer(nullptr);
    for (int busy : {0, 2}) {
        SdlSidetone sdl(128);
        Run("SDL, 128-frame block (before)", sdl, busy);
        PulseSidetone stream;
        Run("PulseAudio stream (product)", stream, busy);
    }
    return 0;
}
