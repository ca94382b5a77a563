#pragma once
// The band conditions of the window, stored in the settings section
// CONDITIONS: whether they are on (ENABLED, off by default) and the values
// of the Conditions panel. With conditions on there is always noise at the
// SNR; a QSB depth, a QRN rate or a jitter of 0 leaves that condition off,
// and QRM is a flag.
//
// 1. Load reads the section once, when the view is created; the panel's
//    handlers write each key as it changes.
// 2. ToBand gives the engine's settings: everything off unless ENABLED; the
//    fades last about 10 s and every run of the generators gets a new seed.

#include "engine/BandConditionsSettings.h"

#include <QString>

class IProfileStore;

namespace conditionskeys {
inline const QString Section = QStringLiteral("CONDITIONS");
inline const QString Enabled = QStringLiteral("ENABLED");
inline const QString Snr = QStringLiteral("SNR");
inline const QString QsbDepth = QStringLiteral("QSBDEPTH");
inline const QString Qrm = QStringLiteral("QRM");
inline const QString Qrn = QStringLiteral("QRN");
inline const QString Jitter = QStringLiteral("JITTER");
}  // namespace conditionskeys

struct ConditionsSettings {
    bool enabled = false;
    int snrDb = 10;      // [dB] -20 to 60
    int qsbDepthDb = 0;  // [dB] 0: no fading
    bool qrm = false;
    int qrnPerMinute = 0;   // [crashes/min] 0: no static
    int jitterPercent = 0;  // [% of a dot]

    static constexpr double kQsbPeriodS = 10.0;

    static ConditionsSettings Load(const IProfileStore &store);
    void Write(IProfileStore &store) const;
    BandConditionsSettings ToBand() const;
};
