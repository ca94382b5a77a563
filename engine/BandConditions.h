#pragma once
// The band between the practice signal and the ear: noise, fading, a
// neighbouring station and static, applied to every piece after synthesis.
//
// 1. Process takes one piece of 16-bit stereo values (identical channels, the
//    clean tones at full scale) and rewrites it in place. Nothing is kept
//    between pieces but the state of the band itself (generators, filters,
//    fade, the neighbour's keying), so the sound goes on across piece
//    boundaries as if it were one stream.
// 2. Noise: white noise from the seeded generator, band-limited by a
//    receiver passband about 2 kHz wide centred on the tone (fourth-order
//    Butterworth high-pass and low-pass, each two biquads). Its level follows
//    from the SNR: tone power while keyed (amplitude 1: power 1/2) over the
//    noise power that the passband lets through in the 500 Hz around the
//    tone, integrated over the filters' own response.
// 3. QSB: the signal's gain in dB follows a raised cosine between 0 and
//    -depth; each fade lasts the period times a random factor of 0.5 to 1.5
//    (QsbFade).
// 4. QRM: a second, weaker station (-7 dB) 250 to 550 Hz away, keying random
//    calls, reports and words at its own speed: each message a keying plan
//    (KeyingPlan::Text) followed by a pause of 1 to 4 s, sounded by the tone
//    renderer (ToneRenderer) as a carrier whose phase runs on, keyed on
//    5 ms raised-cosine edges.
// 5. QRN: crashes at random times (a Poisson process at the given rate), each
//    a burst of noise with a 2 ms rise and an exponential decay of 10 to 60 ms,
//    fed through the same passband as the noise.
// 6. Level: the sum is scaled so that the signal's peak, the neighbour's, 4.5
//    noise deviations and a crash allowance stay below 85 % of full scale;
//    above that a soft limit bends the rare excess towards 98.5 %, so no
//    value ever reaches full scale.
// 7. The same seed and settings give the same samples: every random choice
//    comes from mt19937_64 generators (exact by the standard) seeded from it,
//    one per condition, so switching one condition on does not change the
//    others.

#include "engine/BandConditionsSettings.h"
#include "engine/KeyingPlan.h"
#include "engine/MorseTable.h"
#include "engine/QsbFade.h"
#include "engine/ToneRenderer.h"

#include <complex>
#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

class BandConditions {
public:
    BandConditions();

    // Restarts every generator from the settings' seed (or a new random one).
    void Configure(const BandConditionsSettings &settings);
    // The practice tone and speed: the passband centres on the tone, and the
    // neighbour keeps clear of the practice speed.
    void SetPractice(int toneHz, int speedWpm);

    const BandConditionsSettings &Settings() const { return _settings; }
    bool IsActive() const { return _settings.SignalStageOn(); }
    uint64_t Seed() const { return _seed; }

    // values: count interleaved left/right values at rateHz.
    void Process(int16_t *values, std::size_t count, int rateHz);

    // The scale from a full-scale clean tone to the output (1 = unchanged).
    double SignalGain() const { return _gain; }

private:
    struct Biquad {
        double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
        double z1 = 0, z2 = 0;
        double Run(double x)
        {
            const double y = b0 * x + z1;
            z1 = b1 * x - a1 * y + z2;
            z2 = b2 * x - a2 * y;
            return y;
        }
        double PowerGain(double fHz, double rateHz) const;
    };

    void Prepare(int rateHz);
    double Passband(double x);
    double PassbandPowerGain(double fHz) const;
    KeyingPlan PlanQrmMessage();
    std::string RandomCall();
    double NextQrnInput();

    BandConditionsSettings _settings;
    uint64_t _seed = 0;
    MorseTable _table{MorseTable::Kind::Transmitter};

    int _iToneHz = 850;   // [Hz]
    int _iSpeedWpm = 20;  // [wpm]
    int _iRateHz = 0;     // [Hz] of the current design; 0: not designed
    int _iDesignToneHz = 0;
    bool _bNeedsDesign = true;

    Biquad _filters[4];
    double _noiseScale = 0;     // deviation of the white input
    double _noiseSigma = 0;     // deviation of the band-limited noise (signal amplitude 1)
    double _bandPowerGain = 1;  // power of band-limited over white noise
    double _gain = 1;

    std::mt19937_64 _noiseRng, _qrmRng, _qrnRng;
    QsbFade _qsb;

    // QRM
    double _qrmOffsetHz = 0;
    int _iQrmSpeedWpm = 0;
    ToneRenderer _qrmTones;  // the neighbour's one voice, planned a message at a time
    int _iQrmVoice = 0;
    std::vector<double> _qrmBlock;

    // QRN
    int64_t _qrnWait = 0;  // [frames] until the next crash
    double _qrnLevel = 0;  // envelope of the crash in progress
    double _qrnPeak = 0, _qrnRise = 0, _qrnDecay = 1;
    bool _bQrnRising = false;
};
