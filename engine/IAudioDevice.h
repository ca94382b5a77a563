#pragma once
// The sound-card service the engine plays through.
//
// 1. The device list is indexed from 0; DeviceName gives the name the learner
//    sees in the Device list.
// 2. Open takes a device by index for 16-bit signed stereo PCM at rateHz,
//    without any format conversion, and answers with one of OpenResult.
// 3. Exactly one buffer is in play at a time: Write queues it, and it has
//    been played once IsDone says so. The caller does not poll: it sleeps in
//    WaitForDone, which returns when IsDone may have turned true (a device
//    that follows its own progress signals that moment; the default looks
//    again after CheckAgainAt), or waits elsewhere - in the window's event
//    loop - and is woken by the function given to SetWakeUp.
// 4. Reset drops what is queued; Close gives the device back.
// 5. IsGone says the device went away (its server or sink vanished) and only
//    a new Open can bring the sound back (a device that merely stalls is not
//    gone: it plays on by itself; IsStalled says it has stopped taking sound
//    for now). Beep sounds a short tone over
//    whatever plays, not recorded and not queued; false where the device
//    cannot (the caller then beeps its own way).
// 6. ToneEndsAt tells, by the device's played position, the moment the tones
//    of the last buffer written stop sounding at its output (trailing
//    silence not counted); it may still lie ahead. Empty where the device
//    cannot tell; the caller then takes the moment IsDone turned true.
//    NextWriteSoundsAt tells, alike, when a buffer written now would start
//    sounding (behind what is queued), for a caller that wants a piece to
//    start at a given moment.
// 7. StartPulling turns the device around for a renderer on the device's own
//    thread (a pileup's mix): the sound is made as the device needs it
//    instead of queued ahead, so it answers a key a block sooner or more.
//
// The product plugs in the SDL2 device; tests plug in fakes that record or
// keep real time without sound.

#include <QString>
#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <thread>

class IAudioDevice {
public:
    // What Open answers; each failure has its message for the learner
    // (KestSoundCardTX). A device maps its platform's own errors onto these.
    enum OpenResult : int {
        Ok = 0,
        GenericError,  // "An Error occured !"
        BadDeviceId,
        Allocated,  // in use by another program
        NoDriver,
        NoMemory,
        BadFormat,  // the rate, format or channels are not taken as they are
    };

    virtual ~IAudioDevice() = default;

    virtual int DeviceCount() = 0;
    virtual QString DeviceName(int index) = 0;

    virtual int Open(int index, int rateHz) = 0;
    // Queues one buffer of interleaved left/right values (count is even).
    // False when the device refuses it; then IsDone must not be waited for.
    virtual bool Write(const int16_t *values, std::size_t count) = 0;
    // Write, for a piece mixed with band noise: only its first soundingCount
    // values carry the piece's tones; what follows is its closing gap, which
    // a device may treat as it treats trailing silence.
    virtual bool WritePiece(const int16_t *values, std::size_t count, std::size_t soundingCount)
    {
        (void)soundingCount;
        return Write(values, count);
    }
    virtual bool IsDone() = 0;
    virtual bool Reset() = 0;
    virtual bool Close() = 0;
    virtual bool IsGone() const { return false; }
    virtual bool IsStalled() const { return false; }
    virtual bool Beep(int toneHz, int durationMs)
    {
        (void)toneHz;
        (void)durationMs;
        return false;
    }

    using TimePoint = std::chrono::steady_clock::time_point;
    virtual std::optional<TimePoint> ToneEndsAt() { return std::nullopt; }
    virtual std::optional<TimePoint> NextWriteSoundsAt() { return std::nullopt; }
    // The latest moment to ask IsDone again when no wake-up comes: the
    // device may turn done then by its clock alone. A device that cannot tell
    // answers one millisecond from now.
    virtual TimePoint CheckAgainAt() { return std::chrono::steady_clock::now() + std::chrono::milliseconds(1); }
    // Sleeps until IsDone may have turned true or until the deadline. The
    // caller asks IsDone afterwards.
    virtual void WaitForDone(TimePoint deadline);
    // Called, from any thread (the device's own included), whenever IsDone
    // may have turned true; an empty function stops the calls. For a caller
    // that waits somewhere WaitForDone cannot reach.
    virtual void SetWakeUp(std::function<void()> wakeUp) { (void)wakeUp; }
    // From the next Open on, the shortest blocks the device can stream
    // without a gap (on) or its usual ones (off): for practice that answers
    // a key with sound. True when that changes how the device opens; a
    // device without such a choice ignores it.
    virtual bool SetQuickResponse(bool on)
    {
        (void)on;
        return false;
    }
    // Asks that the calling thread, which feeds this device, be run ahead of
    // ordinary work as the device's own thread is: quick blocks leave a
    // feeder no time to wait behind a busy window. True when granted.
    virtual bool RaiseFeederPriority() { return false; }

    // Sound rendered on demand, for practice whose keys must sound at once:
    // once what is queued has played, the device asks `render` for every
    // block as it needs it, on the device's own thread, so a key heard of by
    // the renderer sounds with the next block. `render` fills up to `frames`
    // interleaved stereo frames and answers how many it filled; fewer than
    // asked is the end: silence follows and IsPulling turns false. Nothing
    // is written while the device pulls. False where the device cannot; the
    // caller then renders and writes the pieces itself.
    using Render = std::function<std::size_t(int16_t *values, std::size_t frames)>;
    virtual bool StartPulling(Render render)
    {
        (void)render;
        return false;
    }
    virtual bool IsPulling() const { return false; }
    // After it returns, `render` is not called again; the device may first
    // let what it still holds of the rendered sound play out.
    virtual void StopPulling() {}
};

inline void IAudioDevice::WaitForDone(TimePoint deadline)
{
    const TimePoint until = std::min(deadline, CheckAgainAt());
    if (until > std::chrono::steady_clock::now())
        std::this_thread::sleep_until(until);
}
