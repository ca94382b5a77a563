#pragma once
// The sidetone on a PulseAudio stream of its own (PipeWire serves the same
// protocol), with a server buffer that grows when it runs dry.
//
// 1. Open connects to the audio server, finds the sink whose description is
//    the device name (SDL lists sinks by their descriptions; an empty or
//    unknown name takes the default sink) and connects a 16-bit stereo
//    stream asking for a target length of kStartTargetMs in all, with
//    requests of kRequestMs. Every wait on the server is bounded
//    (kServerLimit), so a stalled or missing server fails Open instead of
//    holding the caller.
// 2. The server asks for sound; the write callback makes it from the key
//    state (SidetoneSynth) right then, so a key-down is heard after what is
//    already queued: about the target length.
// 3. When the stream runs dry (an underrun, heard as a click inside a held
//    tone) the target length grows by half, up to kMaxTargetMs, as careful
//    PulseAudio clients do: a busy machine costs a few milliseconds of
//    latency instead of a click in every character. Underruns() counts them.
//    The stream's thread asks for a low real-time priority (10) where the
//    process may have one, as SDL does for its own audio thread.
// 4. Open returns once the stream is live: the server has taken kLiveSeconds
//    of sound beyond the first target length (an idle null sink renders up
//    to two seconds ahead, and a new stream waits for that lead first). The
//    wait is bounded (kLiveLimit); StartMs says how long it took.
// 5. The latency of a key-down runs from its time stamp to the moment its
//    first rising frame is heard: the time until the write callback takes it,
//    plus the stream's latency (queued sound and the sink's own) at that write.

#include "engine/ISidetone.h"
#include "engine/SidetoneSynth.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <vector>

struct pa_context;
struct pa_stream;
struct pa_threaded_mainloop;

class PulseSidetone : public ISidetone {
public:
    // The length an idle null sink settles on anyway: starting lower costs two
    // underruns, each a click, in the first seconds of every sending practice.
    static constexpr double kStartTargetMs = 18.0;
    static constexpr double kMaxTargetMs = 20.0;
    static constexpr double kRequestMs = 2.0;
    static constexpr double kLiveSeconds = 0.025;
    static constexpr auto kServerLimit = std::chrono::milliseconds(2000);
    static constexpr auto kLiveLimit = std::chrono::milliseconds(2500);

    PulseSidetone() = default;
    ~PulseSidetone() override;
    PulseSidetone(const PulseSidetone &) = delete;
    PulseSidetone &operator=(const PulseSidetone &) = delete;

    bool Open(const QString &deviceName, int rateHz) override;
    bool IsOpen() const override { return _pStream != nullptr; }
    void SetToneHz(int toneHz) override { _synth.SetToneHz(toneHz); }
    void SetLevel(double level) override { _synth.SetLevel(level); }
    void Key(bool down, std::chrono::steady_clock::time_point at) override { _synth.Key(down, at); }
    void Close() override;

    int RateHz() const { return _iRateHz; }
    double StartMs() const { return _startMs; }
    bool IsLive() const { return _bLive.load(std::memory_order_acquire); }
    // Underruns since Open, as the server reported them.
    int Underruns() const { return _underruns.load(std::memory_order_relaxed); }
    // The target length asked of the server now [ms].
    double TargetMs() const { return _targetMs.load(std::memory_order_relaxed); }
    // The sink the stream plays on ("" before Open).
    QString SinkName() const { return _strSink; }
    std::vector<double> TakeLatenciesMs() { return _synth.TakeLatenciesMs(); }

private:
    static void OnWrite(pa_stream *stream, std::size_t bytes, void *self);
    static void OnUnderflow(pa_stream *stream, void *self);
    // Polls done() under the main loop's lock until it holds or the limit passes.
    bool WaitFor(const std::function<bool()> &done, std::chrono::milliseconds limit);
    uint32_t Bytes(double ms) const;

    SidetoneSynth _synth;
    pa_threaded_mainloop *_pLoop = nullptr;
    pa_context *_pContext = nullptr;
    pa_stream *_pStream = nullptr;
    int _iRateHz = 0;
    double _startMs = 0;
    QString _strSink;
    std::atomic<bool> _bLive{false};
    std::atomic<int> _underruns{0};
    std::atomic<double> _targetMs{kStartTargetMs};
    int64_t _writtenFrames = 0;  // main loop thread
    bool _bRaised = false;       // main loop thread: priority asked for
    int64_t _liveFrames = 0;
};
