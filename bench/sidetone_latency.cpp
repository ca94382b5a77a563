// Sidetone latency and dropouts, from the key's line to the sound at the
// sink's monitor, quiet and with two busy loops.
//
// 1. The key: a serial key input (SerialKeyInput) on a CTS line that this
//    program changes. Its TIOCMIWAIT wakes the input's thread when the line
//    changes, as the system's does on a modem-status change (a pseudo-terminal
//    has no modem lines, so the table of serial calls stands in for the port
//    driver). Sending practice (SendingPractice) takes the input's edges as
//    the window runs it, with Qt's event loop on this program's main thread,
//    and keys the sidetone from them.
// 2. The sidetone: the product's (the platform's default: its own PulseAudio
//    stream, SDL where that does not open), and for reference SDL with a
//    128-frame block. Each opens the private null sink at 44100 Hz.
// 3. 300 key-downs at random moments 20-80 ms apart, each held 30 ms; the
//    moment of each key-down is taken just before the line changes.
// 4. The listener: a record stream on the sink's monitor that asks for no
//    latency of its own (so the sink renders as far ahead as the sidetone's
//    stream makes it, not less), and a clock stream: silence played on the
//    same sink with a long queue of its own, one marker frame in it, and
//    the sink's timing of what it plays (pa_stream_get_time). The marker is
//    found among the monitor's frames; from there monitor frames and clock
//    frames step together through the sink, so the clock stream's timing
//    says when the sink played any monitor frame. The first non-zero frame
//    after a silence is where a tone starts; each key-down's latency runs
//    to the first one after it:
//    - to the sink playing it (what the learner hears: the figure to meet);
//    - to the moment it reached the listener, for comparison: a sink that
//      rewinds to play new sound hands it to the monitor as soon as it is
//      rendered, ahead of playing it, so this one can run early.
// 5. Printed besides: the sidetone's own figure (to its write, plus what it
//    says is queued ahead), for comparison; key-downs never heard; dropouts
//    (a tone broken by 1 ms or more of exact zeros: the learner hears a
//    click or a gap); for the PulseAudio stream the key edges written over
//    its queue, the server's underrun count while keying and before, each
//    underrun's moment, and the target length it ended at; the largest step
//    between two samples against that of a clean tone (a click shows as a
//    larger one).
//
// Targets for the product's sidetone, to the sink playing it: latency
// median <= 10 ms, maximum <= 20 ms; 0 dropouts and 0 underruns with two
// busy loops.
//
// Run inside the private server (it starts one itself when TELVARO_PULSE is
// not set):
//   build/release/bench_sidetone_latency [key-downs]

#include "PrivateAudioServer.h"
#include "engine/CWTransmitter.h"
#include "engine/FallbackSidetone.h"
#include "engine/IMessageBox.h"
#include "engine/NullAudioDevice.h"
#include "engine/PulseSidetone.h"
#include "engine/SdlSidetone.h"
#include "engine/SerialKeyInput.h"
#include "shell/PlatformDefaults.h"
#include "training/IPracticeView.h"
#include "training/IProfileStore.h"
#include "training/LessonCharSets.h"
#include "training/PracticeSession.h"
#include "training/sending/SendingPractice.h"

#include <pulse/pulseaudio.h>

#include <QCoreApplication>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <numbers>
#include <random>
#include <string>
#include <sys/ioctl.h>
#include <thread>
#include <vector>

namespace {
using Clock = std::chrono::steady_clock;
constexpr int kRateHz = 44100;
constexpr int kToneHz = 700;
constexpr int kHeldMs = 30;
constexpr auto kSettle = std::chrono::milliseconds(2500);
using benchsupport::kSinkDescription;

int64_t NowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

// The CTS line of a key on a serial port: TIOCMIWAIT returns when the line
// changes after it was called, or with EINTR when woken for Stop.
class KeyLine {
public:
    static constexpr int kFd = 77;
    SerialPortCalls Calls()
    {
        SerialPortCalls c;
        c.open = [](const char *, int) { return kFd; };
        c.close = [](int) { return 0; };
        c.flock = [](int, int) { return 0; };
        c.tcgetattr = [](int, termios *) { return 0; };
        c.tcsetattr = [](int, int, const termios *) { return 0; };
        c.ioctl = [this](int, unsigned long request, void *arg) -> int {
            std::unique_lock<std::mutex> lock(_m);
            if (request == TIOCMGET) {
                *static_cast<int *>(arg) = _lines;
                return 0;
            }
            if (request == TIOCMIWAIT) {
                const int seen = _changes;
                _cv.wait(lock, [&] { return _changes != seen || _woken; });
                if (_changes == seen) {
                    _woken = false;
                    errno = EINTR;
                    return -1;
                }
                return 0;
            }
            errno = EINVAL;
            return -1;
        };
        return c;
    }
    void Set(bool down)
    {
        std::lock_guard<std::mutex> lock(_m);
        _lines = down ? TIOCM_CTS : 0;
        ++_changes;
        _cv.notify_all();
    }
    void Wake()
    {
        std::lock_guard<std::mutex> lock(_m);
        _woken = true;
        _cv.notify_all();
    }

private:
    std::mutex _m;
    std::condition_variable _cv;
    int _lines = 0;
    int _changes = 0;
    bool _woken = false;
};

// Everything the sink's monitor plays, each frame's first channel with the
// moment it is played (steady clock, ns) at the start of each piece.
class Listener {
public:
    struct Piece {
        std::size_t offset;  // into the samples
        int64_t arrivedNs;   // steady clock
    };
    // The clock stream's frame the sink played at a moment.
    struct Playing {
        int64_t atNs;
        int64_t frame;
    };
    static constexpr int16_t kMarker = 12345;

    bool Open()
    {
        _loop = pa_threaded_mainloop_new();
        _context = pa_context_new(pa_threaded_mainloop_get_api(_loop), "telvaro-bench-listener");
        if (pa_context_connect(_context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0 ||
            pa_threaded_mainloop_start(_loop) < 0)
            return false;
        if (!WaitUntil([this] { return pa_context_get_state(_context) == PA_CONTEXT_READY; }))
            return false;
        const pa_sample_spec format{PA_SAMPLE_S16LE, kRateHz, 2};
        pa_buffer_attr attr{};
        attr.maxlength = uint32_t(-1);
        attr.fragsize = 64 * 4;  // delivered in small pieces, but no latency asked of the sink
        attr.tlength = attr.prebuf = attr.minreq = uint32_t(-1);
        pa_threaded_mainloop_lock(_loop);
        _stream = pa_stream_new(_context, "listener", &format, nullptr);
        pa_stream_set_read_callback(_stream, &Listener::OnRead, this);
        const int rc = pa_stream_connect_record(_stream, "telvaro_null.monitor", &attr,
                                                static_cast<pa_stream_flags_t>(PA_STREAM_NOFLAGS));
        // The clock stream: silence on the same sink, with a long queue of
        // its own (so it does not shorten the sink's latency), one marker
        // frame where asked, and the sink's timing of what it plays.
        pa_buffer_attr clockAttr{};
        clockAttr.maxlength = uint32_t(-1);
        clockAttr.tlength = kRateHz / 10 * 4;  // 100 ms
        clockAttr.prebuf = uint32_t(-1);
        clockAttr.minreq = kRateHz / 100 * 4;  // 10 ms
        clockAttr.fragsize = uint32_t(-1);
        _clock = pa_stream_new(_context, "clock", &format, nullptr);
        pa_stream_set_write_callback(_clock, &Listener::OnClockWrite, this);
        const int clockRc = pa_stream_connect_playback(
            _clock, "telvaro_null", &clockAttr,
            static_cast<pa_stream_flags_t>(PA_STREAM_INTERPOLATE_TIMING | PA_STREAM_AUTO_TIMING_UPDATE), nullptr,
            nullptr);
        pa_threaded_mainloop_unlock(_loop);
        return rc == 0 && clockRc == 0 &&
               WaitUntil([this] { return pa_stream_get_state(_stream) == PA_STREAM_READY; }) &&
               WaitUntil([this] { return pa_stream_get_state(_clock) == PA_STREAM_READY; });
    }
    // The clock stream writes one marker frame next; MarkerFrame says where.
    void Mark()
    {
        pa_threaded_mainloop_lock(_loop);
        _markNext = true;
        pa_threaded_mainloop_unlock(_loop);
    }
    ~Listener()
    {
        if (!_loop)
            return;
        pa_threaded_mainloop_stop(_loop);
        for (pa_stream *stream : {_stream, _clock}) {
            if (!stream)
                continue;
            pa_stream_disconnect(stream);
            pa_stream_unref(stream);
        }
        pa_context_disconnect(_context);
        pa_context_unref(_context);
        pa_threaded_mainloop_free(_loop);
    }
    // Forgets what was heard so far.
    void Clear()
    {
        pa_threaded_mainloop_lock(_loop);
        _samples.clear();
        _pieces.clear();
        _playing.clear();
        pa_threaded_mainloop_unlock(_loop);
    }
    void Take(std::vector<int16_t> &samples, std::vector<Piece> &pieces, std::vector<Playing> &playing,
              int64_t &markerFrame)
    {
        pa_threaded_mainloop_lock(_loop);
        samples.swap(_samples);
        pieces.swap(_pieces);
        playing.swap(_playing);
        markerFrame = _markerFrame;
        _samples.clear();
        _pieces.clear();
        _playing.clear();
        pa_threaded_mainloop_unlock(_loop);
    }
    // The sink's own latency now [ms] (what it has rendered ahead).
    double SinkLatencyMs()
    {
        double ms = -1;
        pa_threaded_mainloop_lock(_loop);
        pa_operation *op = pa_context_get_sink_info_by_name(
            _context, "telvaro_null",
            [](pa_context *, const pa_sink_info *info, int eol, void *data) {
                if (eol == 0 && info)
                    *static_cast<double *>(data) = info->latency / 1000.0;
            },
            &ms);
        while (op && pa_operation_get_state(op) == PA_OPERATION_RUNNING) {
            pa_threaded_mainloop_unlock(_loop);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            pa_threaded_mainloop_lock(_loop);
        }
        if (op)
            pa_operation_unref(op);
        pa_threaded_mainloop_unlock(_loop);
        return ms;
    }

private:
    template <class Done>
    bool WaitUntil(Done done)
    {
        for (int i = 0; i < 2000; ++i) {
            pa_threaded_mainloop_lock(_loop);
            const bool ok = done();
            pa_threaded_mainloop_unlock(_loop);
            if (ok)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }
    static void OnClockWrite(pa_stream *stream, std::size_t bytes, void *data)
    {
        auto *self = static_cast<Listener *>(data);
        std::vector<int16_t> silence(bytes / 2, 0);
        if (self->_markNext && silence.size() >= 2) {
            silence[0] = silence[1] = kMarker;
            self->_markerFrame = self->_clockFrames;
            self->_markNext = false;
        }
        pa_stream_write(stream, silence.data(), silence.size() * 2, nullptr, 0, PA_SEEK_RELATIVE);
        self->_clockFrames += static_cast<int64_t>(silence.size() / 2);
    }
    static void OnRead(pa_stream *stream, std::size_t, void *data)
    {
        auto *self = static_cast<Listener *>(data);
        pa_usec_t playingUs = 0;
        if (self->_clock && pa_stream_get_time(self->_clock, &playingUs) == 0)
            self->_playing.push_back({NowNs(), static_cast<int64_t>(playingUs) * kRateHz / 1000000});
        const void *bytes = nullptr;
        std::size_t size = 0;
        while (pa_stream_readable_size(stream) > 0 && pa_stream_peek(stream, &bytes, &size) == 0 && size > 0) {
            const int64_t now = NowNs();
            const std::size_t frames = size / 4;
            self->_pieces.push_back({self->_samples.size(), now});
            const int16_t *values = static_cast<const int16_t *>(bytes);
            for (std::size_t i = 0; i < frames; ++i)
                self->_samples.push_back(bytes ? values[2 * i] : 0);
            pa_stream_drop(stream);
        }
    }

    pa_threaded_mainloop *_loop = nullptr;
    pa_context *_context = nullptr;
    pa_stream *_stream = nullptr;
    pa_stream *_clock = nullptr;
    bool _markNext = false;
    int64_t _markerFrame = -1;
    int64_t _clockFrames = 0;
    std::vector<int16_t> _samples;
    std::vector<Piece> _pieces;
    std::vector<Playing> _playing;
};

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

class NoView : public IPracticeView {
public:
    void PumpMessages() override {}
    bool WaitMessages(Clock::time_point) override { return true; }
    void WakeUp() override {}
    void ShowActivity(const QString &) override {}
    void ShowLessonTime(const QString &) override {}
    QString UpperText() const override { return {}; }
    void SetUpperText(const QString &) override {}
    void SetUpperTextGrey(bool) override {}
    QString LowerText() const override { return _lower; }
    void SetLowerText(const QString &text) override { _lower = text; }
    void SetLowerSelection(int, int) override {}
    void FocusLowerPaneAndActivate() override {}
    void RecalcRibbonLayout() override {}
    void SetWaitCursor(bool) override {}
    void PlayInformationSound() override {}
    void PlayBeep() override {}

private:
    QString _lower;
};

double At(std::vector<double> v, double q)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<std::size_t>(q * (v.size() - 1) + 0.5))];
}

struct Latencies {
    std::vector<double> ms;
    int missed = 0;  // key-downs with no tone after them
    int early = 0;   // tones heard before their key-down: a broken time base
    int broken = 0;  // further tones before the next key-down: a tone broken in two
};

struct Heard {
    Latencies found;   // to the moment the tone reached the listener
    Latencies played;  // to the moment the sink played it, by the clock stream
    bool clocked = false;
    int dropouts = 0;     // tones broken by 1-5 ms of silence
    int largestStep = 0;  // between two samples
};

// Pairs each key-down with the first tone that starts after it (less 2 ms)
// and before the next key-down.
Latencies Pair(const std::vector<int64_t> &onsetsNs, const std::vector<int64_t> &downsNs)
{
    Latencies l;
    std::size_t next = 0;
    for (std::size_t k = 0; k < downsNs.size(); ++k) {
        const int64_t until = k + 1 < downsNs.size() ? downsNs[k + 1] : INT64_MAX;
        while (next < onsetsNs.size() && onsetsNs[next] < downsNs[k] - 2000000) {
            ++l.early;
            ++next;
        }
        if (next < onsetsNs.size() && onsetsNs[next] < until) {
            l.ms.push_back((onsetsNs[next] - downsNs[k]) / 1e6);
            ++next;
            while (next < onsetsNs.size() && onsetsNs[next] < until) {
                ++l.broken;
                ++next;
            }
        } else {
            ++l.missed;
        }
    }
    return l;
}

// Each tone's start (the first non-zero frame after at least 5 ms of zeros),
// when it reached the listener and when the sink played it: the clock
// stream's marker frame is found among the samples, and from there monitor
// frames and clock frames step together through the sink; the clock stream's
// timing says when the sink played each of its frames.
Heard Analyse(std::vector<int16_t> samples, const std::vector<Listener::Piece> &pieces,
              const std::vector<Listener::Playing> &playing, int64_t markerFrame, const std::vector<int64_t> &downsNs)
{
    Heard h;
    int64_t markerAt = -1;
    for (std::size_t i = 0; i < samples.size() && markerFrame >= 0; ++i)
        if (samples[i] == Listener::kMarker) {
            markerAt = static_cast<int64_t>(i);
            samples[i] = 0;
            break;
        }
    h.clocked = markerAt >= 0 && playing.size() > 2;
    auto playedNs = [&](int64_t index) -> int64_t {
        const int64_t frame = markerFrame + (index - markerAt);
        auto after = std::lower_bound(playing.begin(), playing.end(), frame,
                                      [](const Listener::Playing &p, int64_t f) { return p.frame < f; });
        if (after == playing.begin())
            after = playing.begin() + 1;
        if (after == playing.end())
            after = playing.end() - 1;
        const Listener::Playing &b = *after;
        const Listener::Playing &a = *(after - 1);
        if (b.frame == a.frame)
            return b.atNs + (frame - b.frame) * 1000000000 / kRateHz;
        return a.atNs + (b.atNs - a.atNs) * (frame - a.frame) / (b.frame - a.frame);
    };
    std::vector<int64_t> foundNs, playedAtNs;
    const int64_t toneGapFrames = kRateHz * 5 / 1000;
    const int64_t dropoutFrames = kRateHz / 1000;
    int64_t zeros = toneGapFrames;
    std::size_t piece = 0;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        while (piece + 1 < pieces.size() && pieces[piece + 1].offset <= i)
            ++piece;
        if (i > 0)
            h.largestStep = std::max(h.largestStep, std::abs(int(samples[i]) - int(samples[i - 1])));
        if (samples[i] == 0) {
            ++zeros;
            continue;
        }
        if (zeros >= toneGapFrames) {
            foundNs.push_back(pieces[piece].arrivedNs);
            if (h.clocked)
                playedAtNs.push_back(playedNs(static_cast<int64_t>(i)));
        } else if (zeros >= dropoutFrames) {
            ++h.dropouts;
        }
        zeros = 0;
    }
    h.found = Pair(foundNs, downsNs);
    if (h.clocked)
        h.played = Pair(playedAtNs, downsNs);
    return h;
}

struct Rig {
    NoMessages messages;
    CWTransmitter engine{std::make_unique<NullAudioDevice>(), nullptr, &messages};
    LessonCharSets charSets;
    NoSettings settings;
    NoView view;
    PracticeSession session{engine, charSets, settings, view, messages};
};

void Run(const char *name, ISidetone &sidetone, int busyLoops, int keyDowns, Listener &listener, Rig &rig)
{
    std::atomic<bool> spin{true};
    std::vector<std::thread> loops;
    for (int i = 0; i < busyLoops; ++i)
        loops.emplace_back([&spin] {
            volatile uint64_t n = 0;
            while (spin.load(std::memory_order_relaxed))
                n = n + 1;
        });

    KeyLine line;
    SerialKeyInput input(QStringLiteral("/dev/ttyS0"), false, line.Calls());
    input.SetWake([&line](std::thread &) { line.Wake(); });
    rig.session._iToneFrq = kToneHz;
    SendingPractice practice(rig.session, sidetone);
    const auto opened = Clock::now();
    if (!practice.Start(input, QString::fromLatin1(kSinkDescription), kRateHz) || !sidetone.IsOpen()) {
        std::printf("%s: the sidetone did not open\n", name);
        practice.Stop();
        spin = false;
        for (auto &t : loops)
            t.join();
        return;
    }
    const double startMs = std::chrono::duration<double, std::milli>(Clock::now() - opened).count();
    // A new stream makes the sink render anew and the monitor's time base
    // settle (an idle null sink has rendered up to two seconds ahead).
    std::this_thread::sleep_for(kSettle);
    listener.Clear();
    listener.Mark();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ISidetone *open = &sidetone;
    if (auto *fallback = dynamic_cast<FallbackSidetone *>(&sidetone))
        open = fallback->Current();
    auto *pulse = dynamic_cast<PulseSidetone *>(open);
    const int underrunsBefore = pulse ? pulse->Underruns() : 0;
    std::atomic<bool> watching{true};
    std::vector<double> underrunAtMs;
    const int64_t keyingNs = NowNs();
    std::thread watch([&] {
        int seen = underrunsBefore;
        while (pulse && watching.load()) {
            if (pulse->Underruns() != seen) {
                seen = pulse->Underruns();
                underrunAtMs.push_back((NowNs() - keyingNs) / 1e6);
            }
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
    });

    std::vector<int64_t> downsNs;
    std::thread keyer([&] {
        std::mt19937 random(17);
        std::uniform_int_distribution<int> pause(20, 80);
        for (int i = 0; i < keyDowns; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(pause(random)));
            downsNs.push_back(NowNs());
            line.Set(true);
            std::this_thread::sleep_for(std::chrono::milliseconds(kHeldMs));
            line.Set(false);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
    });
    QCoreApplication::exec();
    keyer.join();
    watching = false;
    watch.join();
    for (double at : underrunAtMs) {
        // How long after the last key edge it came: an edge's write over the
        // queue that starved the stream would show as a short one.
        double sinceEdgeMs = -1;
        for (int64_t down : downsNs) {
            const double downMs = (down - keyingNs) / 1e6;
            for (double edgeMs : {downMs, downMs + kHeldMs})
                if (edgeMs <= at)
                    sinceEdgeMs = at - edgeMs;
        }
        std::printf("  underrun %.1f ms after keying began, %.1f ms after the last key edge\n", at, sinceEdgeMs);
    }
    const double sinkMs = listener.SinkLatencyMs();

    std::vector<int16_t> samples;
    std::vector<Listener::Piece> pieces;
    std::vector<Listener::Playing> playing;
    int64_t markerFrame = -1;
    listener.Take(samples, pieces, playing, markerFrame);
    std::vector<double> ownMs;
    QString extra;
    if (pulse) {
        ownMs = pulse->TakeLatenciesMs();
        extra = QStringLiteral("PulseAudio stream; %1 key edges written over the queue; server underruns %2 while "
                               "keying, %3 before, target length at the end %4 ms")
                    .arg(pulse->Overwrites())
                    .arg(pulse->Underruns() - underrunsBefore)
                    .arg(underrunsBefore)
                    .arg(pulse->TargetMs(), 0, 'f', 1);
    } else if (auto *sdl = dynamic_cast<SdlSidetone *>(open)) {
        ownMs = sdl->TakeLatenciesMs();
        extra = QStringLiteral("SDL, %1-frame block").arg(sdl->BufferFrames());
    }
    practice.Stop();
    spin = false;
    for (auto &t : loops)
        t.join();

    const Heard h = Analyse(samples, pieces, playing, markerFrame, downsNs);
    // A clean tone at the sidetone's level steps at most this far between samples.
    const int cleanStep = static_cast<int>(
        std::ceil(32767.0 * SidetoneSynth::kDefaultLevel * 2.0 * std::numbers::pi * kToneHz / kRateHz));
    auto print = [&](const char *what, const Latencies &l) {
        std::printf("  key line to %s: median %.2f ms, 95th percentile %.2f ms, max %.2f ms "
                    "(%zu of %d key-downs heard, %d never, %d tones before their key, %d broken)\n",
                    what, At(l.ms, 0.5), At(l.ms, 0.95), l.ms.empty() ? 0.0 : At(l.ms, 1.0), l.ms.size(), keyDowns,
                    l.missed, l.early, l.broken);
    };
    std::printf("%s, %d busy loops (%s): start %.0f ms; sink latency %.1f ms\n", name, busyLoops,
                extra.toStdString().c_str(), startMs, sinkMs);
    if (h.clocked)
        print("the sink playing its sound", h.played);
    else
        std::printf("  the clock stream's marker was not heard: no played times\n");
    print("its sound reaching the monitor's listener", h.found);
    std::printf("  the sidetone's own figure: median %.2f ms, max %.2f ms\n"
                "  dropouts %d; largest step between samples %d (a clean tone: %d)\n",
                At(ownMs, 0.5), ownMs.empty() ? 0.0 : At(ownMs, 1.0), h.dropouts, h.largestStep, cleanStep);
    std::fflush(stdout);
}
}  // namespace

int main(int argc, char **argv)
{
    const char *pulse = std::getenv("TELVARO_PULSE");
    if (!pulse || std::string(pulse) != "1")
        return benchsupport::RunInsidePrivateServer(argc > 1 ? argv[1] : nullptr);
    QCoreApplication app(argc, argv);
    const int keyDowns = argc > 1 ? std::max(10, std::atoi(argv[1])) : 300;
    Listener listener;
    if (!listener.Open()) {
        std::fprintf(stderr, "cannot listen to the null sink's monitor\n");
        return 1;
    }
    AppPlatform platform;
    platform = platformdefaults::Complete(platform);
    Rig rig;
    for (int busy : {0, 2}) {
        SdlSidetone sdl(128);
        Run("SDL, 128-frame block (reference)", sdl, busy, keyDowns, listener, rig);
        const std::unique_ptr<ISidetone> product = platform.makeSidetone();
        Run("The product's sidetone", *product, busy, keyDowns, listener, rig);
    }
    return 0;
}
