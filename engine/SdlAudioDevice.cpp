// How the stream stays continuous:
//
// 1. SDL's callback, on SDL's audio thread, takes one block of the device's
//    size (about 93 ms; twice that when relaxed) at a time from the front of
//    the queue (PlayQueue, which keeps the rule of 2, the watchdog of 6 and
//    the played position of 7 to 9 for every device that pulls). The queue
//    holds the pieces exactly as they were written, back to back; nothing is
//    ever inserted between two of them.
// 2. A buffer counts as played (IsDone) when both hold:
//    a. the buffer's last sounding (non-zero) frame is no more than one block
//       beyond what the callback has taken, so the next callback takes every
//       tone of the character that is still queued (a piece mixed with band
//       noise has no silence to find: WritePiece says where its tones end),
//       and - two blocks with Quick blocks, which the server now and then
//       asks for two at a time, back to back -
//    b. what is left in the queue, the piece's own silence behind its tones
//       aside, is no more than the lead: two device blocks plus 40 ms (so
//       the caller hears that a character's tones are through before they
//       stop sounding, not a character gap later).
//    The caller then pumps, synthesises the next piece and writes it while
//    the queued rest plays; it is appended right behind that rest, so the
//    device goes from one piece to the next without a single frame added or
//    lost. The moment comes one callback before the one that would need the
//    next piece, so the time left for that work is about one block (93 ms, or
//    186 ms when relaxed) at any speed. A piece so short that its tones end
//    within a block of what was taken counts as played at once, and the
//    caller writes the next one straight away, so the queue never holds less
//    than the next callback takes. A pause is silence only and counts as
//    played as soon as no more than the lead is queued.
// 3. The wait stays synchronous: the next character is synthesised only when
//    the tones of this one go to the device with the next block, and the
//    whole run takes exactly the length of its pieces, because the device's
//    sample clock drives it. The callback is where 2a and 2b become true, so
//    it announces that moment once per buffer: it wakes WaitForDone's
//    condition variable and calls the wake-up function. Between two buffers
//    the waiting thread sleeps.
// 4. Only if the caller comes back later than the queued silence lasts does
//    the callback run dry; it then plays zeros, heard as a longer gap.
// 5. Pulling (StartPulling): where the queue cannot fill a callback's
//    block, the renderer fills the rest right behind it, outside the queue's lock, and
//    what it made counts as queued and taken at once, all of it tone. Its
//    short block ends the pulling; StopPulling waits for a block being made.
//    SDL keeps its PulseAudio buffer at about one block however often it
//    runs empty, and a busy machine lets it run empty a few times a minute
//    (each a gap). So with Quick blocks on PulseAudio, where nothing is
//    queued to play first, SDL's stream rests (paused: it plays silence)
//    and the same callback is called by a stream of our own instead
//    (PulseStream): 10 ms at a time, 50 ms queued, growing to 100 ms if it
//    runs dry. StopPulling lets that stream's buffer play out, closes it
//    and wakes SDL's again. A stream of our own that will not open leaves
//    the renderer on SDL's thread.
// 6. The watchdog: if SDL reports the device gone, or the queue has not been
//    taken within the queued sound's duration plus one second (three while
//    the stream has not yet got going, as on a sink that was idle), IsDone turns
//    true, the queue is dropped and later buffers are timed by the clock
//    alone (their own duration) without sound. A stalled device that starts
//    taking samples again is fed again; a vanished one needs a new Open.

// The played position (ToneEndsAt):
//
// 7. Every frame handed to the device, zeros of a dry run included, plays
//    1/rate after the one before, so a callback's time less the frames
//    handed over before it (in time) is the same at every callback but for
//    the callback's own wake-up delay. The least of it over the last two
//    windows of kAnchorWindow callbacks (about three seconds) is the anchor:
//    wake-up delays drop out, and the drift between the steady clock and
//    the device's sample clock has no time to add up. Callbacks that come
//    in a burst (less than half a block after the one before: the server
//    filling its buffer as a stream starts or after an underrun) say
//    nothing about the playing position and are left out.
// 8. A block starts sounding kOutputLatencyMs after its callback was due:
//    what the audio server still holds ahead of it plus the sink's own
//    latency, measured on the null sink (bench/recognition_timing).
// 9. A queued frame's device position is where the queue stands at the
//    device now (_deviceAtTaken) plus how far behind the taken frames it is;
//    the tones' end is the last sounding frame written, mapped so.

#include "engine/SdlAudioDevice.h"

#include "engine/PulseStream.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <thread>

namespace {
constexpr int kChannels = 2;
constexpr int kLeadMarginMs = 40;
constexpr auto kSettleLimit = std::chrono::milliseconds(500);
constexpr int64_t kOutputLatencyMs = 66;

std::chrono::steady_clock::duration FramesToDuration(int64_t frames, int rateHz)
{
    if (rateHz <= 0)
        return {};
    return std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double>(static_cast<double>(frames) / rateHz));
}

int OpenErrorFromSdl()
{
    const QString error = QString::fromUtf8(SDL_GetError()).toLower();
    if (error.contains(QLatin1String("busy")))
        return IAudioDevice::Allocated;
    if (error.contains(QLatin1String("out of memory")))
        return IAudioDevice::NoMemory;
    return IAudioDevice::GenericError;
}
}  // namespace

SdlAudioDevice::SdlAudioDevice(Latency latency) : _latency(latency) {}

// A power of two near 93 ms of sound (4096 frames at 44100 Hz). SDL asks
// PulseAudio for a server buffer of one block; with blocks of 10 ms a busy
// machine already lets that buffer run empty now and then, and every such
// underrun is heard as a dropout. The server asks for more sound each time
// its own share of the buffer has played (a quarter of a 46 ms block, about
// 27 ms of a 93 ms one, 73 ms of a 186 ms one), and every request wakes
// SDL's audio thread: 86, about 38 and about 14 times a second. A key is
// still answered within a block or two; a program with nobody to answer
// takes the relaxed block.
int SdlAudioDevice::BlockFramesFor(int rateHz, Latency latency)
{
    if (latency == Latency::Quick) {
        // About 35 ms, in whole 64-frame steps (1536 frames at 44100 Hz),
        // for a renderer on SDL's thread: a key sounds within about a block.
        // Blocks of 23 ms answered sooner still, but with a window and a
        // screen reader busy beside them the server's buffer of one block
        // ran empty several times a minute.
        return std::max(64, rateHz * 35 / 1000 / 64 * 64);
    }
    int frames = 512;
    while (frames < 8192 && frames * 3 / 2 < rateHz / 10)
        frames *= 2;
    return latency == Latency::Relaxed ? 2 * frames : frames;
}

bool SdlAudioDevice::SetQuickResponse(bool on)
{
    const bool changes = on != _bQuick;
    _bQuick = on;
    return changes;
}

bool SdlAudioDevice::StartPulling(Render render)
{
    if (_dev == 0 || _play.IsGone() || !render)
        return false;
    _play.SetRender(std::move(render));
    const bool idle = _play.IsIdle();
    const char *driver = SDL_GetCurrentAudioDriver();
    const bool pulse = driver && (std::strcmp(driver, "pulseaudio") == 0 || std::strcmp(driver, "pipewire") == 0);
    if (BlockLatency() == Latency::Quick && idle && pulse && !PullsOnOwnStream())
        StartOwnStream();
    return true;
}

bool SdlAudioDevice::StartOwnStream()
{
    // SDL's callback is not running once the pause returns; its stream
    // plays silence meanwhile, so the sink keeps going.
    SDL_PauseAudioDevice(_dev, 1);
    _bOwnStreamFailed = false;
    // Its thread asks for a real-time priority itself; where that is refused
    // it is raised as SDL raises its own audio thread.
    PulseStream::Shape shape{.streamName = "Morse code (pileup)",
                             .startTargetMs = kPullTargetMs,
                             .maxTargetMs = kPullMaxTargetMs,
                             .requestMs = kPullRequestMs,
                             .liveSeconds = 0.025,
                             .growth = kPullMaxTargetMs / kPullTargetMs,
                             .raise = [this] { RaiseFeederPriority(); }};
    _pOwnStream = std::make_unique<PulseStream>(std::move(shape));
    const bool opened = _pOwnStream->Open(
        _strDeviceName, _iRateHz,
        [this](int16_t *values, std::size_t frames, int64_t) { Fill(values, frames * kChannels); },
        [this] {
            _bOwnStreamFailed = true;
            _play.NotifyAll();
        });
    if (!opened) {
        // SDL's stream goes on; a refusal is not a lost device.
        _bOwnStreamFailed = false;
        SDL_PauseAudioDevice(_dev, 0);
        return false;
    }
    return true;
}

void SdlAudioDevice::StopPulling()
{
    _play.ClearRender();
    if (!PullsOnOwnStream())
        return;
    // Its last blocks (a run's end, faded) are heard before it closes.
    if (_bOwnStreamFailed.load())
        _pOwnStream->Close();
    else
        _pOwnStream->DrainAndClose();
    if (_dev != 0)
        SDL_PauseAudioDevice(_dev, 0);
}

bool SdlAudioDevice::PullsOnOwnStream() const
{
    return _pOwnStream && _pOwnStream->IsOpen();
}

int SdlAudioDevice::OwnStreamUnderruns() const
{
    return _pOwnStream ? _pOwnStream->Underruns() : 0;
}

double SdlAudioDevice::OwnStreamTargetMs() const
{
    return _pOwnStream ? _pOwnStream->TargetMs() : 0.0;
}

bool SdlAudioDevice::RaiseFeederPriority()
{
    return SDL_SetThreadPriority(SDL_THREAD_PRIORITY_TIME_CRITICAL) == 0;
}

SdlAudioDevice::~SdlAudioDevice()
{
    SdlAudioDevice::Close();
    if (_bAudioStarted)
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool SdlAudioDevice::StartAudio()
{
    if (_bAudioStarted)
        return true;
    // The program's own handlers (or the default ones) keep Ctrl+C and SIGTERM.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_AUDIO_DEVICE_APP_NAME, "Telvaro");
    SDL_SetHint(SDL_HINT_AUDIO_DEVICE_STREAM_NAME, "Morse code");
    _bAudioStarted = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    return _bAudioStarted;
}

int SdlAudioDevice::DeviceCount()
{
    if (!StartAudio())
        return 0;
    return std::max(0, SDL_GetNumAudioDevices(0));
}

QString SdlAudioDevice::DeviceName(int index)
{
    if (!StartAudio() || index < 0)
        return QString();
    const char *name = SDL_GetAudioDeviceName(index, 0);
    return name ? QString::fromUtf8(name) : QString();
}

int SdlAudioDevice::Open(int index, int rateHz)
{
    Close();
    if (!StartAudio())
        return NoDriver;
    if (rateHz <= 0)
        return BadFormat;
    if (index < 0 || index >= SDL_GetNumAudioDevices(0))
        return BadDeviceId;
    const char *name = SDL_GetAudioDeviceName(index, 0);
    if (!name)
        return BadDeviceId;
    _strDeviceName = QString::fromUtf8(name);
    _pOwnStream.reset();  // closed by Close above: its account ends with the device

    SDL_AudioSpec want{};
    want.freq = rateHz;
    want.format = AUDIO_S16SYS;
    want.channels = kChannels;
    want.samples = static_cast<Uint16>(BlockFramesFor(rateHz, BlockLatency()));
    want.callback = &SdlAudioDevice::Callback;
    want.userdata = this;
    SDL_AudioSpec have{};
    // Every change allowed, so that SDL reports what the device really took
    // instead of converting behind our back; anything but the exact format
    // is refused below.
    const SDL_AudioDeviceID dev = SDL_OpenAudioDevice(name, 0, &want, &have, SDL_AUDIO_ALLOW_ANY_CHANGE);
    if (dev == 0)
        return OpenErrorFromSdl();
    if (have.freq != rateHz || have.format != AUDIO_S16SYS || have.channels != kChannels) {
        SDL_CloseAudioDevice(dev);
        return BadFormat;
    }

    _dev = dev;
    _iRateHz = rateHz;
    _iBufferFrames = have.samples;
    // The lead: two blocks and a margin. The server asks for quick blocks
    // two at a time now and then.
    _play.Start(rateHz, _bQuick ? 2 * have.samples : have.samples, 2 * have.samples + rateHz * kLeadMarginMs / 1000);
    SDL_PauseAudioDevice(dev, 0);
    // Let the stream settle on silence before the first piece: a starting
    // stream is prebuffered and rewound into the server's mix, which may
    // clip the start of whatever it begins with.
    _play.WaitForBlocks(PlayQueue::kLiveBlocks, Clock::now() + kSettleLimit);
    return Ok;
}

void SdlAudioDevice::Callback(void *self, uint8_t *stream, int lengthBytes)
{
    static_cast<SdlAudioDevice *>(self)->Fill(reinterpret_cast<int16_t *>(stream),
                                              static_cast<std::size_t>(lengthBytes) / sizeof(int16_t));
}

void SdlAudioDevice::Fill(int16_t *out, std::size_t count)
{
    // A block starts sounding a fixed latency after its callback was due.
    _play.Pull(out, count / kChannels, Clock::now() + std::chrono::milliseconds(kOutputLatencyMs),
               PlayQueue::Timing::Callback);
}

void SdlAudioDevice::NoteIfGone()
{
    if (_dev != 0 && !_play.IsGone() && SDL_GetAudioDeviceStatus(_dev) == SDL_AUDIO_STOPPED)
        _play.MarkGone();
}

bool SdlAudioDevice::Write(const int16_t *values, std::size_t count)
{
    if (_dev == 0)
        return false;
    _play.Write(values, count);
    return true;
}

bool SdlAudioDevice::WritePiece(const int16_t *values, std::size_t count, std::size_t soundingCount)
{
    if (_dev == 0)
        return false;
    _play.Write(values, count, soundingCount);
    return true;
}

bool SdlAudioDevice::IsDone()
{
    if (_dev == 0)
        return true;
    NoteIfGone();
    return _play.IsDone();
}

IAudioDevice::TimePoint SdlAudioDevice::CheckAgainAt()
{
    return _play.CheckAgainAt();
}

void SdlAudioDevice::WaitForDone(TimePoint deadline)
{
    _play.WaitForDone(deadline);
}

void SdlAudioDevice::SetWakeUp(std::function<void()> wakeUp)
{
    _play.SetWakeUp(std::move(wakeUp));
}

std::optional<IAudioDevice::TimePoint> SdlAudioDevice::ToneEndsAt()
{
    return _dev == 0 ? std::nullopt : _play.ToneEndsAt();
}

std::optional<IAudioDevice::TimePoint> SdlAudioDevice::NextWriteSoundsAt()
{
    return _dev == 0 ? std::nullopt : _play.NextWriteSoundsAt();
}

int64_t SdlAudioDevice::PendingFrames()
{
    return _play.PendingFrames();
}

void SdlAudioDevice::Drain()
{
    if (_dev == 0 || !_play.WaitTaken())
        return;  // the device stopped taking samples
    // The last block taken, then SDL's buffer and the server's.
    std::this_thread::sleep_for(FramesToDuration(3 * static_cast<int64_t>(_iBufferFrames), _iRateHz));
}

bool SdlAudioDevice::Reset()
{
    _play.Reset();
    return true;
}

bool SdlAudioDevice::IsGone() const
{
    // SDL notices a vanished server on its audio thread, also while idle;
    // the server tells a stream of our own that it dropped it.
    return _play.IsGone() || _bOwnStreamFailed.load() ||
           (_dev != 0 && SDL_GetAudioDeviceStatus(_dev) == SDL_AUDIO_STOPPED);
}

bool SdlAudioDevice::Beep(int toneHz, int durationMs)
{
    if (_dev == 0 || IsLost())
        return false;
    return _play.Beep(toneHz, durationMs);
}

bool SdlAudioDevice::Close()
{
    if (_dev == 0)
        return true;
    const bool vanished =
        _play.IsGone() || _bOwnStreamFailed.load() || SDL_GetAudioDeviceStatus(_dev) == SDL_AUDIO_STOPPED;
    StopPulling();
    _bOwnStreamFailed = false;
    SDL_CloseAudioDevice(_dev);
    _dev = 0;
    if (vanished && _bAudioStarted) {
        // The server went away under the device: SDL's connection to it is
        // dead too. The next use starts the subsystem again and connects anew.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        _bAudioStarted = false;
    }
    _play.Stop();
    _iBufferFrames = 0;
    return true;
}
