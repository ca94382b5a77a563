/*
 * Turns key edges into a ramped tone and measures how long each key-down took to sound. Key passes
 * the state and a running count to Fill through atomics, and the time stamps under a mutex. Fill
 * compares the count with the last one it saw, so a press and release between two blocks still
 * sounds.
 */
#include "engine/SidetoneSynth.h"
#include "engine/OutputVolume.h"

#include <algorithm>
#include <cmath>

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
        // The stamp is stored before the count is raised, so a Fill that sees the new count also
        // finds the stamp.
        _bDown.store(true, std::memory_order_release);
        _downCount.fetch_add(1, std::memory_order_acq_rel);
    } else {
        _bDown.store(false, std::memory_order_release);
    }
}

void SidetoneSynth::Reset()
{
    _tones.Clear();
    _iVoice = 0;
    _iHoldFrames = 0;
    // Taking over the count drops earlier key-downs, but the key state stays: a key still held
    // sounds in the next Fill.
    _seenDownCount = _downCount.load();
    std::lock_guard<std::mutex> lock(_latencyMutex);
    _pendingDownNs.clear();  // key-downs while closed were never sounded
}

void SidetoneSynth::Fill(int16_t *out, std::size_t frames, int rateHz, int64_t aheadNs)
{
    const int rate = rateHz > 0 ? rateHz : 44100;
    // At 44100 Hz this is 352 frames; the minimum of 1 guards against an empty ramp at very low
    // rates.
    const int rampFrames = std::max(1, static_cast<int>(rate * kRampSeconds));
    const uint32_t count = _downCount.load(std::memory_order_acquire);
    bool fresh = false;
    if (count != _seenDownCount) {
        _seenDownCount = count;
        _iHoldFrames = rampFrames;
        fresh = true;
    }
    const bool down = _bDown.load(std::memory_order_acquire);

    // The key through this block: down, or down for what is left of a
    // key-down's rise and up after it.
    const auto n = static_cast<int64_t>(frames);
    // With the key already up, 352 hold frames and blocks of 256, the first block is held
    // throughout and leaves 96. The next is held for 96 frames and released for 160.
    const int64_t held = down ? n : std::min<int64_t>(_iHoldFrames, n);
    _iHoldFrames = static_cast<int>(std::max<int64_t>(0, _iHoldFrames - n));

    ToneShape shape;
    shape.toneHz = _toneHz.load(std::memory_order_relaxed);
    shape.level = 32767.0 * _level.load(std::memory_order_relaxed) * outputvolume::Factor();
    shape.edge = ToneShape::Edge::Key;
    shape.edgeFrames = rampFrames;
    shape.carrier = ToneShape::Carrier::Running;
    shape.order = ToneShape::Order::CarrierFirst;
    shape.rounding = ToneShape::Rounding::TowardZero;
    _tones.SetRate(rate);
    if (!_tones.Has(_iVoice)) {
        _iVoice = _tones.Add(shape, {});
        _tones.SetOpen(_iVoice, true);
    }
    _tones.SetShape(_iVoice, shape);
    if (held > 0)
        _tones.Queue(_iVoice, true, held);
    if (held < n)
        _tones.Queue(_iVoice, false, n - held);
    std::fill_n(out, 2 * frames, int16_t{0});
    _tones.Fill(out, frames);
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
    // The swap leaves the member empty, so each latency is handed out once.
    taken.swap(_latenciesMs);
    return taken;
}
