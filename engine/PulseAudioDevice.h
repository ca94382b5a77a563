#pragma once
// The sound card on a PulseAudio stream of our own (PipeWire serves the same
// protocol): the sibling of SdlAudioDevice on a machine with such a server.
//
// 1. The device list is the server's sinks, by their descriptions (the names
//    SDL gives them too, so a stored choice means the same sink on either).
// 2. Open connects a stream (PulseStream) to the sink for 16-bit stereo at
//    the rate asked, the server holding kTargetMs, taken kRequestMs at a
//    time: short enough for practice that answers a key with sound, so there
//    is no second, quicker way to open. A stream that runs dry (a machine
//    that held every thread) grows at once to kMaxTargetMs. It answers
//    BadDeviceId for an index not listed, NoDriver where no server answers.
// 3. What is written goes to a PlayQueue that the stream's thread takes from
//    as the server asks for sound, so the pieces play back to back; a
//    renderer (StartPulling) runs on that thread right behind the queue.
//    The played position is the stream's own: the server tells how long a
//    frame written now waits before it is heard.
// 4. A stream the server drops (its sink removed, the server gone) makes the
//    device gone; pieces then keep time by the clock until a new Open.
// 5. Beep mixes a short tone over what plays, as SDL's device does (PlayQueue).

#include "engine/IAudioDevice.h"
#include "engine/PlayQueue.h"

#include <QStringList>
#include <atomic>
#include <memory>
#include <utility>

class PulseStream;

class PulseAudioDevice : public IAudioDevice {
public:
    static constexpr double kTargetMs = 50.0;
    static constexpr double kMaxTargetMs = 100.0;
    static constexpr double kRequestMs = 10.0;
    // The margin of queued sound, beyond two requests, when a piece counts as played.
    static constexpr int kLeadMarginMs = 100;

    // sinksSeen: the server's sinks as the caller just listed them (see
    // Sinks); the first DeviceCount takes them instead of asking again.
    explicit PulseAudioDevice(QStringList sinksSeen = {});
    ~PulseAudioDevice() override;
    PulseAudioDevice(const PulseAudioDevice &) = delete;
    PulseAudioDevice &operator=(const PulseAudioDevice &) = delete;

    // The server's sinks by their descriptions; empty where no server
    // answers (the product then plays through SDL instead).
    static QStringList Sinks();

    int DeviceCount() override;
    QString DeviceName(int index) override;
    int Open(int index, int rateHz) override;
    bool Write(const int16_t *values, std::size_t count) override;
    bool WritePiece(const int16_t *values, std::size_t count, std::size_t soundingCount) override;
    bool IsDone() override;
    bool Reset() override;
    bool Close() override;
    bool IsGone() const override;
    bool IsStalled() const override { return _play.IsStalled(); }
    std::optional<TimePoint> ToneEndsAt() override;
    std::optional<TimePoint> NextWriteSoundsAt() override;
    TimePoint CheckAgainAt() override { return _play.CheckAgainAt(); }
    void WaitForDone(TimePoint deadline) override { _play.WaitForDone(deadline); }
    void SetWakeUp(std::function<void()> wakeUp) override { _play.SetWakeUp(std::move(wakeUp)); }
    bool RaiseFeederPriority() override;
    bool StartPulling(Render render) override;
    bool IsPulling() const override { return _play.IsRendering(); }
    void StopPulling() override { _play.ClearRender(); }
    bool Beep(int toneHz, int durationMs) override { return IsOpen() && !IsGone() && _play.Beep(toneHz, durationMs); }

    // Waits until everything written has been heard (at most its length plus a second).
    void Drain();
    int DryRuns() const { return _play.DryRuns(); }
    int64_t PendingFrames() { return _play.PendingFrames(); }
    int LeadFrames() const { return _play.LeadFrames(); }
    // The stream's request, in frames (0 while closed).
    int BufferFrames() const { return _iRateHz * static_cast<int>(kRequestMs) / 1000; }
    // The stream's underruns since Open, and its target length now [ms].
    int Underruns() const;
    double TargetMs() const;
    bool IsOpen() const { return _iRateHz > 0; }

private:
    int _iRateHz = 0;
    QStringList _sinks;
    bool _bSinksFresh = false;  // _sinks as listed at construction, not yet counted
    PlayQueue _play;
    std::unique_ptr<PulseStream> _pStream;
    std::atomic<bool> _bFailed{false};
};
