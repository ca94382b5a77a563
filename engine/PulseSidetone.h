#pragma once
// The sidetone on a PulseAudio stream of its own (PipeWire serves the same
// protocol), with a server buffer that grows when it runs dry, and key edges
// written over what that buffer holds.
//
// 1. Open opens a stream of our own on the audio server (PulseStream) on
//    the sink whose description is the device name, asking for a target
//    length of kStartTargetMs in all, with requests of kRequestMs.
// 2. The server asks for sound; the write callback makes it from the key
//    state right then (SidetoneSynth, through SidetoneQueue, which keeps
//    what was queued).
// 3. A key edge does not wait behind what is queued: Key writes over the
//    queue from the frame being played (PulseStream::Overwrite) with what
//    SidetoneQueue::Remake makes: the queued frames up to kLeadMs ahead,
//    then the new key state, without a step. The edge is heard after about
//    the lead. Where the server cannot say what it plays (no timing yet)
//    the edge is heard after the queue, as the write callback makes it.
// 4. When the stream runs dry (an underrun, heard as a click inside a held
//    tone) the target length grows by half, up to kMaxTargetMs: a busy
//    machine costs a few milliseconds of queue instead of a click in every
//    character. Underruns() counts them. A longer queue no longer makes the
//    sidetone late, only what an edge has to write over.
// 5. Open returns once the stream is live (the server has taken
//    kLiveSeconds of sound beyond the first target length); StartMs says how
//    long it took.
// 6. The latency of a key-down runs from its time stamp to the moment its
//    first rising frame is heard: the time until the write that holds it,
//    plus how long that frame waits there (the lead, or the stream's latency
//    at the write callback).

#include "engine/ISidetone.h"
#include "engine/PulseStream.h"
#include "engine/SidetoneQueue.h"
#include "engine/SidetoneSynth.h"

#include <atomic>
#include <chrono>
#include <mutex>
#include <vector>

class PulseSidetone : public ISidetone {
public:
    // The length an idle null sink settles on anyway: starting lower costs two
    // underruns, each a click, in the first seconds of every sending practice.
    static constexpr double kStartTargetMs = 18.0;
    static constexpr double kMaxTargetMs = 20.0;
    static constexpr double kRequestMs = 2.0;
    static constexpr double kLiveSeconds = 0.025;
    // How far past the frame being played a key edge is written: the time
    // the server takes to take it and rewind its sink, with room to spare
    // on a busy machine (an edge the server takes later steps the sound).
    static constexpr double kLeadMs = 5.0;

    PulseSidetone() = default;
    ~PulseSidetone() override { PulseSidetone::Close(); }
    PulseSidetone(const PulseSidetone &) = delete;
    PulseSidetone &operator=(const PulseSidetone &) = delete;

    bool Open(const QString &deviceName, int rateHz) override;
    bool IsOpen() const override { return _stream.IsOpen(); }
    void SetToneHz(int toneHz) override { _synth.SetToneHz(toneHz); }
    void SetLevel(double level) override { _synth.SetLevel(level); }
    void Key(bool down, std::chrono::steady_clock::time_point at) override;
    void Close() override;

    int RateHz() const { return _stream.RateHz(); }
    double StartMs() const { return _stream.StartMs(); }
    bool IsLive() const { return _stream.IsLive(); }
    // Underruns since Open, as the server reported them.
    int Underruns() const { return _stream.Underruns(); }
    // The target length asked of the server now [ms].
    double TargetMs() const { return _stream.TargetMs(); }
    // The sink the stream plays on ("" before Open).
    QString SinkName() const { return _stream.SinkName(); }
    // Key edges written over the queue since Open.
    int Overwrites() const { return _overwrites.load(); }
    std::vector<double> TakeLatenciesMs() { return _synth.TakeLatenciesMs(); }

private:
    SidetoneSynth _synth;
    SidetoneQueue _queue{_synth};  // under the stream's lock
    int _iRateHz = 44100;
    std::atomic<int> _overwrites{0};
    std::mutex _openMutex;  // Open and Close against a key edge's overwrite

    static PulseStream::Shape StreamShape()
    {
        PulseStream::Shape shape;
        shape.streamName = "Sidetone";
        shape.startTargetMs = kStartTargetMs;
        shape.maxTargetMs = kMaxTargetMs;
        shape.requestMs = kRequestMs;
        shape.liveSeconds = kLiveSeconds;
        return shape;
    }
    PulseStream _stream{StreamShape()};
};
