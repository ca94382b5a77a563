#pragma once
// The sound card on SDL2 audio: the device the product plays through.
//
// 1. The device list is SDL's list of output devices (on PulseAudio and
//    PipeWire the sinks' descriptions); the audio subsystem is started on the
//    first use and stopped with the object.
// 2. Open takes a device by index for 16-bit signed stereo at the requested
//    rate. SDL is not allowed to convert anything: a device that takes another
//    rate, format or channel count is closed again and reported as BadFormat.
// 3. Write appends the buffer to a queue that SDL's callback streams from, on
//    SDL's audio thread. IsDone decides when the buffer counts as played (see
//    SdlAudioDevice.cpp) early enough that the next buffer joins the queue
//    before the device runs dry, so the device plays the pieces back to back.
//    The callback signals that moment: WaitForDone sleeps on a condition
//    variable until it comes, and the wake-up function (SetWakeUp) is called
//    from the audio thread, so nobody polls.
// 4. A device that disappears or stops taking samples never holds the caller:
//    IsDone turns true after the buffer's own duration plus one second at the
//    latest, and from then on buffers only keep real time without sound until
//    the device takes samples again or another device is opened. Closing a
//    device that vanished also stops the audio subsystem (where this object
//    started it), so the next use starts it afresh and finds a restarted
//    server.
// 5. Beep mixes a short tone from the tone renderer (PlayQueue::Beep), with
//    5 ms edges at a quarter of full scale, into the blocks the callback
//    hands over, on top of the queued sound.
// 6. ToneEndsAt and NextWriteSoundsAt reckon the played position from the
//    callbacks: the frames handed to the device follow each other at its
//    rate from an anchor that leaves out the callbacks' wake-up delays, and
//    sound a fixed latency after they are handed over; see
//    SdlAudioDevice.cpp. A device that is lost times the tones by the clock
//    from the write (and cannot say when a new piece would sound).

#include "engine/IAudioDevice.h"
#include "engine/PlayQueue.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

class PulseStream;

class SdlAudioDevice : public IAudioDevice {
public:
    // The size of the device's block, which sets how often SDL's audio thread
    // and the audio server wake up. Interactive (about 93 ms) answers a key
    // within a block or two; Relaxed takes blocks twice as long, for a
    // program that plays a text through and has nobody to answer, and the
    // server asks for sound about a third as often. Quick (about 35 ms) is
    // for practice whose own keying must sound soon after a key, as in a
    // pileup, made by a renderer as the device asks for it (StartPulling).
    // Gapless each way.
    enum class Latency { Interactive, Relaxed, Quick };
    explicit SdlAudioDevice(Latency latency = Latency::Interactive);
    // The block asked of SDL, in frames: a power of two, but for Quick.
    static int BlockFramesFor(int rateHz, Latency latency);
    ~SdlAudioDevice() override;
    SdlAudioDevice(const SdlAudioDevice &) = delete;
    SdlAudioDevice &operator=(const SdlAudioDevice &) = delete;

    int DeviceCount() override;
    QString DeviceName(int index) override;

    int Open(int index, int rateHz) override;
    bool Write(const int16_t *values, std::size_t count) override;
    bool WritePiece(const int16_t *values, std::size_t count, std::size_t soundingCount) override;
    bool IsDone() override;
    bool Reset() override;
    bool Close() override;
    TimePoint CheckAgainAt() override;
    void WaitForDone(TimePoint deadline) override;
    void SetWakeUp(std::function<void()> wakeUp) override;
    std::optional<TimePoint> ToneEndsAt() override;
    std::optional<TimePoint> NextWriteSoundsAt() override;
    // On: the next Open takes Quick blocks whatever the object was made with.
    bool SetQuickResponse(bool on) override;
    // As SDL raises its own audio thread: a lower nice value, by itself where
    // allowed, else through RealtimeKit.
    bool RaiseFeederPriority() override;
    // On PulseAudio (or PipeWire) with Quick blocks and nothing queued, the
    // renderer runs on a stream of our own (PulseStream), asked for
    // kPullRequestMs at a time with kPullTargetMs in all, while SDL's stream
    // rests; elsewhere on SDL's thread, right behind the queue. A machine
    // that stalls every thread now and then (a busy virtual machine was seen
    // to hold even real-time threads for 25 to 55 ms) runs the stream dry
    // once; it then grows at once to kPullMaxTargetMs and rides out the
    // stalls that follow. A quiet machine keeps kPullTargetMs.
    static constexpr double kPullTargetMs = 50.0;
    static constexpr double kPullMaxTargetMs = 100.0;
    static constexpr double kPullRequestMs = 10.0;
    bool StartPulling(Render render) override;
    bool IsPulling() const override { return _play.IsRendering(); }
    void StopPulling() override;

    // Waits until everything written has reached the speaker (the queue is
    // empty and the device's buffers have had time to play out), at most the
    // queued sound's duration plus one second. For a program about to close
    // the device right after its last piece.
    void Drain();

    // The device's own block, and how much queued sound still counts as
    // "played" once the tones are through (both in frames; 0 while closed).
    int BufferFrames() const { return _iBufferFrames; }
    int LeadFrames() const { return _play.LeadFrames(); }
    // How often the device ran out of queued sound after playing some since
    // Open: once at the end of every run, more often when the caller came
    // back too late and silence was added.
    int DryRuns() const { return _play.DryRuns(); }
    // Frames written but not yet taken by the device.
    int64_t PendingFrames();
    // The device disappeared or stopped taking samples; buffers keep time only.
    bool IsLost() const { return _play.IsGone() || _play.IsStalled() || IsGone(); }
    // SDL reports the device disconnected (its server or sink vanished).
    bool IsGone() const override;
    // The device stopped taking samples (a frozen server); fed again once it takes them.
    bool IsStalled() const override { return _play.IsStalled(); }
    // The renderer runs on the stream of our own (see StartPulling).
    bool PullsOnOwnStream() const;
    // The underruns of the last stream of our own since Open, and its
    // target length [ms] at the end (or now, while it plays); 0 without one.
    int OwnStreamUnderruns() const;
    double OwnStreamTargetMs() const;
    bool Beep(int toneHz, int durationMs) override;

private:
    using Clock = std::chrono::steady_clock;

    static void Callback(void *self, uint8_t *stream, int lengthBytes);
    void Fill(int16_t *out, std::size_t count);
    bool StartAudio();
    bool StartOwnStream();
    // The blocks the device opens with: Quick when asked for, else its own.
    Latency BlockLatency() const { return _bQuick ? Latency::Quick : _latency; }
    // SDL reports the device disconnected: the queue then only keeps time.
    void NoteIfGone();

    const Latency _latency;
    bool _bQuick = false;
    bool _bAudioStarted = false;
    uint32_t _dev = 0;  // SDL_AudioDeviceID; 0 while closed
    int _iRateHz = 0;
    int _iBufferFrames = 0;
    // What was written, taken by SDL's callback (or the stream of our own).
    PlayQueue _play;
    // The stream of our own: open while the renderer runs on it (SDL's is
    // paused), kept closed afterwards for its account until the next Open.
    std::unique_ptr<PulseStream> _pOwnStream;
    std::atomic<bool> _bOwnStreamFailed{false};
    QString _strDeviceName;  // SDL's name of the open device
};
