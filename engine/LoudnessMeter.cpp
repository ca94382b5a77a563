/*
 * Feeds mono samples to one libebur128 state and reads loudness and peak back from it. The 16-bit
 * Add converts in pieces through _buffer and passes them to the float Add. When the state could
 * not be created, adding does nothing and the readings give no figure or minus infinity.
 */
#include "engine/LoudnessMeter.h"

#include <ebur128.h>

#include <algorithm>
#include <cmath>

struct LoudnessMeter::State {
    ebur128_state *meter = nullptr;
    ~State()
    {
        if (meter)
            ebur128_destroy(&meter);
    }
};

LoudnessMeter::LoudnessMeter(int rateHz, bool truePeak) : _state(std::make_unique<State>()), _truePeak(truePeak)
{
    const int mode = EBUR128_MODE_I | (truePeak ? EBUR128_MODE_TRUE_PEAK : EBUR128_MODE_SAMPLE_PEAK);
    _state->meter = ebur128_init(1, static_cast<unsigned long>(std::max(1, rateHz)), mode);
}

// Defined here because unique_ptr needs the complete State to delete it, and the header only
// declares that type.
LoudnessMeter::~LoudnessMeter() = default;

void LoudnessMeter::Add(const int16_t *values, std::size_t count)
{
    constexpr std::size_t kChunk = sizeof _buffer / sizeof _buffer[0];
    for (std::size_t at = 0; at < count; at += kChunk) {
        const std::size_t n = std::min(kChunk, count - at);
        // Dividing by 32768 maps -32768 to exactly -1 and keeps 32767 just below 1.
        for (std::size_t i = 0; i < n; ++i)
            _buffer[i] = static_cast<float>(values[at + i]) / 32768.0f;
        Add(_buffer, n);
    }
}

void LoudnessMeter::Add(const float *values, std::size_t count)
{
    if (_state->meter && count > 0)
        ebur128_add_frames_float(_state->meter, values, count);
}

std::optional<double> LoudnessMeter::IntegratedLufs() const
{
    double lufs = 0;
    if (!_state->meter || ebur128_loudness_global(_state->meter, &lufs) != EBUR128_SUCCESS || !std::isfinite(lufs))
        return std::nullopt;
    return lufs;
}

double LoudnessMeter::PeakDb() const
{
    double peak = 0;
    if (!_state->meter)
        return -HUGE_VAL;
    const int result =
        _truePeak ? ebur128_true_peak(_state->meter, 0, &peak) : ebur128_sample_peak(_state->meter, 0, &peak);
    // Zero has no logarithm, so a silent signal reads as minus infinity.
    if (result != EBUR128_SUCCESS || peak <= 0)
        return -HUGE_VAL;
    return 20.0 * std::log10(peak);
}

double LoudnessMeter::ForChannels(double monoLufs, int channels)
{
    // Two channels add 10 x log10(2) = 3.01, so -23 becomes about -19.99; a count below 1 is taken
    // as 1.
    return monoLufs + 10.0 * std::log10(std::max(1, channels));
}
