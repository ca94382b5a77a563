#pragma once
// The sidetone on a PulseAudio stream of its own (PipeWire serves the same
// protocol), with a server buffer that grows when it runs dry.
//
// 1. Open opens a stream of our own on the audio server (PulseStream) on
//    the sink whose description is the device name, asking for a target
//    length of kStartTargetMs in all, with requests of kRequestMs.
// 2. The server asks for sound; the write callback makes it from the key
//    state (SidetoneSynth) right then, so a key-down is heard after what is
//    already queued: about the target length.
// 3. When the stream runs dry (an underrun, heard as a click inside a held
//    tone) the target length grows by half, up to kMaxTargetMs: a busy
//    machine costs a few milliseconds of latency instead of a click in every
//    character. Underruns() counts them.
// 4. Open returns once the stream is live (the server has taken
//    kLiveSeconds of sound beyond the first target length); StartMs says how
//    long it took.
// 5. The latency of a key-down runs from its time stamp to the moment its
//    first rising frame is heard: the time until the write callback takes it,
//    plus the stream's latency (queued sound and the sink's own) at that write.

#include "engine/ISidetone.h"
#include "engine/PulseStream.h"
#include "engine/SidetoneSynth.h"

#include <chrono>
#include <vector>

class PulseSidetone : public ISidetone {
public:
    // The length an idle null sink settles on anyway: starting lower costs two
    // underruns, each a click, in the first seconds of every sending practice.
    static constexpr double kStartTargetMs = 18.0;
    static constexpr double kMaxTargetMs = 20.0;
    static constexpr double kRequestMs = 2.0;
    static constexpr double kLiveSeconds = 0.025;

    PulseSidetone() = default;
    ~PulseSidetone() override { Close(); }
    PulseSidetone(const PulseSidetone &) = delete;
    PulseSidetone &operator=(const PulseSidetone &) = delete;

    bool Open(const QString &deviceName, int rateHz) override;
    bool IsOpen() const override { return _stream.IsOpen(); }
    void SetToneHz(int toneHz) override { _synth.SetToneHz(toneHz); }
    void SetLevel(double level) override { _synth.SetLevel(level); }
    void Key(bool down, std::chrono::steady_clock::time_point at) override { _synth.Key(down, at); }
    void Close() override { _stream.Close(); }

    int RateHz() const { return _stream.RateHz(); }
    double StartMs() const { return _stream.StartMs(); }
    bool IsLive() const { return _stream.IsLive(); }
    // Underruns since Open, as the server reported them.
    int Underruns() const { return _stream.Underruns(); }
    // The target length asked of the server now [ms].
    double TargetMs() const { return _stream.TargetMs(); }
    // The sink the stream plays on ("" before Open).
    QString SinkName() const { return _stream.SinkName(); }
    std::vector<double> TakeLatenciesMs() { return _synth.TakeLatenciesMs(); }

private:
    SidetoneSynth _synth;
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
