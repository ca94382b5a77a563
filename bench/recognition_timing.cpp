// Instant Recognition's timing through the real device path: SDL on the
// private PulseAudio server's null sink, the engine and RecognitionRun as the
// window runs them.
//
// 1. A learner thread listens to the sink's monitor (libpulse-simple, 64-frame
//    reads, each stamped with the steady clock less the stream's latency), so
//    it knows when each item really stopped sounding and when the next one
//    really started. It presses the right key a scripted delay after the
//    item's true end (cycling through kDelaysMs); the key is handed to the
//    run on the window's thread as the window would hand it.
// 2. (a) Response-time accuracy: the time the run measured (from the
//    device's played position) minus the scripted delay, over every item.
//    Target: within +-5 ms.
// 3. (b) Key to next sound: from the key to the next item's first sound on
//    the monitor, less the gap setting (100 ms, shorter than the way through
//    SDL's 93 ms block and the server, so the harder case); median over the
//    items (200 by default; the first argument sets another count).
//    Target: <= 30 ms.
// 4. (c) CPU while waiting: the process's CPU time over the wall time spent
//    waiting for answers that never come (limit 3 s, five items).
//    Target: <= 1 % of a core.
//
// Run inside the private server (it starts one itself when TELVARO_PULSE is
// not set):  build/release/bench_recognition_timing [items]
// TELVARO_BENCH_DEVICE=pulse plays through the PulseAudio stream of our own
// (PulseAudioDevice) instead of SDL's device.

#include "MonitorListener.h"
#include "PrivateAudioServer.h"
#include "engine/CWTransmitter.h"
#include "engine/IMessageBox.h"
#include "engine/PulseAudioDevice.h"
#include "engine/SdlAudioDevice.h"
#include "training/IPracticeView.h"
#include "training/IProfileStore.h"
#include "training/LessonCharSets.h"
#include "training/PracticeSession.h"
#include "training/recognition/IRecognitionItems.h"
#include "training/recognition/RecognitionRun.h"

#include <QCoreApplication>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <time.h>
#include <vector>

namespace {
using Clock = std::chrono::steady_clock;
constexpr int kRateHz = 44100;
constexpr int kWpm = 25;
constexpr int kToneHz = 700;
constexpr int kGapMs = 100;
constexpr int kDelaysMs[] = {80, 150, 250, 400, 600};
using benchsupport::FindSink;
using benchsupport::kSinkDescription;

using benchsupport::MonitorListener;
constexpr auto NowNs = &MonitorListener::NowNs;

int64_t ProcessCpuNs()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return int64_t(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

class NoMessages : public IMessageBox {
public:
    int Show(const QString &text, const QString &, Icon, Buttons) override
    {
        std::fprintf(stderr, "message: %s\n", text.toLocal8Bit().constData());
        return Ok;
    }
};

class NoSettings : public IProfileStore {
public:
    int GetProfileInt(const QString &, const QString &, int d) const override { return d; }
    QString GetProfileString(const QString &, const QString &, const QString &d) const override { return d; }
    bool WriteProfileInt(const QString &, const QString &, int) override { return true; }
    bool WriteProfileString(const QString &, const QString &, const QString &) override { return true; }
    int GetInt(const QString &, int d) const override { return d; }
    bool WriteInt(const QString &, int) override { return true; }
};

// E and T in turn: one element each, so a silence means the item ended.
class Alternating : public IRecognitionItems {
public:
    explicit Alternating(int count) : _left(count) {}
    QString Next() override
    {
        if (_left-- <= 0)
            return QString();
        return (_next++ % 2) ? QStringLiteral("T") : QStringLiteral("E");
    }
    QString SourceName() const override { return QStringLiteral("lesson"); }

private:
    int _left;
    int _next = 0;
};

// The window: waits on a condition variable, takes the learner's keys.
class BenchView : public IPracticeView {
public:
    void PumpMessages() override { Deliver(); }
    bool WaitMessages(Clock::time_point deadline) override
    {
        const RecognitionRun *r = run;
        const bool waiting = r && r->Practice().CurrentState() == RecognitionPractice::State::Waiting;
        const int64_t cpu0 = ProcessCpuNs();
        const int64_t wall0 = NowNs();
        {
            std::unique_lock<std::mutex> lock(mutex);
            changed.wait_until(lock, deadline, [this] { return !keys.empty() || woken; });
            woken = false;
        }
        if (waiting) {
            waitCpuNs += ProcessCpuNs() - cpu0;
            waitWallNs += NowNs() - wall0;
        }
        if (r && session && stopAfterAnswers > 0 && int(r->Practice().Answers().size()) >= stopAfterAnswers)
            session->OnActionsStopcw();
        Deliver();
        return true;
    }
    void WakeUp() override
    {
        std::lock_guard<std::mutex> lock(mutex);
        woken = true;
        changed.notify_all();
    }
    // The learner answers now (the right key), a scripted delay after the end.
    void Press(int delayMs)
    {
        std::lock_guard<std::mutex> lock(mutex);
        keys.push_back(delayMs);
        changed.notify_all();
    }
    void Deliver()
    {
        std::deque<int> taken;
        {
            std::lock_guard<std::mutex> lock(mutex);
            taken.swap(keys);
        }
        for (int delayMs : taken) {
            if (!run || run->Practice().CurrentState() != RecognitionPractice::State::Waiting) {
                // A key the run could not take: the item then runs out of time.
                dropped.push_back({NowNs(), run ? int(run->Practice().CurrentState()) : -1,
                                   run ? int(run->Practice().Answers().size()) : -1});
                continue;
            }
            delayOfAnswer[run->Practice().Answers().size()] = delayMs;
            run->OnKey(run->Practice().CurrentItem().at(0));
        }
    }
    void ShowActivity(const QString &) override {}
    void ShowLessonTime(const QString &) override {}
    QString UpperText() const override { return {}; }
    void SetUpperText(const QString &) override {}
    void SetUpperTextGrey(bool) override {}
    QString LowerText() const override { return {}; }
    void SetLowerText(const QString &) override {}
    void SetLowerSelection(int, int) override {}
    void FocusLowerPaneAndActivate() override {}
    void RecalcRibbonLayout() override {}
    void SetWaitCursor(bool) override {}
    void PlayInformationSound() override {}
    void PlayBeep() override {}

    RecognitionRun *run = nullptr;
    PracticeSession *session = nullptr;
    int stopAfterAnswers = 0;  // missed items come back: the run is stopped after these
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<int> keys;
    std::map<std::size_t, int> delayOfAnswer;
    struct Dropped {
        int64_t atNs;
        int state;    // RecognitionPractice::State
        int answers;  // answers counted by then
    };
    std::vector<Dropped> dropped;
    bool woken = false;
    int64_t waitCpuNs = 0;
    int64_t waitWallNs = 0;
};

int Median(std::vector<int64_t> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return int(v[v.size() / 2]);
}
}  // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const char *pulse = std::getenv("TELVARO_PULSE");
    if (!pulse || std::strcmp(pulse, "1") != 0)
        return benchsupport::RunInsidePrivateServer(argc > 1 ? argv[1] : nullptr);
    const int items = argc > 1 ? std::max(10, std::atoi(argv[1])) : 200;

    // SDL's device, or the PulseAudio stream's (TELVARO_BENCH_DEVICE=pulse).
    const char *choice = std::getenv("TELVARO_BENCH_DEVICE");
    const bool usePulse = choice && std::strcmp(choice, "pulse") == 0;
    std::unique_ptr<IAudioDevice> owned;
    if (usePulse)
        owned = std::make_unique<PulseAudioDevice>();
    else
        owned = std::make_unique<SdlAudioDevice>();
    IAudioDevice &device = *owned;
    const int index = FindSink(device);
    if (index < 0) {
        std::fprintf(stderr, "the null sink is not among the device's list\n");
        return 1;
    }
    NoMessages messages;
    CWTransmitter engine(std::move(owned), nullptr, &messages);
    engine.IniSoundCard(kRateHz, device.DeviceName(index));
    if (!engine.IsSoundCardReady()) {
        std::fprintf(stderr, "the null sink did not open\n");
        return 1;
    }
    LessonCharSets charSets;
    NoSettings settings;
    BenchView view;
    PracticeSession session(engine, charSets, settings, view, messages);
    session._iSpeed = session._iSpeedEff = kWpm;
    session._iToneFrq = kToneHz;

    if (usePulse)
        std::printf("recognition_timing: a PulseAudio stream of our own on the private null sink, %d Hz, "
                    "%.0f ms held, %.0f ms requests, %d WPM, E and T\n",
                    kRateHz, PulseAudioDevice::kTargetMs, PulseAudioDevice::kRequestMs, kWpm);
    else
        std::printf("recognition_timing: SDL on the private null sink, %d Hz, block %d frames, %d WPM, E and T\n",
                    kRateHz, SdlAudioDevice::BlockFramesFor(kRateHz, SdlAudioDevice::Latency::Interactive), kWpm);

    // --- (a) and (b) -------------------------------------------------------------
    MonitorListener listener(kRateHz);
    if (!listener.Open())
        return 1;
    std::vector<int64_t> keyNs;  // when each key was pressed
    std::mutex endMutex;
    std::condition_variable endCame;
    std::deque<int64_t> ends;
    std::atomic<int> endsHeard{0};
    bool finished = false;
    std::thread listening([&] {
        listener.Run([&](int64_t endNs) {
            std::lock_guard<std::mutex> lock(endMutex);
            ends.push_back(endNs);
            ++endsHeard;
            endCame.notify_all();
        });
    });
    std::thread learner([&] {
        int answered = 0;
        for (;;) {
            int64_t endNs = 0;
            {
                std::unique_lock<std::mutex> lock(endMutex);
                endCame.wait(lock, [&] { return finished || !ends.empty(); });
                if (finished)
                    return;
                endNs = ends.front();
                ends.pop_front();
            }
            const int delayMs = kDelaysMs[answered++ % std::size(kDelaysMs)];
            std::this_thread::sleep_until(
                Clock::time_point(std::chrono::nanoseconds(endNs + int64_t(delayMs) * 1000000)));
            keyNs.push_back(NowNs());
            view.Press(delayMs);
        }
    });
    {
        Alternating source(items);
        RecognitionRun run(session, source, RecognitionRun::Settings{kGapMs, 3000});
        view.run = &run;
        run.Run();
        view.run = nullptr;
        listener.Stop();
        {
            std::lock_guard<std::mutex> lock(endMutex);
            finished = true;
            endCame.notify_all();
        }
        listening.join();
        learner.join();

        const auto &answers = run.Practice().Answers();
        std::vector<int64_t> errors;
        int wrong = 0;
        for (std::size_t i = 0; i < answers.size(); ++i) {
            const auto scripted = view.delayOfAnswer.find(i);
            if (!answers[i].Right() || scripted == view.delayOfAnswer.end()) {
                ++wrong;
                continue;
            }
            errors.push_back(int64_t(answers[i].responseMs) - scripted->second);
        }
        std::vector<int64_t> absErrors;
        for (int64_t e : errors)
            absErrors.push_back(std::abs(e));
        std::sort(absErrors.begin(), absErrors.end());
        std::printf("(a) response time vs scripted delay (%zu answers, %d not right):\n", errors.size(), wrong);
        if (!errors.empty()) {
            std::sort(errors.begin(), errors.end());
            double mean = 0;
            for (int64_t e : errors)
                mean += double(e);
            mean /= double(errors.size());
            std::printf(
                "    error ms: mean %+.1f, median %+d, min %+d, max %+d; |error| 95th pct %d; within +-5 ms: "
                "%.0f %%  (target +-5 ms)\n",
                mean, Median(errors), int(errors.front()), int(errors.back()),
                int(absErrors[absErrors.size() * 95 / 100]),
                100.0 * double(std::count_if(absErrors.begin(), absErrors.end(), [](int64_t e) { return e <= 5; })) /
                    double(absErrors.size()));
            for (int d : kDelaysMs) {
                std::vector<int64_t> per;
                for (const auto &[i, delay] : view.delayOfAnswer)
                    if (delay == d && i < answers.size() && answers[i].Right())
                        per.push_back(int64_t(answers[i].responseMs) - d);
                std::printf("    delay %3d ms: median error %+d ms over %zu\n", d, Median(per), per.size());
            }
        }
        // (b) key to the next onset.
        std::vector<int64_t> toNext;
        const std::vector<int64_t> onsetsNs = listener.Onsets();
        for (std::size_t i = 0; i < keyNs.size(); ++i) {
            const auto next = std::upper_bound(onsetsNs.begin(), onsetsNs.end(), keyNs[i]);
            if (next != onsetsNs.end())
                toNext.push_back((*next - keyNs[i]) / 1000000 - kGapMs);
        }
        // The slowest answers, and the keys the run could not take.
        std::vector<std::pair<int64_t, std::size_t>> slowest;
        for (std::size_t i = 0; i < keyNs.size(); ++i) {
            const auto next = std::upper_bound(onsetsNs.begin(), onsetsNs.end(), keyNs[i]);
            if (next != onsetsNs.end() && (*next - keyNs[i]) / 1000000 - kGapMs > 200)
                slowest.push_back({(*next - keyNs[i]) / 1000000 - kGapMs, i});
        }
        for (const auto &[ms, i] : slowest)
            std::printf("    slow: key %zu of %zu: next sound %d ms after it, less the gap\n", i, keyNs.size(),
                        int(ms));
        for (const auto &d : view.dropped)
            std::printf("    key not taken: in state %d with %d answers counted, %.1f s into the run\n", d.state,
                        d.answers, double(d.atNs - keyNs.front()) / 1e9);
        const std::size_t ends = endsHeard.load();
        std::printf("    items sounded %zu, ends heard %zu, keys %zu\n", onsetsNs.size(), ends, keyNs.size());
        std::sort(toNext.begin(), toNext.end());
        if (!toNext.empty())
            std::printf("(b) key to next item's first sound, less the %d ms gap, over %zu items: median %d ms, "
                        "90th pct %d ms, max %d ms  (target <= 30 ms)\n",
                        kGapMs, toNext.size(), Median(toNext), int(toNext[toNext.size() * 9 / 10]), int(toNext.back()));
    }

    // --- (c) ------------------------------------------------------------------------
    {
        Alternating source(5);
        RecognitionRun run(session, source, RecognitionRun::Settings{0, 3000});
        view.run = &run;
        view.waitCpuNs = view.waitWallNs = 0;
        view.session = &session;
        view.stopAfterAnswers = 5;
        run.Run();
        view.run = nullptr;
        std::printf("(c) CPU while waiting for an answer: %.2f %% of a core over %.1f s of waiting  "
                    "(target <= 1 %%)\n",
                    view.waitWallNs > 0 ? 100.0 * double(view.waitCpuNs) / double(view.waitWallNs) : 0.0,
                    double(view.waitWallNs) / 1e9);
    }
    return 0;
}
