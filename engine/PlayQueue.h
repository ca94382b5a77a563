#pragma once
// The sound written to a device, waiting for the device to ask for it.
//
// 1. The engine's thread writes pieces (Write); the device's own thread
//    (SDL's callback, a PulseAudio stream's write request) takes them block
//    by block as it needs them (Pull), back to back, nothing inserted. What
//    the queue cannot give is made by a renderer, when one is set
//    (SetRender), right behind it on the same thread; what neither gives is
//    silence (a dry run, counted once each time sound ran out).
// 2. A piece counts as played (IsDone) once its last tone is no more than
//    the tone lead beyond what was taken and no more than the lead is still
//    queued, the piece's own silence behind its tones not counted once the
//    device has begun to take the piece (a pause, silence only, waits until
//    no more than the lead is left of it): the
//    caller then makes the next piece while the rest plays, so the device
//    goes from one to the next without a frame added, and hears that the
//    tones are through before they stop sounding, not a character gap
//    later. The puller announces that moment once a piece: it wakes
//    WaitForDone and calls the wake-up function, from its own thread.
// 3. The watch: a queue not taken within its own length plus kWatchGrace
//    (kStartGrace while the device has not yet got going) counts as stalled:
//    it is dropped and pieces keep time by the clock until the device takes
//    sound again. A device that is gone (MarkGone) only keeps time.
// 4. The played position: every frame handed over plays 1/rate after the one
//    before. The puller says when the first frame of each block is heard;
//    for a callback whose own wake-up is late now and then (Timing::Callback)
//    the earliest such offset over the last two windows of kAnchorWindow
//    blocks is kept, leaving out blocks that come in a burst; a stream that
//    reports its own latency (Timing::Reported) is taken at its word.
//    ToneEndsAt and NextWriteSoundsAt read it.
// 5. Beep mixes a short tone from the tone renderer (ToneRenderer), with
//    kBeepEdgeMs edges at kBeepLevel of full scale (times the learner's
//    Volume), into the blocks pulled, on top of whatever plays: not queued,
//    not recorded.

#include "engine/IAudioDevice.h"
#include "engine/ToneRenderer.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <vector>

class PlayQueue {
public:
    using Clock = std::chrono::steady_clock;
    using TimePoint = Clock::time_point;
    enum class Timing { Callback, Reported };
    static constexpr int kChannels = 2;
    static constexpr int kAnchorWindow = 32;
    static constexpr auto kWatchGrace = std::chrono::seconds(1);
    static constexpr auto kStartGrace = std::chrono::seconds(3);
    // Blocks taken before the device counts as going (point 3).
    static constexpr int kLiveBlocks = 4;

    // Empty and idle, for a device that opened at rateHz.
    void Start(int rateHz, int toneLeadFrames, int leadFrames);
    // Closed: everything dropped, IsStarted false.
    void Stop();
    bool IsStarted() const { return _iRateHz > 0; }

    // --- the engine's thread ---
    // soundingCount: where the piece's tones end (a piece mixed with noise); else its last non-zero value.
    void Write(const int16_t *values, std::size_t count, std::optional<std::size_t> soundingCount = {});
    bool IsDone();
    TimePoint CheckAgainAt() const;
    void WaitForDone(TimePoint deadline);
    void SetWakeUp(std::function<void()> wakeUp);
    std::optional<TimePoint> ToneEndsAt();
    std::optional<TimePoint> NextWriteSoundsAt();
    // Drops what is queued; the piece in play counts as played.
    void Reset();
    // Waits until the device took everything written (at most its length
    // plus kWatchGrace); false when it stopped taking sound.
    bool WaitTaken();
    // Waits until the device took `blocks` blocks since Start, or until `until`.
    void WaitForBlocks(int blocks, TimePoint until);
    // The device is gone: from now on pieces only keep time.
    void MarkGone();
    bool IsGone() const { return _bGone; }
    bool IsStalled() const { return _bStalled; }
    int64_t PendingFrames();
    int DryRuns() const { return _dryRuns.load(std::memory_order_relaxed); }
    int Blocks() const { return _blocks.load(std::memory_order_relaxed); }
    int LeadFrames() const { return _iLeadFrames; }
    void NotifyAll() { _changed.notify_all(); }

    // --- either thread ---
    // The renderer behind the queue (point 1); its short block ends it.
    void SetRender(IAudioDevice::Render render);
    // After it returns the renderer is not called again.
    void ClearRender();
    bool IsRendering() const { return _bRendering.load(); }
    // Nothing queued and nothing rendered.
    bool IsIdle();

    // A short tone over what plays (point 5); false for a tone or length of 0 or less.
    static constexpr int kBeepEdgeMs = 5;
    static constexpr double kBeepLevel = 0.25;  // about -12 dBFS
    bool Beep(int toneHz, int durationMs);

    // --- the device's thread ---
    // Fills `frames` stereo frames; `heardAt`: when the first of them is heard.
    void Pull(int16_t *out, std::size_t frames, TimePoint heardAt, Timing timing);

private:
    bool DoneLocked() const;
    void DropLocked();
    TimePoint SoundsAtLocked(int64_t frame, bool startOfFrame) const;
    void MixBeepLocked(int16_t *out, std::size_t count);

    int _iRateHz = 0;
    int _iToneLeadFrames = 0;
    int _iLeadFrames = 0;

    // Shared with the puller, under _mutex. Frame counters run from Start.
    std::mutex _mutex;
    std::condition_variable _changed;
    std::vector<int16_t> _queue;  // interleaved; [_readPos, end) not yet taken
    std::size_t _readPos = 0;     // in values
    int64_t _queuedFrames = 0;
    int64_t _takenFrames = 0;
    int64_t _toneEndFrame = 0;      // one past the last sounding frame of the last piece
    int64_t _ownSilenceFrames = 0;  // the silence behind the last piece's tones (0 for a pause)
    int64_t _pieceStartFrame = 0;   // where the last piece begins
    bool _bStreaming = false;       // sound was queued since the queue last ran out
    bool _bDoneSignalled = true;
    std::function<void()> _wakeUp;
    // The played position (point 4).
    int64_t _deviceFrames = 0;   // frames handed to the device
    int64_t _deviceAtTaken = 0;  // where queue frame _takenFrames sits among them
    int64_t _anchorNs = 0;       // when device frame 0 was heard
    int64_t _windowMinNs = 0;
    int _windowBlocks = 0;
    TimePoint _lastPullAt{};
    bool _bAnchored = false;
    // The beep (under _mutex): a voice on a tone renderer of its own.
    ToneRenderer _beep;
    ToneShape _beepShape;
    int _iBeepVoice = 0;
    std::atomic<int> _dryRuns{0};
    std::atomic<int> _blocks{0};

    // The renderer, held while it renders.
    std::mutex _renderMutex;
    IAudioDevice::Render _render;
    std::atomic<bool> _bRendering{false};

    // The engine's thread: the watch.
    bool _bGone = false;
    bool _bStalled = false;
    int64_t _takenAtWrite = 0;
    TimePoint _nominalEnd{};      // write time + the piece's own length
    TimePoint _nominalToneEnd{};  // write time + its tones
    TimePoint _watch{};           // write time + what is queued + grace
};
