/*
 * Turns key edges into tone by updating the synth and then, if the stream is free, rewriting the
 * sound already queued at the server; otherwise the fill callback brings the new state later.
 */
#include "engine/PulseSidetone.h"

#include <cmath>

bool PulseSidetone::Open(const QString &deviceName, int rateHz)
{
    std::lock_guard<std::mutex> lock(_openMutex);
    // Closed first, so no fill callback runs while the synth and the queue are reset.
    _stream.Close();
    _synth.Reset();
    _queue.Reset();
    _overwrites = 0;
    _iRateHz = rateHz > 0 ? rateHz : 44100;
    return _stream.Open(deviceName, _iRateHz, [this](int16_t *values, std::size_t frames, int64_t aheadNs) {
        _queue.Make(values, frames, _iRateHz, aheadNs);
    });
}

void PulseSidetone::Close()
{
    std::lock_guard<std::mutex> lock(_openMutex);
    _stream.Close();
}

void PulseSidetone::Key(bool down, std::chrono::steady_clock::time_point at)
{
    _synth.Key(down, at);
    // A stream being opened or closed meanwhile plays the edge as it comes.
    std::unique_lock<std::mutex> lock(_openMutex, std::try_to_lock);
    if (!lock.owns_lock() || !_stream.IsOpen())
        return;
    // Rounded up: 5 ms at 44100 Hz is 220.5, so 221 frames.
    const auto leadFrames = static_cast<int64_t>(std::ceil(kLeadMs * _iRateHz / 1000.0));
    if (_stream.Overwrite([this, leadFrames](int16_t *values, std::size_t frames, int64_t fromFrame) {
            return _queue.Remake(values, frames, fromFrame, leadFrames, _iRateHz, 0);
        }))
        ++_overwrites;
}
