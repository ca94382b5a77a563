#pragma once
// The sound-card output: a sample buffer, the tone generator and the device.
//
// 1. OpenDevice finds the device by its display name (FindWaveOutDevice: the
//    device of exactly that name, else the first whose name agrees with it in
//    the first 19 characters, else device 0), allocates a buffer of 10 seconds
//    of stereo sound and opens the device for 16-bit stereo PCM; an open
//    failure (a rate above kMaxRateHz among them) is shown in a message box.
// 2. AppendTone asks the tone renderer (ToneRenderer) for one element, gap
//    or pause at the write position, as one segment of the lesson's voice:
//    a sine from phase zero with raised-cosine edges of 8 ms inside the
//    element, or zeros for frequency 0; each lasts at least the edge.
// 3. PlayBuffer hands the buffer to the recording, then to the device, waits
//    until the device has played it, resets the write position and pumps the
//    user interface. The wait sleeps: in the window's event loop when one is
//    given (SetWaitMessages; the device's wake-up ends it, and the window
//    stays responsive while the character plays), else on the device itself.
// 4. With band conditions on, every piece goes through the conditions stage
//    (BandConditions) between synthesis and output, so the device and the
//    recording receive the same conditioned samples; the device is told where
//    the piece's own tones end, since the noise leaves no silence to find.
//    Switched off, the stage is skipped and every sample stays as synthesised.
//    Then the learner's Volume (OutputVolume) scales the finished piece, so
//    the recording holds what the device sounds; at 0 dB nothing is touched.
//    A mix rendered on the device's thread is scaled as it is rendered.
// 5. A piece longer than the buffer is not wrapped over itself: when the
//    buffer is full, what it holds is recorded and played first and the piece
//    goes on from the start of the buffer, so every sample is heard and
//    recorded in order.
// 6. ReopenIfLost opens the device again, by the name it was opened with,
//    when it went away (its audio server or sink vanished); a failure shows
//    the open message as OpenDevice does. SetQuickResponse opens it again
//    the same way with the device's shortest blocks, or its usual ones. Beep
//    sounds a short tone on the open device beside whatever plays.
// 7. A mix made on demand (the pileup's) is played by its caller's events:
//    StartRendered hands the renderer to a device that pulls, which runs it
//    on its own thread a block at a time; ServeRendered, called at least at
//    the moment it names, records what was made (handed over through a
//    RenderedTap). Where the device cannot
//    pull, or when it stops asking for a second (three before its first
//    block), each ServeRendered renders one piece and plays it as PlayMixed
//    does, the device's watchdog included. PlayRendered does all of it on a
//    thread of its own.
// 8. The wait for a played piece watches the device's health: a device that
//    reports itself gone ends the wait at once (within kLongestWait; later
//    pieces on it keep time as the device times them), and one
//    that does not report the piece played by its own length plus
//    kSilentDeviceLimit (or, for a device with a watch of its own, a little
//    after the moment its CheckAgainAt named) is taken as stopped: its queue
//    is dropped and IsLost answers true until the device is opened again.

#include "engine/BandConditions.h"
#include "engine/IAudioDevice.h"
#include "engine/ToneRenderer.h"
#include "engine/WaveFormat.h"

#include <QString>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class IMessageBox;
class WavRecorder;

class KestSoundCardTX {
public:
    // The highest rate a device is opened at; higher ones are refused as a
    // format the card cannot take, before any buffer is allocated.
    static constexpr int kMaxRateHz = 192000;

    KestSoundCardTX(std::unique_ptr<IAudioDevice> device, IMessageBox *messages);
    ~KestSoundCardTX();
    KestSoundCardTX(const KestSoundCardTX &) = delete;
    KestSoundCardTX &operator=(const KestSoundCardTX &) = delete;

    bool OpenDevice(int rateHz, const QString &deviceName);
    void CloseDevice();
    // True when the open device went away (it reported itself gone, or
    // stopped reporting its pieces played); ReopenIfLost then opens it afresh
    // (false: it could not be opened, the device is closed).
    bool IsLost() const { return _bOpen && _device && (_bStoppedPlaying.load() || _device->IsGone()); }
    bool ReopenIfLost();
    // A short tone on the open device; false when there is none or it cannot.
    bool Beep(int toneHz, int durationMs);
    // The device's shortest blocks (on) or its usual ones (off), for practice
    // that answers a key with sound; an open device is opened again with
    // them, one that went away takes them when it is opened again. False
    // when the device is not open and playing afterwards (a failed open has
    // shown its message).
    bool SetQuickResponse(bool on);
    // For a thread of its own that feeds the device in quick blocks: asks
    // that it be run ahead of ordinary work. True when granted.
    bool RaiseFeederPriority() { return _device && _device->RaiseFeederPriority(); }
    void PlayBuffer(WavRecorder &recorder);
    // A piece mixed elsewhere, its band included (the pileup's mix): queued
    // behind what plays, recorded and waited for as PlayBuffer does, without
    // the conditions stage. Pieces longer than the buffer are cut to it.
    // fromWindow false: called from a thread of its own, which waits on the
    // device alone and never pumps the window.
    void PlayMixed(const int16_t *values, std::size_t count, WavRecorder &recorder, bool fromWindow = true);
    // A mix rendered as it is heard: `render` fills up to `frames` stereo
    // frames and answers how many; fewer than asked is the end. Called from
    // a thread of its own, which records everything rendered and returns at
    // the end, or when the device went away or is not open. pieceFrames: the
    // piece this thread renders where the device does not ask for blocks.
    void PlayRendered(const IAudioDevice::Render &render, std::size_t pieceFrames, WavRecorder &recorder);
    // The same, step by step from the caller's own events (item 7): Start,
    // then ServeRendered until it answers nothing (the end, or the device
    // went away or is not open), each time by the moment it answered at the
    // latest; StopRendered ends it early, and the renderer is not called
    // again. fromWindow as for PlayMixed.
    void StartRendered(IAudioDevice::Render render, std::size_t pieceFrames);
    std::optional<IAudioDevice::TimePoint> ServeRendered(WavRecorder &recorder, bool fromWindow);
    void StopRendered(WavRecorder &recorder);
    int FindWaveOutDevice(const QString &deviceName);

    void AppendTone(int toneHz, int durationMs);

    // Called at the end of every PlayBuffer.
    void SetPumpMessages(std::function<void()> pump) { _pump = std::move(pump); }
    // The wait of PlayBuffer: sleeps until a window event, a call of wakeUp
    // (from any thread) or the deadline, dispatching what arrives; false when
    // it cannot wait, and the device's own wait is used instead. The device
    // calls wakeUp when its buffer may have been played. Empty functions: the
    // device's own wait only.
    using WaitMessagesFn = std::function<bool(IAudioDevice::TimePoint deadline)>;
    void SetWaitMessages(WaitMessagesFn wait, std::function<void()> wakeUp);
    // The longest single sleep of that wait, a bound on a lost wake-up.
    static constexpr std::chrono::milliseconds kLongestWait{250};
    // How long past its own length a piece may stay unplayed before the
    // device counts as stopped; a device's own watch is trusted up to
    // kOwnWatchLimit further.
    static constexpr std::chrono::milliseconds kSilentDeviceLimit{1000};
    static constexpr std::chrono::milliseconds kOwnWatchLimit{5000};
    // Where a piece longer than the buffer records its first parts; the
    // engine gives its own recorder.
    void SetOverflowRecorder(WavRecorder *recorder) { _pOverflowRecorder = recorder; }

    bool IsOpen() const { return _bOpen; }
    int DeviceId() const { return _DeviceId; }
    int SampleRate() const { return static_cast<int>(_format.sampleRateHz); }
    const WaveFormat &Format() const { return _format; }
    // Values written since the last play (left and right counted apiece).
    int WritePosition() const { return _iWritePos; }
    const int16_t *Samples() const { return _arrSamples.data(); }
    std::size_t Capacity() const { return _iCapacity; }

    // The device list, for the Device choice.
    int DeviceCount();
    QString DeviceName(int index);
    IAudioDevice &Device() { return *_device; }
    BandConditions &Conditions() { return _conditions; }

private:
    void EnsureBuffer();
    // How a lesson's element sounds: shaped as a whole within its length,
    // from phase zero, at full scale in whole values.
    static ToneShape LessonShape(int toneHz, int64_t edgeFrames);
    void PlayPart(WavRecorder *recorder, bool pump, bool conditions = true);
    // When a piece of `frames` just written counts as not played (item 8).
    std::chrono::steady_clock::time_point GiveUpAt(int64_t frames);
    void ShowOpenError(int result);
    // Closes the device and opens it by the name and rate it was opened with.
    bool Reopen();
    // Records what the device's thread rendered since the last call; tells
    // whether the mix has ended and whether the device stopped asking.
    void RecordRendered(WavRecorder &recorder, bool *ended, bool *stalled);

    std::unique_ptr<IAudioDevice> _device;
    IMessageBox *_pMessages;
    std::function<void()> _pump;
    WaitMessagesFn _waitMessages;
    WavRecorder *_pOverflowRecorder = nullptr;
    BandConditions _conditions;

    bool _bOpen = false;
    std::atomic<bool> _bStoppedPlaying{false};  // until the next open
    int _DeviceId = 0;
    QString _strDeviceName;  // as given to the last OpenDevice
    WaveFormat _format;
    std::vector<int16_t> _arrSamples;  // 20 x rate + 10 values once allocated
    std::size_t _iCapacity = 0;        // 20 x rate values
    int _iWritePos = 0;

    // The lesson's tone: one voice, open, that sounds each element and gap
    // as AppendTone queues it.
    ToneRenderer _tones;
    int _iToneVoice = 0;
    int _iShapeToneHz = 0;  // [Hz] of the last element; a gap keeps it

    struct Rendered;
    std::unique_ptr<Rendered> _pRendered;  // a mix made on demand, while it plays
};
