/*
 * Runs one playback stream on a PulseAudio server, with a loop thread of its own. Open connects
 * context and stream step by step, polling through WaitFor; from then on the server's requests
 * reach OnWrite on the loop thread, which has the fill function make the samples. Overwrite
 * replaces queued sound from another thread. The loop lock keeps the two apart, and both rely on
 * _writtenFrames, the stream's write position in frames. Close takes everything down in reverse
 * order and serves the failure paths of Open too.
 */
#include "engine/PulseStream.h"

#include <pulse/pulseaudio.h>

#include <algorithm>
#include <cstring>
#include <thread>

#if defined(__linux__)
#include <sched.h>
#endif

namespace {
constexpr int kChannels = 2;
// Two bytes for each 16-bit sample, two samples a frame: 4 bytes.
constexpr int kFrameBytes = 2 * kChannels;

// Lives on the stack of Open while the loop thread fills it, so the operation must have ended or
// been cancelled before Open leaves that scope.
struct SinkSearch {
    QByteArray description;
    QByteArray name;
    bool done = false;
};

// The stream's thread asks for a low real-time priority where the process
// may have one (as SDL does for its audio thread): a thread that waits its
// turn behind busy ones lets the stream run dry. False where it is refused.
bool RaiseThisThread()
{
#if defined(__linux__)
    sched_param param{};
    param.sched_priority = 10;
    return ::sched_setscheduler(0, SCHED_FIFO | 0x40000000 /* SCHED_RESET_ON_FORK */, &param) == 0;
#else
    return false;
#endif
}

struct SinkList {
    QStringList descriptions;
    bool done = false;
};

// Called once for each sink with eol 0, then a last time with eol nonzero. A negative eol reports
// an error and ends the list as well, so the waiting caller is released in both cases.
void OnSinkListed(pa_context *, const pa_sink_info *info, int eol, void *data)
{
    auto *list = static_cast<SinkList *>(data);
    if (eol != 0) {
        list->done = true;
        return;
    }
    if (info && info->description)
        list->descriptions.push_back(QString::fromUtf8(info->description));
}

void OnSinkInfo(pa_context *, const pa_sink_info *info, int eol, void *data)
{
    auto *search = static_cast<SinkSearch *>(data);
    if (eol != 0) {
        search->done = true;
        return;
    }
    // The first sink with the description wins; a second one with the same description is ignored.
    if (info && search->name.isEmpty() && info->description && search->description == info->description)
        search->name = info->name;
}

struct ServerQuery {
    QByteArray name;
    bool done = false;
};

void OnServerInfo(pa_context *, const pa_server_info *info, void *data)
{
    auto *query = static_cast<ServerQuery *>(data);
    if (info && info->server_name)
        query->name = info->server_name;
    // Set even when info is null, so a failed query ends the wait instead of using up its limit.
    query->done = true;
}
}  // namespace

PulseStream::~PulseStream()
{
    Close();
}

// Cuts to whole frames before multiplying, so the result is a multiple of kFrameBytes: 18 ms at
// 44100 Hz is 793.8, so 793 frames or 3172 bytes.
uint32_t PulseStream::Bytes(double ms) const
{
    return static_cast<uint32_t>(ms * _iRateHz / 1000.0) * kFrameBytes;
}

// Polls the condition under the loop lock and lets go of the lock while it sleeps, since the
// callbacks that make the condition true need it. Call it without holding the lock. The condition
// is tested before the time, so it is checked at least once even with a limit of zero.
bool PulseStream::WaitFor(const std::function<bool()> &done, std::chrono::milliseconds limit)
{
    const auto until = std::chrono::steady_clock::now() + limit;
    for (;;) {
        pa_threaded_mainloop_lock(_pLoop);
        const bool ok = done();
        pa_threaded_mainloop_unlock(_pLoop);
        if (ok)
            return true;
        if (std::chrono::steady_clock::now() >= until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

bool PulseStream::Open(const QString &deviceName, int rateHz, Fill fill, std::function<void()> onFailed)
{
    // Ends an earlier stream and its loop thread before the fields that its callbacks use are
    // changed.
    Close();
    if (!fill)
        return false;
    _fill = std::move(fill);
    _failed = std::move(onFailed);
    _iRateHz = rateHz > 0 ? rateHz : 44100;
    _bLive = false;
    _bFailed = false;
    _underruns = 0;
    _targetMs = _shape.startTargetMs;
    _writtenFrames = 0;
    _bRaised = false;
    // With an 18 ms target and 0.025 s on top, 0.043 s at 44100 Hz gives 1896 frames to write
    // before the stream counts as live.
    _liveFrames = static_cast<int64_t>((_shape.startTargetMs / 1000.0 + _shape.liveSeconds) * _iRateHz);

    _pLoop = pa_threaded_mainloop_new();
    if (!_pLoop)
        return false;
    pa_threaded_mainloop_set_name(_pLoop, kThreadName);
    pa_proplist *props = pa_proplist_new();
    pa_proplist_sets(props, PA_PROP_APPLICATION_NAME, "Telvaro");
    pa_proplist_sets(props, PA_PROP_MEDIA_ROLE, "production");
    _pContext = pa_context_new_with_proplist(pa_threaded_mainloop_get_api(_pLoop), "Telvaro", props);
    pa_proplist_free(props);
    // NOAUTOSPAWN: where no server runs, the connection fails rather than starting one. The loop
    // thread starts last, so none of the calls before it need the lock.
    if (!_pContext || pa_context_connect(_pContext, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0 ||
        pa_threaded_mainloop_start(_pLoop) < 0) {
        Close();
        return false;
    }
    bool failed = false;
    // A bad state also ends the wait, so a refused connection is reported at once and not after
    // kServerLimit; failed tells the two outcomes apart.
    const bool ready = WaitFor(
        [&] {
            const pa_context_state_t state = pa_context_get_state(_pContext);
            failed = !PA_CONTEXT_IS_GOOD(state);
            return state == PA_CONTEXT_READY || failed;
        },
        kServerLimit);
    if (!ready || failed) {
        Close();
        return false;
    }

    ServerQuery server;
    pa_threaded_mainloop_lock(_pLoop);
    pa_operation *serverOp = pa_context_get_server_info(_pContext, &OnServerInfo, &server);
    pa_threaded_mainloop_unlock(_pLoop);
    if (serverOp) {
        const bool answered = WaitFor([&] { return server.done; }, kServerLimit);
        pa_threaded_mainloop_lock(_pLoop);
        // An answer arriving after the time limit would be written into server, a local variable,
        // so the operation is cancelled under the lock before it is released.
        if (!answered)
            pa_operation_cancel(serverOp);
        pa_operation_unref(serverOp);
        pa_threaded_mainloop_unlock(_pLoop);
    }
    _strServer = QString::fromUtf8(server.name);
    // Decides once for the whole connection whether Overwrite may work.
    _bServerRewinds = ServerRewinds(server.name.constData());

    SinkSearch search;
    search.description = deviceName.toUtf8();
    // Without a device name, or when no description matches, search.name stays empty and the
    // stream is connected with a null device, which leaves the choice of sink to the server.
    if (!deviceName.isEmpty()) {
        pa_threaded_mainloop_lock(_pLoop);
        pa_operation *op = pa_context_get_sink_info_list(_pContext, &OnSinkInfo, &search);
        pa_threaded_mainloop_unlock(_pLoop);
        if (op) {
            const bool listed = WaitFor([&] { return search.done; }, kServerLimit);
            pa_threaded_mainloop_lock(_pLoop);
            if (!listed)
                pa_operation_cancel(op);
            pa_operation_unref(op);
            pa_threaded_mainloop_unlock(_pLoop);
        }
    }
    _strSink = QString::fromUtf8(search.name);

    const pa_sample_spec format{PA_SAMPLE_S16NE, static_cast<uint32_t>(_iRateHz), kChannels};
    pa_buffer_attr attr{};
    // The value -1 leaves a field to the server's default. Only the target length and the request
    // size are chosen here; fragsize concerns recording.
    attr.maxlength = static_cast<uint32_t>(-1);
    attr.tlength = Bytes(_shape.startTargetMs);
    attr.prebuf = static_cast<uint32_t>(-1);
    attr.minreq = Bytes(_shape.requestMs);
    attr.fragsize = static_cast<uint32_t>(-1);
    // ADJUST_LATENCY makes the target length cover the sink's latency too, not just the stream's
    // own buffer. The timing flags keep the position updated and interpolated, which the latency
    // and time queries in OnWrite and Overwrite build on.
    const auto flags = static_cast<pa_stream_flags_t>(PA_STREAM_ADJUST_LATENCY | PA_STREAM_INTERPOLATE_TIMING |
                                                      PA_STREAM_AUTO_TIMING_UPDATE);
    pa_threaded_mainloop_lock(_pLoop);
    _pStream = pa_stream_new(_pContext, _shape.streamName, &format, nullptr);
    bool connected = false;
    if (_pStream) {
        // The callbacks are in place before connecting, so neither the first request for sound nor
        // an early failure is missed.
        pa_stream_set_write_callback(_pStream, &PulseStream::OnWrite, this);
        pa_stream_set_underflow_callback(_pStream, &PulseStream::OnUnderflow, this);
        pa_stream_set_state_callback(_pStream, &PulseStream::OnState, this);
        connected = pa_stream_connect_playback(_pStream, search.name.isEmpty() ? nullptr : search.name.constData(),
                                               &attr, flags, nullptr, nullptr) == 0;
    }
    pa_threaded_mainloop_unlock(_pLoop);
    if (!connected) {
        Close();
        return false;
    }
    const bool streaming = WaitFor(
        [&] {
            const pa_stream_state_t state = pa_stream_get_state(_pStream);
            failed = !PA_STREAM_IS_GOOD(state);
            return state == PA_STREAM_READY || failed;
        },
        kServerLimit);
    if (!streaming || failed) {
        Close();
        return false;
    }
    const auto opened = std::chrono::steady_clock::now();
    // The result is not checked: a stream that is slow to go live still counts as open, and
    // Overwrite refuses until it is live.
    WaitFor([this] { return IsLive() || IsFailed(); },
            std::chrono::duration_cast<std::chrono::milliseconds>(kLiveLimit));
    _startMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - opened).count();
    return true;
}

// Borrows a PulseStream for its loop and context alone and never creates a stream in it. Each
// return leaves the cleanup to the probe's destructor, which calls Close and copes with whatever
// part was set up.
QStringList PulseStream::SinkDescriptions()
{
    PulseStream probe(Shape{});
    probe._pLoop = pa_threaded_mainloop_new();
    if (!probe._pLoop)
        return {};
    probe._pContext = pa_context_new(pa_threaded_mainloop_get_api(probe._pLoop), "Telvaro");
    if (!probe._pContext || pa_context_connect(probe._pContext, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0 ||
        pa_threaded_mainloop_start(probe._pLoop) < 0)
        return {};
    bool failed = false;
    const bool ready = probe.WaitFor(
        [&] {
            const pa_context_state_t state = pa_context_get_state(probe._pContext);
            failed = !PA_CONTEXT_IS_GOOD(state);
            return state == PA_CONTEXT_READY || failed;
        },
        kServerLimit);
    if (!ready || failed)
        return {};
    SinkList list;
    pa_threaded_mainloop_lock(probe._pLoop);
    pa_operation *op = pa_context_get_sink_info_list(probe._pContext, &OnSinkListed, &list);
    pa_threaded_mainloop_unlock(probe._pLoop);
    if (!op)
        return {};
    const bool listed = probe.WaitFor([&] { return list.done; }, kServerLimit);
    pa_threaded_mainloop_lock(probe._pLoop);
    // The list is destroyed before the probe, whose loop thread still runs at that point, so a
    // late answer must be cancelled here.
    if (!listed)
        pa_operation_cancel(op);
    pa_operation_unref(op);
    pa_threaded_mainloop_unlock(probe._pLoop);
    // A listing that ran out of time is dropped whole, not returned in part.
    return listed ? list.descriptions : QStringList();
}

// Waits for as long as a frame written now would take to be heard, then closes. A latency of 50000
// us gives a sleep of 55 ms unless kDrainLimit is shorter; where the latency is unknown or
// negative the stream closes at once.
void PulseStream::DrainAndClose()
{
    if (!_pLoop)
        return;
    // What the server holds now plays out; what the fill function makes
    // meanwhile is silence or the run's own end.
    pa_usec_t latencyUs = 0;
    int negative = 0;
    pa_threaded_mainloop_lock(_pLoop);
    const bool known =
        _pStream && !IsFailed() && pa_stream_get_latency(_pStream, &latencyUs, &negative) == 0 && negative == 0;
    pa_threaded_mainloop_unlock(_pLoop);
    if (known) {
        const auto wait = std::min<std::chrono::microseconds>(
            std::chrono::microseconds(latencyUs), std::chrono::duration_cast<std::chrono::microseconds>(kDrainLimit));
        // Sleeps without the loop lock, so OnWrite can go on feeding the server meanwhile.
        std::this_thread::sleep_for(wait + std::chrono::milliseconds(5));
    }
    Close();
}

// The comparison is case-sensitive: a name starting with "pulseaudio" passes, while PipeWire's
// "PulseAudio (on PipeWire ...)" fails on its capital letters already.
bool PulseStream::ServerRewinds(const char *serverName)
{
    if (!serverName)
        return false;
    const QByteArray name(serverName);
    return name.startsWith("pulseaudio") && !name.contains("PipeWire") && !name.contains("pipewire");
}

// Remakes everything between the frame being played and the write position. The lock is held
// throughout, so OnWrite cannot move _writtenFrames in between. A false return means that the
// queue stays as it was and the caller's change is heard only behind it.
bool PulseStream::Overwrite(const Refill &refill)
{
    if (!_pLoop || !refill || !_bServerRewinds)
        return false;
    pa_threaded_mainloop_lock(_pLoop);
    bool written = false;
    pa_usec_t playingUs = 0;
    if (_pStream && IsLive() && !IsFailed() && pa_stream_get_time(_pStream, &playingUs) == 0) {
        // Stream time to frames: at 44100 Hz, 1000000 us is frame 44100. With 44900 frames
        // written, 800 are left to replace, 3200 bytes from byte offset 176400.
        const int64_t from = static_cast<int64_t>(playingUs) * _iRateHz / 1000000;
        const int64_t frames = _writtenFrames - from;
        void *buffer = nullptr;
        std::size_t size = static_cast<std::size_t>(std::max<int64_t>(0, frames)) * kFrameBytes;
        if (frames > 0 && pa_stream_begin_write(_pStream, &buffer, &size) == 0 && buffer) {
            // The server library may offer less room than asked for. A shorter piece would not
            // reach the write position, so it is given back unused, as it is when refill declines.
            if (size >= static_cast<std::size_t>(frames) * kFrameBytes &&
                refill(static_cast<int16_t *>(buffer), static_cast<std::size_t>(frames), from)) {
                // The buffer can also be larger than asked. Cut to the queued frames, the write
                // ends exactly at the old write position, which is why _writtenFrames stays
                // unchanged.
                size = static_cast<std::size_t>(frames) * kFrameBytes;
                // At its absolute place: a seek relative to the write index
                // would leave the server waiting for bytes the client
                // thinks it has sent, and the queue shorter by them.
                written = pa_stream_write(_pStream, buffer, size, nullptr, from * kFrameBytes, PA_SEEK_ABSOLUTE) == 0;
            } else {
                pa_stream_cancel_write(_pStream);
            }
        }
    }
    pa_threaded_mainloop_unlock(_pLoop);
    return written;
}

// Can be called repeatedly and on a half-opened stream: a null _pLoop means there is nothing to
// do. It must not run on the loop thread, because stopping the loop waits for that thread, so the
// fill and failure functions may not call it.
void PulseStream::Close()
{
    if (!_pLoop)
        return;
    pa_threaded_mainloop_lock(_pLoop);
    if (_pStream) {
        // Removed before disconnecting, so that the stream's own ending is not reported through
        // OnState as a failure.
        pa_stream_set_write_callback(_pStream, nullptr, nullptr);
        pa_stream_set_underflow_callback(_pStream, nullptr, nullptr);
        pa_stream_set_state_callback(_pStream, nullptr, nullptr);
        pa_stream_disconnect(_pStream);
        pa_stream_unref(_pStream);
        _pStream = nullptr;
    }
    if (_pContext) {
        pa_context_disconnect(_pContext);
        pa_context_unref(_pContext);
        _pContext = nullptr;
    }
    // The lock has to be released before the stop, or the loop thread could not finish.
    pa_threaded_mainloop_unlock(_pLoop);
    pa_threaded_mainloop_stop(_pLoop);
    pa_threaded_mainloop_free(_pLoop);
    _pLoop = nullptr;
    // Cleared only now that the loop thread has ended and can no longer call them.
    _fill = nullptr;
    _failed = nullptr;
}

void PulseStream::OnState(pa_stream *stream, void *data)
{
    auto *self = static_cast<PulseStream *>(data);
    // The exchange lets one bad state through: a stream that fails and then terminates calls
    // _failed once.
    if (PA_STREAM_IS_GOOD(pa_stream_get_state(stream)) || self->_bFailed.exchange(true, std::memory_order_acq_rel))
        return;
    if (self->_failed)
        self->_failed();
}

void PulseStream::OnWrite(pa_stream *stream, std::size_t bytes, void *data)
{
    auto *self = static_cast<PulseStream *>(data);
    // Done in the first callback because the priority belongs to the thread that asks for it, here
    // the loop thread. If it is refused, the shape's raise function, where set, gets a try.
    if (!self->_bRaised) {
        self->_bRaised = true;
        if (!RaiseThisThread() && self->_shape.raise)
            self->_shape.raise();
    }
    // How long a frame written now waits before it is heard.
    int64_t aheadNs = 0;
    pa_usec_t latency = 0;
    int negative = 0;
    // If the latency is unknown or negative, aheadNs stays 0 and the frames are treated as heard
    // right away.
    if (pa_stream_get_latency(stream, &latency, &negative) == 0 && negative == 0)
        aheadNs = static_cast<int64_t>(latency) * 1000;
    // A request may take several rounds, since the buffer offered can be smaller than what is
    // left. Less than one frame left over ends the loop.
    while (bytes >= static_cast<std::size_t>(kFrameBytes)) {
        void *buffer = nullptr;
        std::size_t size = bytes;
        if (pa_stream_begin_write(stream, &buffer, &size) < 0 || !buffer ||
            size < static_cast<std::size_t>(kFrameBytes))
            break;
        // Keeps to what was requested and to whole frames: 10 bytes become 8, or 2 frames.
        size = std::min(size, bytes) / kFrameBytes * kFrameBytes;
        const std::size_t frames = size / kFrameBytes;
        self->_fill(static_cast<int16_t *>(buffer), frames, aheadNs);
        if (pa_stream_write(stream, buffer, size, nullptr, 0, PA_SEEK_RELATIVE) < 0)
            break;
        bytes -= size;
        // The next round's frames wait behind these: 441 frames at 44100 Hz add 10000000 ns.
        aheadNs += static_cast<int64_t>(frames) * 1000000000 / self->_iRateHz;
        self->_writtenFrames += static_cast<int64_t>(frames);
    }
    if (self->_writtenFrames >= self->_liveFrames)
        self->_bLive.store(true, std::memory_order_release);
}

void PulseStream::OnUnderflow(pa_stream *stream, void *data)
{
    auto *self = static_cast<PulseStream *>(data);
    self->_underruns.fetch_add(1, std::memory_order_relaxed);
    const double grown =
        std::min(self->_shape.maxTargetMs, self->_targetMs.load(std::memory_order_relaxed) * self->_shape.growth);
    // From 50 ms with growth 2 and a maximum of 100, the first underrun gives 100; a second one is
    // counted but changes nothing, as the target is at its cap.
    if (grown <= self->_targetMs.load(std::memory_order_relaxed))
        return;
    self->_targetMs.store(grown, std::memory_order_relaxed);
    pa_buffer_attr attr{};
    attr.maxlength = static_cast<uint32_t>(-1);
    attr.tlength = self->Bytes(grown);
    attr.prebuf = static_cast<uint32_t>(-1);
    attr.minreq = self->Bytes(self->_shape.requestMs);
    attr.fragsize = static_cast<uint32_t>(-1);
    // Nobody waits for the result; giving up the reference does not cancel the request.
    if (pa_operation *op = pa_stream_set_buffer_attr(stream, &attr, nullptr, nullptr))
        pa_operation_unref(op);
}
