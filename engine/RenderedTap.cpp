/*
 * Samples gather in one mutex-guarded buffer that each take empties, so none is handed over twice.
 */
#include "engine/RenderedTap.h"

void RenderedTap::Made(const int16_t *values, std::size_t frames, bool ended)
{
    const std::lock_guard<std::mutex> lock(_mutex);
    // Two values per frame: 480 frames append 960.
    _values.insert(_values.end(), values, values + 2 * frames);
    _state.ended = ended;
    _state.lastAt = Clock::now();
    _changed.notify_one();
}

RenderedTap::State RenderedTap::Take(std::vector<int16_t> &out, std::chrono::milliseconds limit)
{
    std::unique_lock<std::mutex> lock(_mutex);
    // A limit of zero or less takes what is there without waiting for more.
    if (limit.count() > 0)
        _changed.wait_for(lock, limit, [&] { return !_values.empty() || _state.ended; });
    out.insert(out.end(), _values.begin(), _values.end());
    _values.clear();
    return _state;
}
