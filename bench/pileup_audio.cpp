// The pileup trainer's sound: what mixing costs, how soon the learner's
// keying sounds after a key, and whether the stream keeps going.
//
// 1. Mix cost: a pileup of 10 stations (Activity 10, a CQ whenever the band
//    falls quiet, so the callers keep calling) with every band condition on
//    (noise at 6 dB SNR, QSB 10 dB, QRM, QRN 20/min) rendered for 60 s of
//    sound in 5 ms blocks; the thread's CPU time over
//    the sound's length is the share of a core the mix takes. Also the
//    average number of stations sounding at once.
// 2. Key to first tone, heard: a pileup played on SDL through the private
//    PulseAudio null sink while a thread of its own presses a key (F4, my
//    call) at random moments. A key counts only when the band has been
//    quiet for half a second, so that the next sound at the sink's monitor
//    (MonitorListener) is the learner's own first tone; the time from the
//    key to that onset is the latency. Three rows in the same run: the mix
//    written in 5 ms pieces on the usual blocks (the reference, the way
//    lessons play; the key is handed over inside the card's wait, where the
//    window's event loop would dispatch it) and on the quick blocks, and the
//    mix made as the device asks for it, on a device opened afresh
//    (KestSoundCardTX::PlayRendered; the key is handed over under the run's
//    lock, as the pileup's window does): the pileup's own way, on a stream
//    of the device's own where the server allows one. Its underruns and
//    final target length are printed.
// 3. Live run: the pileup of 1 played the pileup's way for 10 minutes (the
//    first argument sets another length in seconds), Break-in off so that
//    the band's noise never stops. Printed: the CPU time of the threads that
//    play it and of the process over the run as a share of one core (the
//    monitor's listener left out),
//    the dropouts heard at the monitor (runs of 1 ms or more of exact zeros
//    inside the sound) and the wall time against the sound's length.
//
// Targets: mix and live CPU <= 5 % of a core, no dropouts, key to first
// tone median <= 50 ms.
//
//   bash -c 'source scripts/pulse-env.sh; pulse_start; build/release/bench_pileup_audio [seconds]; pulse_stop'

#include "Median.h"
#include "MonitorListener.h"
#include "PrivateAudioServer.h"
#include "engine/IMessageBox.h"
#include "engine/KestSoundCardTX.h"
#include "engine/PulseStream.h"
#include "engine/SdlAudioDevice.h"
#include "engine/WavRecorder.h"
#include "material/pileup/PileupRun.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <mutex>
#include <pthread.h>
#include <random>
#include <string>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {
constexpr int kRate = 44100;
constexpr int kBlockFrames = kRate / 200;  // 5 ms, as the window renders
constexpr int kSeconds = 60;
constexpr int kLiveSeconds = 600;
constexpr int kPresses = 25;
using benchsupport::MonitorListener;

double ThreadCpuS()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec + ts.tv_nsec * 1e-9;
}

// CPU seconds of this process's threads whose names start with `prefix`.
double ThreadsCpuS(const std::string &prefix)
{
    double s = 0;
    const long ticks = sysconf(_SC_CLK_TCK);
    for (const QString &task : QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(QStringLiteral("/proc/self/task/%1/comm").arg(task));
        QFile stat(QStringLiteral("/proc/self/task/%1/stat").arg(task));
        if (!comm.open(QIODevice::ReadOnly) || !stat.open(QIODevice::ReadOnly))
            continue;
        if (!comm.readAll().trimmed().startsWith(QByteArray::fromStdString(prefix)))
            continue;
        const QByteArray line = stat.readAll();
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 12)
            s += static_cast<double>(fields[11].toLongLong() + fields[12].toLongLong()) / ticks;
    }
    return s;
}

double ProcessCpuS()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_utime.tv_sec + u.ru_utime.tv_usec * 1e-6 + u.ru_stime.tv_sec + u.ru_stime.tv_usec * 1e-6;
}

PileupRunSettings Settings()
{
    PileupRunSettings s;
    s.rateHz = kRate;
    s.toneHz = 700;
    s.speedWpm = 28;
    s.minutes = 2;
    s.conditions.noise = true;
    s.conditions.snrDb = 6;
    s.conditions.qsbDepthDb = 10;
    s.conditions.qsbPeriodS = 8;
    s.conditions.qrm = true;
    s.conditions.qrnPerMinute = 20;
    s.conditions.seed = 11;
    return s;
}

PileupContest::Config Contest()
{
    PileupContest::Config c;
    c.activity = 10;
    c.seed = 5;
    return c;
}

// Keeps the pileup full: a CQ whenever the band is quiet.
void KeepCalling(PileupRun &run)
{
    if (!run.BandBusy() && run.QuietFrames() > kRate / 5)
        run.Send({.cq = true});
}

void MixCost()
{
    PileupRun run(Settings(), Contest());
    std::vector<int16_t> block(2 * kBlockFrames);
    double cpu = 0;
    int64_t stationBlocks = 0, blocks = 0;
    for (int64_t f = 0; f < static_cast<int64_t>(kSeconds) * kRate; f += kBlockFrames) {
        KeepCalling(run);
        const double t0 = ThreadCpuS();
        run.Render(block.data(), kBlockFrames);
        cpu += ThreadCpuS() - t0;
        ++blocks;
        stationBlocks += run.Contest().CallersOnAir();
    }
    std::printf("Mix cost, 10 stations, noise + QSB + QRM + QRN, %d s of sound: %.3f s CPU = %.2f %% of a core "
                "(target <= 5 %%); stations on the air on average %.1f\n",
                kSeconds, cpu, 100.0 * cpu / kSeconds, static_cast<double>(stationBlocks) / blocks);
}

class NoMessages : public IMessageBox {
public:
    int Show(const QString &text, const QString &, Icon, Buttons) override
    {
        std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
        return Ok;
    }
};

// The window's event loop as the card waits in it: the device's wake-up or a
// key, which is dispatched on this (the playing) thread as the window would.
class KeyLoop {
public:
    std::function<void()> onKey;

    bool Wait(IAudioDevice::TimePoint deadline)
    {
        std::unique_lock<std::mutex> lock(_mutex);
        _changed.wait_until(lock, deadline, [this] { return _woken || _keyDue; });
        _woken = false;
        if (_keyDue) {
            _keyDue = false;
            lock.unlock();
            if (onKey)
                onKey();
        }
        return true;
    }
    void WakeUp() { Set(_woken); }
    void Press() { Set(_keyDue); }

private:
    void Set(bool &flag)
    {
        std::lock_guard<std::mutex> lock(_mutex);
        flag = true;
        _changed.notify_all();
    }
    std::mutex _mutex;
    std::condition_variable _changed;
    bool _woken = false, _keyDue = false;
};

// Key to first tone as heard at the monitor; the latencies in ms. Written:
// the mix played in 5 ms pieces, the key handed to the run inside the
// card's wait, as a lesson's window would dispatch it. Pulled: the mix
// rendered on the device's thread (PlayRendered), the key handed over under
// the run's lock by the pressing thread, as the pileup's window does.
std::vector<double> KeyToTone(KestSoundCardTX &card, bool pulled)
{
    PileupRunSettings settings = Settings();
    settings.conditions = BandConditionsSettings{};  // a clean band: the first onset after a key is the learner's
    PileupContest::Config contest = Contest();
    contest.activity = 3;
    PileupRun run(settings, contest);
    MonitorListener listener(kRate);
    if (!listener.Open())
        return {};
    std::thread listening([&] { listener.Run(); });

    std::mutex runMutex;
    std::vector<int64_t> keysNs;
    const auto key = [&] {
        if (run.BandBusy() || run.QuietFrames() < kRate / 2 || keysNs.size() >= kPresses)
            return;
        keysNs.push_back(MonitorListener::NowNs());
        run.Send({.myCall = true});
    };
    KeyLoop loop;
    loop.onKey = key;
    std::atomic<bool> done{false};
    std::thread presser([&] {
        std::mt19937 rng(7);
        std::uniform_int_distribution<int> pauseMs(600, 1400);
        while (!done.load()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs(rng)));
            if (!pulled) {
                loop.Press();
                continue;
            }
            const std::lock_guard<std::mutex> lock(runMutex);
            key();
        }
    });
    WavRecorder recorder;
    if (pulled) {
        // On until the last key's tone has had a second to reach the monitor.
        int64_t endFrame = -1;
        card.PlayRendered(
            [&](int16_t *values, std::size_t frames) -> std::size_t {
                const std::lock_guard<std::mutex> lock(runMutex);
                if (keysNs.size() >= kPresses && endFrame < 0)
                    endFrame = run.NowFrames() + kRate;
                if (run.Finished() || (endFrame >= 0 && run.NowFrames() >= endFrame))
                    return 0;
                run.Render(values, frames);
                return frames;
            },
            kBlockFrames, recorder);
    } else {
        card.SetWaitMessages([&](IAudioDevice::TimePoint deadline) { return loop.Wait(deadline); },
                             [&] { loop.WakeUp(); });
        std::vector<int16_t> block(2 * kBlockFrames);
        while (keysNs.size() < kPresses && !run.Finished()) {
            run.Render(block.data(), kBlockFrames);
            card.PlayMixed(block.data(), block.size(), recorder);
        }
        for (int i = 0; i < 200; ++i) {
            run.Render(block.data(), kBlockFrames);
            card.PlayMixed(block.data(), block.size(), recorder);
        }
        card.SetWaitMessages({}, {});
    }
    done = true;
    presser.join();
    listener.Stop();
    listening.join();

    const std::vector<int64_t> onsets = listener.Onsets();
    std::vector<double> latenciesMs;
    for (int64_t key : keysNs) {
        const auto next = std::upper_bound(onsets.begin(), onsets.end(), key);
        if (next != onsets.end())
            latenciesMs.push_back(static_cast<double>(*next - key) / 1e6);
    }
    return latenciesMs;
}

void PrintLatency(const char *name, SdlAudioDevice &sdl, std::vector<double> ms)
{
    std::sort(ms.begin(), ms.end());
    if (ms.empty()) {
        std::printf("Key to first tone, %s: nothing heard\n", name);
        return;
    }
    std::printf("Key to first tone, %s (device block %.1f ms), %zu keys: median %.1f ms, min %.1f, max %.1f\n", name,
                1000.0 * sdl.BufferFrames() / kRate, ms.size(), benchsupport::Median(ms), ms.front(), ms.back());
}

int LiveRun(int seconds)
{
    NoMessages messages;
    auto device = std::make_unique<SdlAudioDevice>();
    SdlAudioDevice *sdl = device.get();
    KestSoundCardTX card(std::move(device), &messages);
    if (!card.OpenDevice(kRate, QString::fromLatin1(benchsupport::kSinkDescription))) {
        std::fprintf(stderr, "no sound device\n");
        return 1;
    }
    // This thread feeds the device, as the pileup's player thread does.
    std::printf("Feeding thread raised ahead of ordinary work: %s\n", card.RaiseFeederPriority() ? "yes" : "no");
    PrintLatency("usual blocks, written (reference: as lessons play)", *sdl, KeyToTone(card, false));
    card.SetQuickResponse(true);
    PrintLatency("quick blocks, written", *sdl, KeyToTone(card, false));
    // Opened afresh, as the pileup opens it: nothing queued, so the mix is
    // made for a stream of the device's own where the server allows one.
    card.SetQuickResponse(false);
    card.SetQuickResponse(true);
    PrintLatency("quick blocks, rendered as the device asks (the pileup's)", *sdl, KeyToTone(card, true));
    std::printf("  ... on a stream of the device's own: underruns %d, target length at the end %.1f ms\n",
                sdl->OwnStreamUnderruns(), sdl->OwnStreamTargetMs());
    std::printf("(target: the pileup's median <= 50 ms)\n");

    // The same device, opened afresh for the live run, played as the pileup plays.
    if (!card.SetQuickResponse(false) || !card.SetQuickResponse(true)) {
        std::fprintf(stderr, "the device did not open again\n");
        return 1;
    }
    MonitorListener listener(kRate);
    if (!listener.Open())
        return 1;
    std::thread listening([&] { listener.Run(); });
    WavRecorder recorder;
    PileupRunSettings settings = Settings();
    settings.minutes = std::max(1, (seconds + 59) / 60);
    // The band never falls silent: with break-in off the noise goes on
    // under the learner's own keying, so every run of zeros is a dropout.
    settings.breakIn = false;
    PileupRun run(settings, Contest());
    const double cpu0 = ProcessCpuS();
    const double playing0 = ThreadCpuS() + ThreadsCpuS("SDLAudio");
    // The device's own stream's thread ends with the run: its time is taken
    // on it, at the end.
    double ownStreamCpu = 0;
    const auto wall0 = std::chrono::steady_clock::now();
    const int64_t wall0Ns = MonitorListener::NowNs();
    card.PlayRendered(
        [&](int16_t *values, std::size_t frames) -> std::size_t {
            if (run.NowFrames() >= static_cast<int64_t>(seconds) * kRate) {
                char name[16] = {};
                pthread_getname_np(pthread_self(), name, sizeof name);
                if (ownStreamCpu == 0 && std::string(name) == PulseStream::kThreadName)
                    ownStreamCpu = ThreadCpuS();
                return 0;
            }
            KeepCalling(run);
            run.Render(values, frames);
            return frames;
        },
        kBlockFrames, recorder);
    sdl->Drain();
    const double wallS = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
    const double cpu = ProcessCpuS() - cpu0;
    const double playing = ThreadCpuS() + ThreadsCpuS("SDLAudio") + ownStreamCpu - playing0;
    listener.Stop();
    listening.join();
    const double listenerCpu = listener.CpuS();
    std::printf("Live run, the threads that play it (SDL's audio thread, the device's own stream's and this one): "
                "CPU %.2f %% of a core (target <= 5 %%)\n",
                100.0 * playing / wallS);
    std::printf("Live run, the device's own stream: %s, server underruns %d, target length at the end %.1f ms\n",
                sdl->OwnStreamTargetMs() > 0 ? "used" : "not used", sdl->OwnStreamUnderruns(),
                sdl->OwnStreamTargetMs());
    std::printf("Live run through the null sink, quick blocks, rendered on the device's thread, %d s: "
                "CPU %.2f %% of a core (the monitor's listener, %.2f %%, left out), "
                "dropouts heard %d (target 0), wall %.2f s for %d s of sound\n",
                seconds, 100.0 * (cpu - listenerCpu) / wallS, 100.0 * listenerCpu / wallS, listener.Dropouts(), wallS,
                seconds);
    for (const MonitorListener::Dropout &d : listener.DropoutsAt())
        std::printf("  a dropout of %.1f ms, %.2f s into the run\n", d.ms,
                    static_cast<double>(d.endNs - wall0Ns) / 1e9);
    return 0;
}
}  // namespace

int main(int argc, char **argv)
{
    // The length travels to the run inside the private server in the environment.
    if (argc > 1 && std::string(argv[1]) != "--live")
        setenv("TELVARO_BENCH_SECONDS", argv[1], 1);
    const char *secondsText = std::getenv("TELVARO_BENCH_SECONDS");
    const int seconds = secondsText ? std::max(1, std::atoi(secondsText)) : kLiveSeconds;
    if (argc > 1 && std::string(argv[1]) == "--live")
        return LiveRun(seconds);
    MixCost();
    if (!std::getenv("TELVARO_PULSE"))
        return benchsupport::RunInsidePrivateServer("--live");
    return LiveRun(seconds);
}
