#pragma once
// Loudness of a mono signal as broadcasters measure it (EBU R128 / ITU-R
// BS.1770), through libebur128.
//
// 1. Add takes samples as 16-bit values, or as floats where full scale is 1;
//    a gain in decibels may be given, so a mix can be measured before it is
//    made.
// 2. IntegratedLufs is the gated loudness of everything added, in LUFS for
//    one channel; a file that carries the same signal in two channels is
//    3.01 LU louder (ForChannels). Silence, or too little sound for one
//    400 ms block, gives no figure.
// 3. PeakDb is the highest sample, or with truePeak the highest value
//    between samples (four times oversampled), in dB of full scale: what a
//    decoder of a compressed file may reconstruct.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

class LoudnessMeter {
public:
    explicit LoudnessMeter(int rateHz, bool truePeak = false);
    ~LoudnessMeter();
    LoudnessMeter(const LoudnessMeter &) = delete;
    LoudnessMeter &operator=(const LoudnessMeter &) = delete;

    void Add(const int16_t *values, std::size_t count);
    void Add(const float *values, std::size_t count);

    std::optional<double> IntegratedLufs() const;
    double PeakDb() const;

    // The loudness of a file with the signal in each of `channels` channels.
    static double ForChannels(double monoLufs, int channels);

private:
    struct State;
    std::unique_ptr<State> _state;
    bool _truePeak = false;
    float _buffer[4096]{};
};
