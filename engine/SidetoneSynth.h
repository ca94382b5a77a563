#pragma once
// The sidetone's sound, made from the key state, for whichever stream plays it.
//
// 1. Key records an edge from any thread: the key state, and for a key-down
//    its time stamp and a count, so a key-down too short for the audio thread
//    to see still starts a rise and no keyed element is lost.
// 2. Fill, on the audio thread, keys the sidetone's voice on the tone
//    renderer (ToneRenderer) for the block: down while the key is, and for
//    the rest of the rise after a key-down it saw. The voice's envelope
//    steps one frame at a time up or down a raised-cosine ramp of 8 ms, so
//    the fall runs on after key-up; its sine starts at phase zero whenever
//    the envelope starts from silence; its level is the level (a quarter of
//    full scale, about -12 dBFS, unless set) times the learner's Volume
//    (OutputVolume).
// 3. The latency of a key-down runs from its time stamp to the moment the
//    block that holds its first rising frame is handed over, plus how long
//    that block waits ahead of the listener (aheadNs, as the stream reports
//    it; 0 where it cannot tell).
// 4. Reset, while no audio thread runs, forgets the envelope and the
//    key-downs not yet sounded.
// 5. Save and Restore, on the audio thread, take and put back where the
//    envelope and the sine stand and which key-downs were seen: a stream
//    that writes over sound it queued starts again from the moment it
//    overwrites, and the sound runs on from there without a step.

#include "engine/ToneRenderer.h"

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

class SidetoneSynth {
public:
    static constexpr double kDefaultLevel = 0.25;  // about -12 dBFS

    void SetToneHz(int toneHz) { _toneHz.store(toneHz, std::memory_order_relaxed); }
    void SetLevel(double level) { _level.store(level < 0 ? 0.0 : level > 1 ? 1.0 : level, std::memory_order_relaxed); }
    double Level() const { return _level.load(std::memory_order_relaxed); }
    void Key(bool down, std::chrono::steady_clock::time_point at);
    void Reset();
    // Interleaved stereo, frames of it.
    void Fill(int16_t *out, std::size_t frames, int rateHz, int64_t aheadNs);
    std::vector<double> TakeLatenciesMs();

    // Where the sound stands between two blocks: the key-downs seen, what is
    // left of a rise, and the voice on the renderer (its envelope and sine).
    struct Voice {
        uint32_t seenDownCount = 0;
        int holdFrames = 0;
        ToneRenderer tones;
        int voice = 0;
    };
    void Save(Voice &into) const
    {
        into.seenDownCount = _seenDownCount;
        into.holdFrames = _iHoldFrames;
        into.tones = _tones;
        into.voice = _iVoice;
    }
    void Restore(const Voice &voice)
    {
        _seenDownCount = voice.seenDownCount;
        _iHoldFrames = voice.holdFrames;
        _tones = voice.tones;
        _iVoice = voice.voice;
    }

private:
    std::atomic<bool> _bDown{false};
    std::atomic<uint32_t> _downCount{0};
    std::atomic<int> _toneHz{800};
    std::atomic<double> _level{kDefaultLevel};

    // Audio thread only.
    uint32_t _seenDownCount = 0;
    int _iHoldFrames = 0;  // a seen key-down sounds at least the rise
    ToneRenderer _tones;   // one open voice, keyed a block at a time
    int _iVoice = 0;

    std::mutex _latencyMutex;
    std::vector<double> _latenciesMs;
    std::vector<int64_t> _pendingDownNs;  // key-downs not yet sounded [ns, steady clock]
};
