#pragma once
// What the band does to the practice signal, as the learner sets it: noise at
// a signal-to-noise ratio, fading (QSB), a neighbouring signal (QRM), static
// crashes (QRN), and an uneven hand (the fist: jitter and weight). Every
// condition is off by default, and each is switched on by its own value.

#include <cstdint>
#include <optional>

struct BandConditionsSettings {
    bool noise = false;
    double snrDb = 12.0;       // [dB] tone power while keyed over noise power in 500 Hz around it
    double qsbDepthDb = 0.0;   // [dB] 0: no fading
    double qsbPeriodS = 10.0;  // [s] mean period of one fade
    bool qrm = false;
    double qrnPerMinute = 0.0;     // [crashes/min] 0: no static
    double jitterPercent = 0.0;    // [% of a dot] spread of every element and gap
    double weight = 3.0;           // dash-to-dot ratio
    std::optional<uint64_t> seed;  // nothing: a new random seed

    static constexpr double kStandardWeight = 3.0;

    // Conditions that change the samples after synthesis.
    bool SignalStageOn() const { return noise || qsbDepthDb > 0.0 || qrm || qrnPerMinute > 0.0; }
    // Conditions that change the timing of the elements.
    bool FistOn() const { return jitterPercent > 0.0 || weight != kStandardWeight; }
    bool AnyOn() const { return SignalStageOn() || FistOn(); }
};
