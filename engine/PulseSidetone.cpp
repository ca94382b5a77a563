/*
 * Closes the old stream before resetting the synth, so no write callback runs meanwhile, then lets
 * the stream pull sound from it.
 */
#include "engine/PulseSidetone.h"

bool PulseSidetone::Open(const QString &deviceName, int rateHz)
{
    Close();
    _synth.Reset();
    const int openRateHz = rateHz > 0 ? rateHz : 44100;
    return _stream.Open(deviceName, openRateHz, [this, openRateHz](int16_t *values, std::size_t frames, int64_t aheadNs) {
        _synth.Fill(values, frames, openRateHz, aheadNs);
    });
}
