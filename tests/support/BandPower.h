#pragma once
// Measures signal power in a frequency band, independently of the engine:
// a Hann-windowed FFT (FFTW) of a stretch of samples, summed over the bins
// whose centre lies within the band. For a sine of amplitude A inside the band
// the result is A^2 / 2; for noise, its power in that band.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace bandpower {
// Power of values[from, from + length) within centreHz +- halfWidthHz.
double InBand(const std::vector<double> &values, std::size_t from, std::size_t length, int rateHz, double centreHz,
              double halfWidthHz);
// The left channel of interleaved 16-bit stereo values, as doubles.
std::vector<double> LeftChannel(const int16_t *values, std::size_t count);
// The frequency of the strongest bin between loHz and hiHz.
double PeakHz(const std::vector<double> &values, std::size_t from, std::size_t length, int rateHz, double loHz,
              double hiHz);
}  // namespace bandpower
