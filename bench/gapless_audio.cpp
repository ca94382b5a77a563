// Gapless playback through a real audio server: 40 x PARIS at 20, 40 and 90
// WPM (effective speed equal) sent by the engine through the SDL sound card
// into PulseAudio's null sink, while its monitor is recorded with parec.
//
// 1. The same words are first synthesised into a capturing device, which
//    gives the exact pieces (one per character or pause) the engine plays.
// 2. The live run plays them through the null sink; the recording is then
//    walked piece by piece: where each character's first sound was expected
//    (right behind the previous piece) and where it was found gives the
//    silence added at that boundary; a character whose sound differs from
//    its piece anywhere counts as one dropout.
// 3. Wall time: from the first piece's completion to the last one's, against
//    the sound the device took in between (the pieces between, corrected by
//    what was still queued at both points).
// 4. CPU: the process's user + system time during the run (without the
//    stall watcher's below), per minute of sending and as a share of one core.
//
// 5. Stalls of the machine: a watcher thread (SCHED_FIFO where the process
//    may) sleeps 1 ms at a time and notes every wake-up more than 20 ms late.
//    A stall that holds back even that thread holds back the audio server
//    and SDL's audio thread as well; the server's null sink then catches up
//    on its clock with silence where the stream's data came too late. Every
//    dropout and every boundary off by more than 2 ms is placed in time on
//    the recording; those within half a second of such a stall are counted
//    as "in stalls", the rest as the program's own.
//
// Targets: added silence median <= 0.5 ms and max <= 2 ms, no dropouts, wall
// time within 0.2 %, CPU below 2 % of one core.
//
// Needs the private PulseAudio server of scripts/pulse-env.sh. Without
// TELVARO_PULSE set, the program starts one itself (finding the script above
// its own folder) and runs again inside it; or run it by hand:
//   bash -c 'source scripts/pulse-env.sh; pulse_start; build/release/bench_gapless_audio; pulse_stop'
// TELVARO_BENCH_DEVICE=pulse plays through the PulseAudio stream of our own
// (PulseAudioDevice) instead of SDL's device.

#include "bench/PrivateAudioServer.h"
#include "engine/CWTransmitter.h"
#include "engine/PulseAudioDevice.h"
#include "engine/SdlAudioDevice.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <atomic>
#include <mutex>
#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

namespace {
using Clock = std::chrono::steady_clock;
constexpr int kRateHz = 44100;
constexpr int kToneHz = 700;
constexpr int kWords = 40;
constexpr const char *kSink = "telvaro_null";
using benchsupport::FindSink;
using benchsupport::kSinkDescription;

// Keeps every buffer the engine writes; reports it played at once.
class CaptureDevice : public IAudioDevice {
public:
    explicit CaptureDevice(std::vector<std::vector<int16_t>> *pieces) : _pieces(pieces) {}
    int DeviceCount() override { return 1; }
    QString DeviceName(int) override { return QStringLiteral("Capture"); }
    int Open(int, int) override { return Ok; }
    bool Write(const int16_t *values, std::size_t count) override
    {
        _pieces->emplace_back(values, values + count);
        return true;
    }
    bool IsDone() override { return true; }
    bool Reset() override { return true; }
    bool Close() override { return true; }

private:
    std::vector<std::vector<int16_t>> *_pieces;
};

void SendWords(CWTransmitter &engine, int wpm)
{
    for (int w = 0; w < kWords; ++w) {
        for (const char *c = "PARIS"; *c; ++c)
            engine.SendCharacter(*c);
        engine.SendPause(7 * (1200 / wpm));
    }
}

double CpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

double Ms(double frames)
{
    return frames * 1000.0 / kRateHz;
}

// Notes every moment the machine did not wake a sleeping thread on time.
class StallWatch {
public:
    struct Stall {
        Clock::time_point end;
        double lateMs;
    };
    static constexpr double kStallMs = 20.0;

    void Start()
    {
        _bRun = true;
        _thread = std::thread([this] { Watch(); });
    }
    std::vector<Stall> Stop()
    {
        _bRun = false;
        if (_thread.joinable())
            _thread.join();
        std::lock_guard<std::mutex> lock(_mutex);
        return _stalls;
    }
    bool Realtime() const { return _bRealtime; }
    // The watcher's own CPU time, kept out of the program's figure.
    double CpuSeconds()
    {
        clockid_t id{};
        timespec used{};
        if (pthread_getcpuclockid(_thread.native_handle(), &id) != 0 || clock_gettime(id, &used) != 0)
            return 0;
        return used.tv_sec + used.tv_nsec / 1e9;
    }

private:
    void Watch()
    {
        sched_param param{};
        param.sched_priority = 10;
        _bRealtime = pthread_setschedparam(pthread_self(), SCHED_FIFO, &param) == 0;
        timespec due{};
        clock_gettime(CLOCK_MONOTONIC, &due);
        while (_bRun) {
            due.tv_nsec += 1000000;
            if (due.tv_nsec >= 1000000000) {
                due.tv_nsec -= 1000000000;
                ++due.tv_sec;
            }
            clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &due, nullptr);
            timespec now{};
            clock_gettime(CLOCK_MONOTONIC, &now);
            const double lateMs = (now.tv_sec - due.tv_sec) * 1e3 + (now.tv_nsec - due.tv_nsec) / 1e6;
            if (lateMs > kStallMs) {
                std::lock_guard<std::mutex> lock(_mutex);
                _stalls.push_back({Clock::now(), lateMs});
            }
            if (lateMs > 1.0)
                due = now;  // one note per stall, not one per missed millisecond
        }
    }

    std::atomic<bool> _bRun{false};
    std::atomic<bool> _bRealtime{false};
    std::thread _thread;
    std::mutex _mutex;
    std::vector<Stall> _stalls;
};

class MonitorRecording {
public:
    bool Start()
    {
        if (!_dir.isValid())
            return false;
        _path = _dir.filePath(QStringLiteral("monitor.raw"));
        _parec.setStandardOutputFile(_path);
        _parec.start(QStringLiteral("parec"),
                     {QStringLiteral("--device=%1.monitor").arg(QLatin1String(kSink)), QStringLiteral("--raw"),
                      QStringLiteral("--format=s16le"), QStringLiteral("--rate=%1").arg(kRateHz),
                      QStringLiteral("--channels=2"), QStringLiteral("--latency-msec=10")});
        if (!_parec.waitForStarted(5000))
            return false;
        const auto until = Clock::now() + std::chrono::seconds(5);
        while (Clock::now() < until) {
            if (QFileInfo(_path).size() >= kRateHz / 10 * 4)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }
    // The left channel.
    std::vector<int16_t> Stop()
    {
        const Clock::time_point stopAt = Clock::now();
        _parec.terminate();
        _parec.waitForFinished(5000);
        QFile file(_path);
        std::vector<int16_t> left;
        if (!file.open(QIODevice::ReadOnly))
            return left;
        const QByteArray bytes = file.readAll();
        const auto *values = reinterpret_cast<const int16_t *>(bytes.constData());
        const std::size_t frames = static_cast<std::size_t>(bytes.size()) / 4;
        // The recording's first frame in wall time, counted back from its
        // last: the sink plays in real time, but an idle sink renders up to two
        // seconds ahead, which the monitor delivers at once at the start.
        _origin = stopAt - std::chrono::duration_cast<Clock::duration>(
                               std::chrono::duration<double>(static_cast<double>(frames) / kRateHz));
        left.resize(frames);
        for (std::size_t i = 0; i < frames; ++i)
            left[i] = values[2 * i];
        return left;
    }

    // The wall time of a frame of the recording.
    Clock::time_point At(std::size_t frame) const
    {
        return _origin + std::chrono::duration_cast<Clock::duration>(
                             std::chrono::duration<double>(static_cast<double>(frame) / kRateHz));
    }

private:
    QTemporaryDir _dir;
    QString _path;
    QProcess _parec;
    Clock::time_point _origin;
};

struct Analysis {
    std::vector<double> addedMs;           // per character boundary
    int dropouts = 0;                      // characters whose sound departs from the piece
    bool lost = false;                     // a piece was not found at all
    std::vector<std::size_t> faultFrames;  // recording frames of dropouts and boundaries off by > 2 ms
};

// Walks the recording piece by piece (left channel of each piece).
Analysis Analyse(const std::vector<int16_t> &rec, const std::vector<std::vector<int16_t>> &pieces,
                 std::size_t dotFrames)
{
    Analysis a;
    std::size_t pos = 0;
    while (pos < rec.size() && rec[pos] == 0)
        ++pos;
    bool first = true;
    std::size_t expectedAt = pos;  // where the next piece should begin
    std::size_t soundEnd = pos;    // where the last character's sound ended in the recording
    for (const auto &piece : pieces) {
        const std::size_t frames = piece.size() / 2;
        std::size_t lead = 0;
        while (lead < frames && piece[2 * lead] == 0)
            ++lead;
        if (lead == frames) {  // a pause: silence only, measured with the next character
            expectedAt += frames;
            continue;
        }
        std::size_t found = first ? pos : expectedAt + lead;
        if (!first) {
            // Search from a little before the expected place (lost samples
            // show as a negative addition).
            std::size_t from = expectedAt + lead > 2000 ? expectedAt + lead - 2000 : 0;
            from = std::max(from, soundEnd);  // not inside the last character's delayed tail
            while (from < rec.size() && rec[from] == 0)
                ++from;
            found = from;
        }
        if (found >= rec.size()) {
            a.lost = true;
            break;
        }
        if (!first) {
            const double added = Ms(static_cast<double>(found) - static_cast<double>(expectedAt + lead));
            a.addedMs.push_back(added);
            if (std::abs(added) > 2.0)
                a.faultFrames.push_back(found);
        }
        first = false;
        const std::size_t start = found - lead;
        std::size_t lastSound = frames;
        while (lastSound > 0 && piece[2 * (lastSound - 1)] == 0)
            --lastSound;
        std::size_t departedAt = 0;
        for (std::size_t i = lead; i < lastSound; ++i) {
            if (start + i >= rec.size() || rec[start + i] != piece[2 * i]) {
                ++a.dropouts;  // one per character whose sound departs
                a.faultFrames.push_back(start + i);
                departedAt = start + i;
                break;
            }
        }
        soundEnd = std::min(rec.size(), start + lastSound);
        if (departedAt > 0) {
            // Silence inserted inside the character pushed the rest of it
            // later: past that silence, its sound ends where the recording
            // stays silent for longer than two dots (element gaps are one).
            std::size_t at = departedAt;
            while (at < rec.size() && rec[at] == 0)
                ++at;
            std::size_t quiet = 0;
            while (at < rec.size() && quiet < 2 * dotFrames) {
                quiet = rec[at] == 0 ? quiet + 1 : 0;
                ++at;
            }
            soundEnd = std::max(soundEnd, at - quiet);
        }
        expectedAt = start + frames;
    }
    return a;
}

}  // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const char *pulse = std::getenv("TELVARO_PULSE");
    if (!pulse || std::strcmp(pulse, "1") != 0)
        return benchsupport::RunInsidePrivateServer(nullptr);

    std::printf("gapless_audio: 40 x PARIS through PulseAudio's null sink at %d Hz, tone %d Hz\n", kRateHz, kToneHz);
    std::printf("%5s %9s %11s %11s %11s %9s %11s %11s %9s %12s %8s %10s %9s\n", "WPM", "sent s", "added med",
                "added max", "added min", "dropouts", "wall dev", "wall diff", "dry runs", "CPU %core", "stalls",
                "stall max", "faults");
    int ownFaults = 0;
    bool realtimeWatch = false;
    bool allMet = true;
    int blockFrames = 0;
    int leadFrames = 0;
    bool usePulse = false;
    for (int wpm : {20, 40, 90}) {
        std::vector<std::vector<int16_t>> pieces;
        {
            CWTransmitter reference(std::make_unique<CaptureDevice>(&pieces), nullptr, nullptr);
            reference.SetParameters(wpm, wpm, kToneHz);
            reference.IniSoundCard(kRateHz, QStringLiteral("Capture"));
            SendWords(reference, wpm);
        }

        // SDL's device, or the PulseAudio stream's (TELVARO_BENCH_DEVICE=pulse).
        int dryRuns = 0;
        double runSeconds = 0, cpu = 0;
        int64_t pendingAtFirst = 0, pendingAtLast = 0;
        Clock::time_point firstDone, lastDone;
        std::vector<StallWatch::Stall> stalls;
        std::vector<int16_t> recorded;
        MonitorRecording monitor;
        const auto play = [&](auto owned) -> bool {
            auto &device = *owned;
            const int index = FindSink(device);
            if (index < 0) {
                std::fprintf(stderr, "the null sink is not among the device's list\n");
                return false;
            }
            CWTransmitter engine(std::move(owned), nullptr, nullptr);
            engine.SetParameters(wpm, wpm, kToneHz);
            engine.IniSoundCard(kRateHz, device.DeviceName(index));
            if (!engine.IsSoundCardReady()) {
                std::fprintf(stderr, "the null sink did not open\n");
                return false;
            }

            if (!monitor.Start()) {
                std::fprintf(stderr, "parec did not start recording the monitor\n");
                return false;
            }
            // Each piece through the engine; the first one's completion starts the clock.
            int sent = 0;
            engine.SoundCard().SetPumpMessages([&] {
                if (sent++ == 0) {
                    firstDone = Clock::now();
                    pendingAtFirst = device.PendingFrames();
                }
            });
            StallWatch watch;
            watch.Start();
            const double cpu0 = CpuSeconds() - watch.CpuSeconds();
            const Clock::time_point start = Clock::now();
            SendWords(engine, wpm);
            lastDone = Clock::now();
            pendingAtLast = device.PendingFrames();
            cpu = CpuSeconds() - watch.CpuSeconds() - cpu0;
            runSeconds = std::chrono::duration<double>(lastDone - start).count();
            device.Drain();
            stalls = watch.Stop();
            realtimeWatch = watch.Realtime();
            recorded = monitor.Stop();
            dryRuns = device.DryRuns();
            blockFrames = device.BufferFrames();
            leadFrames = device.LeadFrames();

            return true;
        };
        const char *choice = std::getenv("TELVARO_BENCH_DEVICE");
        usePulse = choice && std::strcmp(choice, "pulse") == 0;
        if (!(usePulse ? play(std::make_unique<PulseAudioDevice>()) : play(std::make_unique<SdlAudioDevice>())))
            return 1;

        int64_t allFrames = 0;
        for (const auto &p : pieces)
            allFrames += static_cast<int64_t>(p.size() / 2);
        const int64_t between = allFrames - static_cast<int64_t>(pieces.front().size() / 2);
        const double takenSeconds = static_cast<double>(between + pendingAtFirst - pendingAtLast) / kRateHz;
        const double wall = std::chrono::duration<double>(lastDone - firstDone).count();
        const double wallPct = (wall - takenSeconds) / takenSeconds * 100.0;

        Analysis a = Analyse(recorded, pieces, static_cast<std::size_t>(kRateHz) * (1200 / wpm) / 1000);
        std::vector<double> sorted = a.addedMs;
        std::sort(sorted.begin(), sorted.end());
        const double median = sorted.empty() ? 0 : sorted[sorted.size() / 2];
        const double maxAdded = sorted.empty() ? 0 : sorted.back();
        const double minAdded = sorted.empty() ? 0 : sorted.front();
        const double sentSeconds = static_cast<double>(allFrames) / kRateHz;
        const double cpuPct = cpu / runSeconds * 100.0;
        double stallMaxMs = 0;
        for (const auto &stall : stalls)
            stallMaxMs = std::max(stallMaxMs, stall.lateMs);
        // A fault within half a second of a stall's end counts as the stall's.
        int faultsInStalls = 0;
        for (std::size_t frame : a.faultFrames) {
            const Clock::time_point at = monitor.At(frame);
            for (const auto &stall : stalls) {
                if (std::abs(std::chrono::duration<double>(at - stall.end).count()) < 0.5) {
                    ++faultsInStalls;
                    break;
                }
            }
        }
        const int faults = static_cast<int>(a.faultFrames.size());
        ownFaults += faults - faultsInStalls;
        std::printf(
            "%5d %9.2f %8.3f ms %8.3f ms %8.3f ms %9d %10.4f%% %8.1f ms %9d %11.3f%% %8zu %7.1f ms %3d (%d in stalls)"
            "  (%.2f s CPU per minute)\n",
            wpm, sentSeconds, median, maxAdded, minAdded, a.dropouts + (a.lost ? 1 : 0), wallPct,
            (wall - takenSeconds) * 1000.0, dryRuns - 1, cpuPct, stalls.size(), stallMaxMs, faults, faultsInStalls,
            cpu / runSeconds * 60.0);
        allMet = allMet && !a.lost && median <= 0.5 && maxAdded <= 2.0 && minAdded >= -2.0 && a.dropouts == 0 &&
                 std::abs(wallPct) <= 0.2 && cpuPct < 2.0;
    }
    std::printf("boundaries: %d characters per speed; device block %d frames, lead %d frames;\n"
                "wall dev: wall time between the first and last piece's completion against the sound taken\n"
                "in between; dry runs: times the device ran out of queued sound inside the run;\n"
                "stalls: wake-ups of a %s watcher thread more than %.0f ms late; faults: dropouts and\n"
                "boundaries off by more than 2 ms, and how many of them lie within 0.5 s of a stall\n",
                kWords * 5 - 1, blockFrames, leadFrames, realtimeWatch ? "SCHED_FIFO" : "normal-priority",
                StallWatch::kStallMs);
    std::printf("device: %s\n", usePulse ? "PulseAudio stream of our own" : "SDL");
    std::printf("faults outside machine stalls: %d\n", ownFaults);
    std::printf("targets (median <= 0.5 ms, max <= 2 ms, no dropouts, wall within 0.2 %%, CPU < 2 %%): %s\n",
                allMet ? "met" : "NOT met");
    return 0;
}
