/*
 * Turns a stretch of samples into a power spectrum and reads a band's power or the strongest
 * frequency from it. InBand and PeakHz both go through Spectrum, where bin k stands for k * rateHz
 * / length; LeftChannel prepares stereo input for them. Callers must keep from + length within the
 * vector and length above zero.
 */
#include "support/BandPower.h"

#include <fftw3.h>

#include <cmath>
#include <complex>

namespace bandpower {
namespace {
// |X_k|^2 of the Hann-windowed stretch, for k = 0 .. length / 2, and the
// window's energy.
std::vector<double> Spectrum(const std::vector<double> &values, std::size_t from, std::size_t length,
                             double &windowEnergy)
{
    std::vector<double> in(length);
    // A real transform of n values has n / 2 + 1 distinct bins: 8 samples give 5.
    std::vector<std::complex<double>> out(length / 2 + 1);
    windowEnergy = 0;
    for (std::size_t n = 0; n < length; ++n) {
        const double w = 0.5 - 0.5 * std::cos(2.0 * M_PI * static_cast<double>(n) / static_cast<double>(length));
        in[n] = values[from + n] * w;
        windowEnergy += w * w;
    }
    // FFTW_ESTIMATE plans without overwriting the arrays, so the input may be filled first. The
    // cast works because std::complex<double> is laid out as two doubles, like fftw_complex.
    fftw_plan plan = fftw_plan_dft_r2c_1d(static_cast<int>(length), in.data(),
                                          reinterpret_cast<fftw_complex *>(out.data()), FFTW_ESTIMATE);
    fftw_execute(plan);
    fftw_destroy_plan(plan);
    std::vector<double> power(out.size());
    for (std::size_t k = 0; k < out.size(); ++k)
        power[k] = std::norm(out[k]);
    return power;
}
}  // namespace

double InBand(const std::vector<double> &values, std::size_t from, std::size_t length, int rateHz, double centreHz,
              double halfWidthHz)
{
    double windowEnergy = 0;
    const std::vector<double> power = Spectrum(values, from, length, windowEnergy);
    double sum = 0;
    // Bin 0, the constant offset, is left out. At 8000 Hz and length 800 the bins lie 10 Hz apart,
    // so 600 +- 25 Hz sums bins 58 to 62.
    for (std::size_t k = 1; k < power.size(); ++k) {
        const double f = static_cast<double>(k) * rateHz / static_cast<double>(length);
        if (std::fabs(f - centreHz) <= halfWidthHz)
            sum += power[k];
    }
    // Parseval: the positive half of the spectrum holds half the energy.
    return 2.0 * sum / (static_cast<double>(length) * windowEnergy);
}

std::vector<double> LeftChannel(const int16_t *values, std::size_t count)
{
    // An odd last value is dropped: 5 values give 2.
    std::vector<double> left(count / 2);
    for (std::size_t i = 0; i < left.size(); ++i)
        left[i] = values[2 * i];
    return left;
}

double PeakHz(const std::vector<double> &values, std::size_t from, std::size_t length, int rateHz, double loHz,
              double hiHz)
{
    double windowEnergy = 0;
    const std::vector<double> power = Spectrum(values, from, length, windowEnergy);
    // Starting below zero lets a silent bin win, so silence yields the lowest bin in range; 0
    // comes back when no bin is in range. Ties keep the lower frequency.
    double best = -1, bestHz = 0;
    for (std::size_t k = 1; k < power.size(); ++k) {
        const double f = static_cast<double>(k) * rateHz / static_cast<double>(length);
        if (f >= loHz && f <= hiHz && power[k] > best) {
            best = power[k];
            bestHz = f;
        }
    }
    return bestHz;
}
}  // namespace bandpower
