#pragma once
// A playback stream of our own on PulseAudio (PipeWire serves the same
// protocol), whose sound is made the moment the server asks for it, with a
// server buffer that grows when it runs dry.
//
// 1. Open connects to the audio server, finds the sink whose description is
//    the device name (SDL lists sinks by their descriptions; an empty or
//    unknown name takes the default sink) and connects a 16-bit stereo
//    stream asking for a target length of the shape's startTargetMs in all,
//    with requests of requestMs. Every wait on the server is bounded
//    (kServerLimit), so a stalled or missing server fails Open instead of
//    holding the caller.
// 2. The server asks for sound; the fill function makes it right then, on
//    the stream's own thread, told how long a frame made now waits before
//    it is heard (the stream's latency at that write).
// 3. When the stream runs dry (an underrun, heard as a click or a gap) the
//    target length grows by the shape's growth (by half unless it says
//    otherwise), up to maxTargetMs, as careful PulseAudio clients do: a busy
//    machine costs a few milliseconds of latency instead of a gap every few
//    seconds. Underruns() counts them. The stream's
//    thread asks for a low real-time priority (10) where the process may
//    have one, as SDL does for its own audio thread; refused, it calls the
//    shape's raise function, where there is one.
// 4. Open returns once the stream is live: the server has taken liveSeconds
//    of sound beyond the first target length (an idle null sink renders up
//    to two seconds ahead, and a new stream waits for that lead first). The
//    wait is bounded (kLiveLimit); StartMs says how long it took.
// 5. A stream the server drops (its sink removed, the server gone) turns
//    IsFailed and calls the `onFailed` function given to Open, once, on the
//    stream's thread; the fill function is not called again.
// 6. SinkDescriptions lists the sinks by their descriptions, on a connection
//    of its own that is closed again.
// 7. DrainAndClose lets what the server still holds play out, as far as the
//    stream's latency reaches (at most kDrainLimit), before closing: the end
//    of a run is heard, not cut off.
// 7. Overwrite, from any thread, writes over what the server holds from the
//    frame being played now (frames are counted from the first one written)
//    to the end of what was written; the server rewinds its sink to play the
//    new frames. So a change can be heard soon instead of after all that is
//    queued, and the queue stays as long. Only a server that is PulseAudio
//    itself is asked to (ServerRewinds, by the name the server gives at
//    Open): a PulseAudio service on another sound server may not play the
//    frames it has passed on again, and splicing there could cut a tone's
//    rise; there Overwrite leaves the queue alone and answers false.

#include <QString>
#include <QStringList>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>

struct pa_context;
struct pa_stream;
struct pa_threaded_mainloop;

class PulseStream {
public:
    // Makes `frames` interleaved stereo frames into `values`; `aheadNs`: how
    // long the first of them waits before it is heard.
    using Fill = std::function<void(int16_t *values, std::size_t frames, int64_t aheadNs)>;
    // Makes the frames that replace those from `fromFrame` on; false: leave them.
    using Refill = std::function<bool(int16_t *values, std::size_t frames, int64_t fromFrame)>;
    struct Shape {
        const char *streamName = "Telvaro";
        double startTargetMs = 20.0;
        double maxTargetMs = 40.0;
        double requestMs = 5.0;
        double liveSeconds = 0.025;
        // The target length's factor on each underrun.
        double growth = 1.5;
        // Called once on the stream's thread where the real-time priority is refused.
        std::function<void()> raise;
    };
    static constexpr auto kServerLimit = std::chrono::milliseconds(2000);
    static constexpr auto kLiveLimit = std::chrono::milliseconds(2500);
    static constexpr auto kDrainLimit = std::chrono::milliseconds(500);
    // The stream's thread, as the system lists it.
    static constexpr const char *kThreadName = "TelvaroPulse";

    explicit PulseStream(Shape shape) : _shape(std::move(shape)), _targetMs(_shape.startTargetMs) {}
    ~PulseStream();
    PulseStream(const PulseStream &) = delete;
    PulseStream &operator=(const PulseStream &) = delete;

    bool Open(const QString &deviceName, int rateHz, Fill fill, std::function<void()> onFailed = {});
    // The descriptions of the server's sinks, as SDL lists them; empty when
    // no server answers within kServerLimit.
    static QStringList SinkDescriptions();
    bool IsOpen() const { return _pStream != nullptr; }
    void Close();
    void DrainAndClose();
    // False when nothing was overwritten (not live, no timing yet, nothing
    // queued, or refill left it).
    bool Overwrite(const Refill &refill);
    // Whether the server of that name plays frames it holds again when they
    // are written over: PulseAudio itself, not a service that speaks its
    // protocol for another sound server ("PulseAudio (on PipeWire 1.0.5)").
    static bool ServerRewinds(const char *serverName);
    // The audio server's name as it gave it at Open ("" before).
    QString ServerName() const { return _strServer; }

    int RateHz() const { return _iRateHz; }
    double StartMs() const { return _startMs; }
    bool IsLive() const { return _bLive.load(std::memory_order_acquire); }
    bool IsFailed() const { return _bFailed.load(std::memory_order_acquire); }
    // Underruns since Open, as the server reported them.
    int Underruns() const { return _underruns.load(std::memory_order_relaxed); }
    // The target length asked of the server now [ms].
    double TargetMs() const { return _targetMs.load(std::memory_order_relaxed); }
    // The sink the stream plays on ("" before Open, or on the default sink).
    QString SinkName() const { return _strSink; }

private:
    static void OnWrite(pa_stream *stream, std::size_t bytes, void *self);
    static void OnUnderflow(pa_stream *stream, void *self);
    static void OnState(pa_stream *stream, void *self);
    // Polls done() under the main loop's lock until it holds or the limit passes.
    bool WaitFor(const std::function<bool()> &done, std::chrono::milliseconds limit);
    uint32_t Bytes(double ms) const;

    const Shape _shape;
    Fill _fill;
    std::function<void()> _failed;
    pa_threaded_mainloop *_pLoop = nullptr;
    pa_context *_pContext = nullptr;
    pa_stream *_pStream = nullptr;
    int _iRateHz = 0;
    double _startMs = 0;
    QString _strSink;
    QString _strServer;
    bool _bServerRewinds = false;
    std::atomic<bool> _bLive{false};
    std::atomic<bool> _bFailed{false};
    std::atomic<int> _underruns{0};
    std::atomic<double> _targetMs;
    int64_t _writtenFrames = 0;  // main loop thread
    bool _bRaised = false;       // main loop thread: priority asked for
    int64_t _liveFrames = 0;
};
