/*
 * Moves the band conditions between the settings store, this struct and the engine's form; numbers
 * are limited on reading only, so Write and ToBand pass the members on as they stand.
 */
#include "training/ConditionsSettings.h"

#include "training/IProfileStore.h"

#include <algorithm>

using namespace conditionskeys;

ConditionsSettings ConditionsSettings::Load(const IProfileStore &store)
{
    ConditionsSettings c;
    c.enabled = store.GetProfileInt(Section, Enabled, 0) != 0;
    // The member's initial value serves as the default, so a missing key gives 10, while a stored
    // 75 becomes 60.
    c.snrDb = std::clamp(store.GetProfileInt(Section, Snr, c.snrDb), -20, 60);
    c.qsbDepthDb = std::clamp(store.GetProfileInt(Section, QsbDepth, c.qsbDepthDb), 0, 60);
    c.qrm = store.GetProfileInt(Section, Qrm, 0) != 0;
    c.qrnPerMinute = std::clamp(store.GetProfileInt(Section, Qrn, c.qrnPerMinute), 0, 600);
    c.jitterPercent = std::clamp(store.GetProfileInt(Section, Jitter, c.jitterPercent), 0, 50);
    return c;
}

void ConditionsSettings::Write(IProfileStore &store) const
{
    // The results are ignored, so one failed write does not stop those after it.
    store.WriteProfileInt(Section, Enabled, enabled ? 1 : 0);
    store.WriteProfileInt(Section, Snr, snrDb);
    store.WriteProfileInt(Section, QsbDepth, qsbDepthDb);
    store.WriteProfileInt(Section, Qrm, qrm ? 1 : 0);
    store.WriteProfileInt(Section, Qrn, qrnPerMinute);
    store.WriteProfileInt(Section, Jitter, jitterPercent);
}

BandConditionsSettings ConditionsSettings::ToBand() const
{
    BandConditionsSettings band;
    // While off, the band goes out as constructed and the chosen values stay in this struct.
    if (!enabled)
        return band;
    band.noise = true;
    band.snrDb = snrDb;
    band.qsbDepthDb = qsbDepthDb;
    band.qsbPeriodS = kQsbPeriodS;
    band.qrm = qrm;
    band.qrnPerMinute = qrnPerMinute;
    band.jitterPercent = jitterPercent;
    return band;
}
