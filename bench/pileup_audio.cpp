// The pileup trainer's sound: what mixing costs, how soon the learner's
// keying sounds after a key, and whether the stream keeps going.
//
// 1. Mix cost: a pileup of 10 stations (Activity 10, a CQ whenever the band
//    falls quiet, so the callers keep calling) with every band condition on
//    (noise at 6 dB SNR, QSB 10 dB, QRM, QRN 20/min) rendered for 60 s of
//    sound in 10 ms blocks as the window does; the thread's CPU time over
//    the sound's length is the share of a core the mix takes. Also the
//    average number of stations sounding at once.
// 2. Live run (shortened to 60 s, the same pileup): the mix played through
//    the SDL sound card into the private PulseAudio null sink by the same
//    path as the window (KestSoundCardTX::PlayMixed, 10 ms blocks). Printed:
//    the process's CPU time (user + system) over the run as a share of one
//    core, the device's dry runs (1 is the end of the run; more are
//    dropouts), and the wall time against the sound's length.
// 3. Key to first tone: every 3 s of the live run a key (F4, my call) is
//    pressed from a timer of its own; its latency runs from the press to the
//    write of the block holding the first rising frame, plus the sound
//    queued ahead of that frame at that moment and one block of the device
//    (what SDL has handed to the server): the time until the listener hears
//    it. Median and maximum are printed.
//
// Targets: mix and live CPU <= 5 % of a core, no dropouts, key to first
// tone median <= 50 ms.
//
//   bash -c 'source scripts/pulse-env.sh; pulse_start; build/release/bench_pileup_audio; pulse_stop'

#include "PrivateAudioServer.h"
#include "engine/IMessageBox.h"
#include "engine/KestSoundCardTX.h"
#include "engine/SdlAudioDevice.h"
#include "engine/WavRecorder.h"
#include "material/pileup/PileupRun.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <ctime>
#include <sys/resource.h>
#include <vector>

namespace {
constexpr int kRate = 44100;
constexpr int kBlockFrames = kRate / 100;
constexpr int kSeconds = 60;

double ThreadCpuS()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec + ts.tv_nsec * 1e-9;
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

int LiveRun()
{
    NoMessages messages;
    auto device = std::make_unique<SdlAudioDevice>();
    SdlAudioDevice *sdl = device.get();
    KestSoundCardTX card(std::move(device), &messages);
    if (!card.OpenDevice(kRate, QString())) {
        std::fprintf(stderr, "no sound device\n");
        return 1;
    }
    WavRecorder recorder;
    PileupRunSettings settings = Settings();
    PileupRun run(settings, Contest());
    std::vector<int16_t> block(2 * kBlockFrames);
    using Clock = std::chrono::steady_clock;
    std::vector<double> latenciesMs;
    const double cpu0 = ProcessCpuS();
    const auto wall0 = Clock::now();
    auto nextPress = wall0 + std::chrono::seconds(2);
    bool pressed = false;
    Clock::time_point pressAt;
    int64_t pressFrame = 0;
    const double blockMs = 1000.0 * sdl->BufferFrames() / kRate;
    while (run.NowFrames() < static_cast<int64_t>(kSeconds) * kRate) {
        // The key comes while the previous block is being waited for, as a
        // key press in the window's event loop would.
        if (!pressed && Clock::now() >= nextPress) {
            pressAt = Clock::now();
            pressFrame = run.NowFrames();
            run.Send({.myCall = true});
            pressed = true;
        } else if (!pressed) {
            KeepCalling(run);
        }
        run.Render(block.data(), kBlockFrames);
        if (pressed && run.NowFrames() > pressFrame) {
            const double aheadMs = 1000.0 * static_cast<double>(sdl->PendingFrames()) / kRate;
            const double toWriteMs = std::chrono::duration<double, std::milli>(Clock::now() - pressAt).count();
            latenciesMs.push_back(toWriteMs + aheadMs + blockMs);
            pressed = false;
            nextPress = Clock::now() + std::chrono::seconds(3);
        }
        card.PlayMixed(block.data(), block.size(), recorder);
    }
    sdl->Drain();
    const double wallS = std::chrono::duration<double>(Clock::now() - wall0).count();
    const double cpu = ProcessCpuS() - cpu0;
    std::sort(latenciesMs.begin(), latenciesMs.end());
    std::printf("Live run through the null sink, %d s (shortened from 10 min): CPU %.2f %% of a core (target <= 5 %%), "
                "dry runs %d (1 = the end; target 1), wall %.2f s for %d s of sound\n",
                kSeconds, 100.0 * cpu / wallS, sdl->DryRuns(), wallS, kSeconds);
    if (!latenciesMs.empty())
        std::printf("Key to first tone (%zu presses, device block %.0f ms): median %.1f ms, max %.1f ms "
                    "(target median <= 50 ms)\n",
                    latenciesMs.size(), blockMs, latenciesMs[latenciesMs.size() / 2], latenciesMs.back());
    return 0;
}
}  // namespace

int main(int argc, char **argv)
{
    if (argc > 1 && std::string(argv[1]) == "--live")
        return LiveRun();
    MixCost();
    if (!std::getenv("TELVARO_PULSE"))
        return benchsupport::RunInsidePrivateServer("--live");
    return LiveRun();
}
