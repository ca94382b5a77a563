// The CONDITIONS section: off by default, each value read back as stored
// (held to its range), and the engine settings it gives.

#include "support/MemoryProfileStore.h"
#include "training/ConditionsSettings.h"

#include <gtest/gtest.h>

// Takes the settings through a profile store: Write puts the values in, Load reads them back, and
// ToBand turns them into what the engine gets. The enabled flag rules the whole result, so while
// it is off ToBand gives no condition, whatever the other values are. Load applies the limits, so
// a number out of range in the store does not reach ToBand.
TEST(ConditionsSettingsTest, AnEmptyStoreMeansNoConditions)
{
    MemoryProfileStore store;
    const ConditionsSettings c = ConditionsSettings::Load(store);
    EXPECT_FALSE(c.enabled);
    EXPECT_FALSE(c.ToBand().AnyOn());
}

TEST(ConditionsSettingsTest, StoredValuesComeBackAndSwitchOnTheirOwnConditions)
{
    MemoryProfileStore store;
    ConditionsSettings c;
    c.enabled = true;
    c.snrDb = 6;
    c.qsbDepthDb = 12;
    c.qrm = true;
    c.qrnPerMinute = 30;
    c.jitterPercent = 8;
    c.Write(store);
    // The fallback of -1 tells a key that was never written from a stored value.
    EXPECT_EQ(store.GetProfileInt(QStringLiteral("CONDITIONS"), QStringLiteral("ENABLED"), -1), 1);
    EXPECT_EQ(store.GetProfileInt(QStringLiteral("CONDITIONS"), QStringLiteral("SNR"), -1), 6);

    const BandConditionsSettings band = ConditionsSettings::Load(store).ToBand();
    EXPECT_TRUE(band.noise);
    EXPECT_EQ(band.snrDb, 6);
    EXPECT_EQ(band.qsbDepthDb, 12);
    // This test sets neither the period nor the weight checked below, so both show their defaults.
    EXPECT_EQ(band.qsbPeriodS, 10);
    EXPECT_TRUE(band.qrm);
    EXPECT_EQ(band.qrnPerMinute, 30);
    EXPECT_EQ(band.jitterPercent, 8);
    EXPECT_EQ(band.weight, 3.0);
    EXPECT_FALSE(band.seed.has_value());

    // The same values with the check box off give no condition at all.
    store.WriteProfileInt(QStringLiteral("CONDITIONS"), QStringLiteral("ENABLED"), 0);
    EXPECT_FALSE(ConditionsSettings::Load(store).ToBand().AnyOn());
}

TEST(ConditionsSettingsTest, ValuesOutsideTheirRangeAreHeldToIt)
{
    MemoryProfileStore store;
    const QString s = QStringLiteral("CONDITIONS");
    store.WriteProfileInt(s, QStringLiteral("SNR"), 500);
    store.WriteProfileInt(s, QStringLiteral("QSBDEPTH"), -3);
    store.WriteProfileInt(s, QStringLiteral("QRN"), 1000000);
    store.WriteProfileInt(s, QStringLiteral("JITTER"), 99);
    const ConditionsSettings c = ConditionsSettings::Load(store);
    EXPECT_EQ(c.snrDb, 60);
    EXPECT_EQ(c.qsbDepthDb, 0);
    EXPECT_EQ(c.qrnPerMinute, 600);  // the QRN box's range
    EXPECT_EQ(c.jitterPercent, 50);
}
