/*
 * Plays a keyed tone on an SDL output stream of its own. Open starts the audio subsystem, opens
 * the device, unpauses it and then sleeps until enough blocks have been handed over or the limit
 * passes. From then on SDL's audio thread pulls each block through Callback into Fill, which lets
 * the synth render it, while Key passes edges to that same synth from the caller's side. The block
 * counter links the two threads: Fill raises it, Open waits on it.
 */
#include "engine/SdlSidetone.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

namespace {
constexpr int kChannels = 2;
// A stream counts as live after this much sound has been handed over (more
// than SDL and the server hold ahead of the speaker), and at least this many
// blocks.
constexpr double kLiveSeconds = 0.025;
constexpr int kLiveMinBlocks = 4;
// The longest Open waits for that: PulseAudio's null sink renders at most
// two seconds ahead.
constexpr auto kLiveLimit = std::chrono::milliseconds(2500);

}  // namespace

SdlSidetone::SdlSidetone(int bufferFrames) : _iWantFrames(bufferFrames) {}

SdlSidetone::~SdlSidetone()
{
    SdlSidetone::Close();
}

bool SdlSidetone::Open(const QString &deviceName, int rateHz)
{
    Close();
    if (!_bAudioStarted) {
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        SDL_SetHint(SDL_HINT_AUDIO_DEVICE_APP_NAME, "Telvaro");
        _bAudioStarted = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
        if (!_bAudioStarted)
            return false;
    }
    SDL_AudioSpec want{};
    want.freq = rateHz > 0 ? rateHz : 44100;
    want.format = AUDIO_S16SYS;
    want.channels = kChannels;
    want.samples = static_cast<Uint16>(_iWantFrames);
    want.callback = &SdlSidetone::Callback;
    want.userdata = this;
    SDL_AudioSpec have{};
    const QByteArray name = deviceName.toUtf8();
    _synth.Reset();
    // Only the rate may differ from the request; SDL converts format and channel count itself, so
    // Fill can rely on 16-bit stereo but must use the rate in have.
    SDL_AudioDeviceID dev = SDL_OpenAudioDevice(deviceName.isEmpty() ? nullptr : name.constData(), 0, &want, &have,
                                                SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (dev == 0 && !deviceName.isEmpty())  // a device gone or unknown to SDL: the default one
        dev = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (dev == 0)
        return false;
    _iRateHz = have.freq;
    _iBufferFrames = have.samples;
    // Rate, block size and counter must be set before the device is unpaused, because the callback
    // reads them from its first block on.
    _callbacks.store(0, std::memory_order_release);
    _dev = dev;
    const auto opened = std::chrono::steady_clock::now();
    SDL_PauseAudioDevice(dev, 0);
    {
        std::unique_lock<std::mutex> lock(_liveMutex);
        // Running into the limit is no failure: Open still returns true, and IsLive tells the
        // difference.
        _liveChanged.wait_until(lock, opened + kLiveLimit, [this] { return IsLive(); });
    }
    _startMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - opened).count();
    return true;
}

int SdlSidetone::LiveBlocks() const
{
    if (_iBufferFrames <= 0)
        return kLiveMinBlocks;
    // At 44100 Hz and 128 frames, 0.025 * 44100 / 128 = 8.6, so 9 blocks; with 512 frames it would
    // be 3, and the minimum of 4 applies.
    const int blocks = static_cast<int>(std::ceil(kLiveSeconds * _iRateHz / _iBufferFrames));
    return std::max(kLiveMinBlocks, blocks);
}

void SdlSidetone::Close()
{
    if (_dev != 0) {
        // Closing the device ends its callbacks, so none can touch this object afterwards; the
        // subsystem is given up only after that.
        SDL_CloseAudioDevice(_dev);
        _dev = 0;
    }
    if (_bAudioStarted) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        _bAudioStarted = false;
    }
}

void SdlSidetone::Key(bool down, std::chrono::steady_clock::time_point at)
{
    _synth.Key(down, at);
}

void SdlSidetone::Callback(void *self, uint8_t *stream, int lengthBytes)
{
    static_cast<SdlSidetone *>(self)->Fill(reinterpret_cast<int16_t *>(stream),
                                           static_cast<std::size_t>(lengthBytes) / sizeof(int16_t) / kChannels);
}

void SdlSidetone::Fill(int16_t *out, std::size_t frames)
{
    // Equality, not "at least", so a single block per Open notifies. Taking the mutex keeps the
    // signal from falling between Open's check of the counter and its sleep, where it would be
    // lost.
    if (_callbacks.fetch_add(1, std::memory_order_acq_rel) + 1 == LiveBlocks()) {
        std::lock_guard<std::mutex> lock(_liveMutex);
        _liveChanged.notify_all();
    }
    _synth.Fill(out, frames, _iRateHz, 0);
}
