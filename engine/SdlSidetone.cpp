#include "engine/SdlSidetone.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {
constexpr int kChannels = 2;
constexpr double kRampSeconds = 0.008;
constexpr std::size_t kMaxLatencies = 100000;
// A stream counts as live after this much sound has been handed over (more
// than SDL and the server hold ahead of the speaker), and at least this many
// blocks.
constexpr double kLiveSeconds = 0.025;
constexpr int kLiveMinBlocks = 4;
// The longest Open waits for that: PulseAudio's null sink renders at most
// two seconds ahead.
constexpr auto kLiveLimit = std::chrono::milliseconds(2500);

int64_t NowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
}  // namespace

SdlSidetone::SdlSidetone(int bufferFrames) : _iWantFrames(bufferFrames) {}

SdlSidetone::~SdlSidetone()
{
    Close();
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
    _iRamp = 0;
    _iHoldFrames = 0;
    _phase = 0;
    _seenDownCount = _downCount.load();
    {
        std::lock_guard<std::mutex> lock(_latencyMutex);
        _pendingDownNs.clear();  // key-downs while closed were never sounded
    }
    SDL_AudioDeviceID dev = SDL_OpenAudioDevice(deviceName.isEmpty() ? nullptr : name.constData(), 0, &want, &have,
                                                SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (dev == 0 && !deviceName.isEmpty())  // a device gone or unknown to SDL: the default one
        dev = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (dev == 0)
        return false;
    _iRateHz = have.freq;
    _iBufferFrames = have.samples;
    _callbacks.store(0, std::memory_order_release);
    _dev = dev;
    const auto opened = std::chrono::steady_clock::now();
    SDL_PauseAudioDevice(dev, 0);
    {
        std::unique_lock<std::mutex> lock(_liveMutex);
        _liveChanged.wait_until(lock, opened + kLiveLimit, [this] { return IsLive(); });
    }
    _startMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - opened).count();
    return true;
}

int SdlSidetone::LiveBlocks() const
{
    if (_iBufferFrames <= 0)
        return kLiveMinBlocks;
    const int blocks = static_cast<int>(std::ceil(kLiveSeconds * _iRateHz / _iBufferFrames));
    return std::max(kLiveMinBlocks, blocks);
}

void SdlSidetone::Close()
{
    if (_dev != 0) {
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
    if (down) {
        {
            std::lock_guard<std::mutex> lock(_latencyMutex);
            if (_pendingDownNs.size() < kMaxLatencies)
                _pendingDownNs.push_back(
                    std::chrono::duration_cast<std::chrono::nanoseconds>(at.time_since_epoch()).count());
        }
        _bDown.store(true, std::memory_order_release);
        _downCount.fetch_add(1, std::memory_order_acq_rel);
    } else {
        _bDown.store(false, std::memory_order_release);
    }
}

void SdlSidetone::Callback(void *self, uint8_t *stream, int lengthBytes)
{
    static_cast<SdlSidetone *>(self)->Fill(reinterpret_cast<int16_t *>(stream),
                                           static_cast<std::size_t>(lengthBytes) / sizeof(int16_t) / kChannels);
}

void SdlSidetone::Fill(int16_t *out, std::size_t frames)
{
    if (_callbacks.fetch_add(1, std::memory_order_acq_rel) + 1 == LiveBlocks()) {
        std::lock_guard<std::mutex> lock(_liveMutex);
        _liveChanged.notify_all();
    }
    const int rampFrames = std::max(1, static_cast<int>(_iRateHz * kRampSeconds));
    const double step = 2.0 * std::numbers::pi * _toneHz.load(std::memory_order_relaxed) / _iRateHz;
    const uint32_t count = _downCount.load(std::memory_order_acquire);
    bool fresh = false;
    if (count != _seenDownCount) {
        _seenDownCount = count;
        _iHoldFrames = rampFrames;
        fresh = true;
    }
    const bool down = _bDown.load(std::memory_order_acquire);
    for (std::size_t i = 0; i < frames; ++i) {
        const bool on = down || _iHoldFrames > 0;
        if (_iHoldFrames > 0)
            --_iHoldFrames;
        if (on && _iRamp < rampFrames)
            ++_iRamp;
        else if (!on && _iRamp > 0)
            --_iRamp;
        int16_t value = 0;
        if (_iRamp == 0) {
            _phase = 0;
        } else {
            const double w = (1.0 - std::cos(std::numbers::pi * _iRamp / rampFrames)) / 2.0;
            value = static_cast<int16_t>(std::sin(_phase) * 32767.0 * w);
            _phase += step;
            if (_phase > 2.0 * std::numbers::pi)
                _phase -= 2.0 * std::numbers::pi;
        }
        out[2 * i] = value;
        out[2 * i + 1] = value;
    }
    if (fresh) {
        // Every key-down since the last block, also those a late callback
        // never saw on their own, is measured to the end of this block.
        const int64_t now = NowNs();
        std::lock_guard<std::mutex> lock(_latencyMutex);
        for (int64_t edgeNs : _pendingDownNs) {
            if (_latenciesMs.size() < kMaxLatencies)
                _latenciesMs.push_back((now - edgeNs) / 1e6);
        }
        _pendingDownNs.clear();
    }
}

std::vector<double> SdlSidetone::TakeLatenciesMs()
{
    std::lock_guard<std::mutex> lock(_latencyMutex);
    std::vector<double> taken;
    taken.swap(_latenciesMs);
    return taken;
}
