#pragma once
// The sidetone on an SDL2 stream of its own, beside the practice output.
//
// 1. Open starts the audio subsystem (counted, so it lives beside the practice
//    output's) and opens the named device with a device block of bufferFrames
//    (128 frames: about 3 ms at 44100 Hz); an empty name, or a name SDL does
//    not know, takes the default device.
// 2. SDL's callback makes every frame from the key state (SidetoneSynth:
//    8 ms raised-cosine edges, a quarter of full scale by default). SDL asks
//    the server for a buffer of one block and cannot grow it, so a busy
//    machine breaks a held tone up; the product plays the sidetone on
//    PulseAudio directly where it can (PulseSidetone) and on SDL elsewhere.
// 3. Open returns once the stream is live: the server has taken more blocks
//    than it can hold ahead of the speaker, so a key-down from then on is
//    sounded by the next block. An audio server may hold a new stream back
//    first: PulseAudio's null sink, idle, renders up to two seconds ahead
//    and can then rewind only as much as the new stream's small latency, so
//    the stream's first blocks wait for that rendered lead to run out. The
//    wait is bounded (kLiveLimit); StartMs says how long it took.
// 4. The latency of each key-down is measured from the time stamp of the
//    edge to the moment the callback that holds its first rising frame
//    returns it to the device; TakeLatenciesMs gives the figures.

#include "engine/ISidetone.h"
#include "engine/SidetoneSynth.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <vector>

class SdlSidetone : public ISidetone {
public:
    explicit SdlSidetone(int bufferFrames = 128);
    ~SdlSidetone() override;
    SdlSidetone(const SdlSidetone &) = delete;
    SdlSidetone &operator=(const SdlSidetone &) = delete;

    bool Open(const QString &deviceName, int rateHz) override;
    bool IsOpen() const override { return _dev != 0; }
    void SetToneHz(int toneHz) override { _synth.SetToneHz(toneHz); }
    void SetLevel(double level) override { _synth.SetLevel(level); }
    void Key(bool down, std::chrono::steady_clock::time_point at) override;
    void Close() override;

    int RateHz() const { return _iRateHz; }
    int BufferFrames() const { return _iBufferFrames; }
    // How long the last Open waited for the stream to go live [ms].
    double StartMs() const { return _startMs; }
    // Whether the stream went live within the bound.
    bool IsLive() const { return _callbacks.load(std::memory_order_acquire) >= LiveBlocks(); }
    std::vector<double> TakeLatenciesMs() { return _synth.TakeLatenciesMs(); }

private:
    static void Callback(void *self, uint8_t *stream, int lengthBytes);
    void Fill(int16_t *out, std::size_t frames);
    int LiveBlocks() const;

    int _iWantFrames;
    bool _bAudioStarted = false;
    uint32_t _dev = 0;
    int _iRateHz = 0;
    int _iBufferFrames = 0;
    double _startMs = 0;

    std::atomic<int> _callbacks{0};  // blocks handed to the device since Open
    std::mutex _liveMutex;
    std::condition_variable _liveChanged;

    SidetoneSynth _synth;
};
