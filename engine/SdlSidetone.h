#pragma once
// The sidetone on an SDL2 stream of its own, beside the practice output.
//
// 1. Open starts the audio subsystem (counted, so it lives beside the practice
//    output's) and opens the named device with a device block of bufferFrames
//    (128 frames: about 3 ms at 44100 Hz); an empty name, or a name SDL does
//    not know, takes the default device.
// 2. SDL's callback makes every frame from the key state: an envelope that
//    steps one frame at a time up or down a raised-cosine ramp of 8 ms, times
//    a sine that starts at phase zero whenever the envelope starts from
//    silence. A key-down too short for the callback to see still starts a
//    rise, so no keyed element is lost.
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
    void SetToneHz(int toneHz) override { _toneHz.store(toneHz, std::memory_order_relaxed); }
    void Key(bool down, std::chrono::steady_clock::time_point at) override;
    void Close() override;

    int RateHz() const { return _iRateHz; }
    int BufferFrames() const { return _iBufferFrames; }
    // How long the last Open waited for the stream to go live [ms].
    double StartMs() const { return _startMs; }
    // Whether the stream went live within the bound.
    bool IsLive() const { return _callbacks.load(std::memory_order_acquire) >= LiveBlocks(); }
    std::vector<double> TakeLatenciesMs();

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

    std::atomic<bool> _bDown{false};
    std::atomic<uint32_t> _downCount{0};
    std::atomic<int> _toneHz{800};

    // Audio thread only.
    uint32_t _seenDownCount = 0;
    int _iRamp = 0;        // frames up the ramp, 0..ramp length
    int _iHoldFrames = 0;  // a seen key-down sounds at least the rise
    double _phase = 0;

    std::mutex _latencyMutex;
    std::vector<double> _latenciesMs;
    std::vector<int64_t> _pendingDownNs;  // key-downs not yet sounded [ns, steady clock]
};
