#include "engine/SidetoneSynth.h"
#include "engine/OutputVolume.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {
constexpr double kRampSeconds = 0.008;
constexpr std::size_t kMaxLatencies = 100000;

int64_t NowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
}  // namespace

void SidetoneSynth::Key(bool down, std::chrono::steady_clock::time_point at)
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

void SidetoneSynth::Reset()
{
    _iRamp = 0;
    _iHoldFrames = 0;
    _phase = 0;
    _seenDownCount = _downCount.load();
    std::lock_guard<std::mutex> lock(_latencyMutex);
    _pendingDownNs.clear();  // key-downs while closed were never sounded
}

void SidetoneSynth::Fill(int16_t *out, std::size_t frames, int rateHz, int64_t aheadNs)
{
    const int rate = rateHz > 0 ? rateHz : 44100;
    const int rampFrames = std::max(1, static_cast<int>(rate * kRampSeconds));
    const double step = 2.0 * std::numbers::pi * _toneHz.load(std::memory_order_relaxed) / rate;
    const double scale = 32767.0 * _level.load(std::memory_order_relaxed) * outputvolume::Factor();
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
            value = static_cast<int16_t>(std::sin(_phase) * scale * w);
            _phase += step;
            if (_phase > 2.0 * std::numbers::pi)
                _phase -= 2.0 * std::numbers::pi;
        }
        out[2 * i] = value;
        out[2 * i + 1] = value;
    }
    if (fresh) {
        // Every key-down since the last block, also those a late block never
        // saw on their own, is measured to the hand-over of this block.
        const int64_t now = NowNs() + std::max<int64_t>(0, aheadNs);
        std::lock_guard<std::mutex> lock(_latencyMutex);
        for (int64_t edgeNs : _pendingDownNs) {
            if (_latenciesMs.size() < kMaxLatencies)
                _latenciesMs.push_back((now - edgeNs) / 1e6);
        }
        _pendingDownNs.clear();
    }
}

std::vector<double> SidetoneSynth::TakeLatenciesMs()
{
    std::lock_guard<std::mutex> lock(_latencyMutex);
    std::vector<double> taken;
    taken.swap(_latenciesMs);
    return taken;
}
