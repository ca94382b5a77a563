// The band conditions stage: noise at a measured SNR, fading, a neighbouring
// station, static crashes, a seed that repeats, and a stream that goes on
// unbroken across pieces. Every figure is measured from the output samples
// with an FFT of its own (support/BandPower), never read back from the stage.

#include "engine/BandConditions.h"
#include "support/BandPower.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace {
constexpr int kRateHz = 22050;
constexpr int kToneHz = 800;

// Interleaved stereo: a full-scale tone (with 8 ms raised-cosine edges) for
// toneS seconds, then zeros for gapS seconds, repeated.
std::vector<int16_t> KeyedTone(int repeats, double toneS, double gapS)
{
    std::vector<int16_t> v;
    const int tone = static_cast<int>(toneS * kRateHz), gap = static_cast<int>(gapS * kRateHz);
    const int ramp = kRateHz * 8 / 1000;
    for (int r = 0; r < repeats; ++r) {
        for (int i = 0; i < tone; ++i) {
            double w = 1.0;
            if (i < ramp)
                w = (1 - std::cos(M_PI * i / ramp)) / 2;
            else if (i >= tone - ramp)
                w = (1 - std::cos(M_PI * (tone - 1 - i) / ramp)) / 2;
            const auto s = static_cast<int16_t>(std::sin(2 * M_PI * kToneHz * i / kRateHz) * 32767.0 * w);
            v.push_back(s);
            v.push_back(s);
        }
        v.insert(v.end(), 2 * static_cast<std::size_t>(gap), int16_t{0});
    }
    return v;
}

// Runs the stage over the values in pieces of the given frame counts, in turn.
void ProcessInPieces(BandConditions &stage, std::vector<int16_t> &values, const std::vector<std::size_t> &pieces)
{
    std::size_t at = 0, p = 0;
    while (at < values.size()) {
        const std::size_t n = std::min(values.size() - at, 2 * pieces[p++ % pieces.size()]);
        stage.Process(values.data() + at, n, kRateHz);
        at += n;
    }
}

BandConditions Stage(const BandConditionsSettings &settings)
{
    BandConditions stage;
    stage.SetPractice(kToneHz, 20);
    stage.Configure(settings);
    return stage;
}

int MaxAbs(const std::vector<int16_t> &v)
{
    int m = 0;
    for (int16_t s : v)
        m = std::max(m, std::abs(static_cast<int>(s)));
    return m;
}
}  // namespace

TEST(BandConditionsTest, SwitchedOffLeavesEverySampleAsSynthesised)
{
    std::vector<int16_t> values = KeyedTone(2, 0.2, 0.1);
    const std::vector<int16_t> before = values;
    BandConditionsSettings fistOnly;
    fistOnly.jitterPercent = 20;  // timing only: not the stage's business
    fistOnly.weight = 3.5;
    for (const BandConditionsSettings &s : {BandConditionsSettings{}, fistOnly}) {
        BandConditions stage = Stage(s);
        EXPECT_FALSE(stage.IsActive());
        stage.Process(values.data(), values.size(), kRateHz);
        EXPECT_EQ(values, before);
    }
}

TEST(BandConditionsTest, NoiseMeetsTheAskedSnrInTheBandAroundTheTone)
{
    for (double snrDb : {3.0, 12.0, 20.0}) {
        SCOPED_TRACE(snrDb);
        BandConditionsSettings s;
        s.noise = true;
        s.snrDb = snrDb;
        s.seed = 7;
        BandConditions stage = Stage(s);
        std::vector<int16_t> values = KeyedTone(6, 1.0, 1.0);
        ProcessInPieces(stage, values, {1234, 4410, 777});
        const std::vector<double> left = bandpower::LeftChannel(values.data(), values.size());

        // The steady middle of every tone, and the middle of every gap.
        const std::size_t second = kRateHz, stretch = kRateHz / 2;
        double keyed = 0, noise = 0;
        for (int r = 0; r < 6; ++r) {
            keyed += bandpower::InBand(left, 2 * r * second + second / 4, stretch, kRateHz, kToneHz, 250);
            noise += bandpower::InBand(left, 2 * r * second + second + second / 4, stretch, kRateHz, kToneHz, 250);
        }
        const double measured = 10 * std::log10((keyed - noise) / noise);
        EXPECT_NEAR(measured, snrDb, 1.0);
        // The noise never stops: every gap is filled.
        EXPECT_GT(noise / 6, 0.0);
        EXPECT_LT(MaxAbs(values), 32767);
    }
}

TEST(BandConditionsTest, EveryConditionTogetherNeverReachesFullScale)
{
    BandConditionsSettings s;
    s.noise = true;
    s.snrDb = -6;
    s.qsbDepthDb = 20;
    s.qsbPeriodS = 1;
    s.qrm = true;
    s.qrnPerMinute = 600;
    s.seed = 3;
    BandConditions stage = Stage(s);
    std::vector<int16_t> values = KeyedTone(20, 0.5, 0.5);
    ProcessInPieces(stage, values, {2048});
    EXPECT_LT(MaxAbs(values), 32767);
    EXPECT_GT(MaxAbs(values), 8000);  // and the level is not timid either
}

TEST(BandConditionsTest, PiecesJoinAsOneStreamAndTheSeedRepeatsIt)
{
    BandConditionsSettings s;
    s.noise = true;
    s.snrDb = 10;
    s.qsbDepthDb = 10;
    s.qsbPeriodS = 0.5;
    s.qrm = true;
    s.qrnPerMinute = 120;
    s.seed = 42;
    const std::vector<int16_t> clean = KeyedTone(4, 0.3, 0.4);

    std::vector<int16_t> whole = clean;
    BandConditions one = Stage(s);
    one.Process(whole.data(), whole.size(), kRateHz);

    std::vector<int16_t> pieces = clean;
    BandConditions two = Stage(s);
    ProcessInPieces(two, pieces, {1, 333, 4096, 17});
    EXPECT_EQ(pieces, whole);

    std::vector<int16_t> other = clean;
    s.seed = 43;
    BandConditions three = Stage(s);
    three.Process(other.data(), other.size(), kRateHz);
    EXPECT_NE(other, whole);
}

TEST(BandConditionsTest, QsbFadesTheSignalByItsDepthAtAboutItsPeriod)
{
    BandConditionsSettings s;
    s.qsbDepthDb = 20;
    s.qsbPeriodS = 2;
    s.seed = 11;
    BandConditions stage = Stage(s);
    std::vector<int16_t> values = KeyedTone(1, 30.0, 0.0);
    ProcessInPieces(stage, values, {5000});

    // The tone's amplitude every 50 ms.
    const std::size_t block = kRateHz / 20;
    std::vector<double> levelDb;
    for (std::size_t at = 0; 2 * (at + block) <= values.size(); at += block) {
        double sum = 0;
        for (std::size_t i = at; i < at + block; ++i)
            sum += static_cast<double>(values[2 * i]) * values[2 * i];
        levelDb.push_back(10 * std::log10(sum / block));
    }
    const auto [lo, hi] = std::minmax_element(levelDb.begin() + 1, levelDb.end() - 1);
    EXPECT_NEAR(*hi - *lo, 20.0, 2.0);

    // Each fade goes from near the top to more than half its depth down:
    // about 30 s / 2 s of them.
    int fades = 0;
    bool armed = false;
    for (double l : levelDb) {
        if (armed && l < *hi - 12) {
            ++fades;
            armed = false;
        }
        if (l > *hi - 4)
            armed = true;
    }
    EXPECT_GE(fades, 10);
    EXPECT_LE(fades, 22);
}

TEST(BandConditionsTest, QrmIsAWeakerKeyedSignalAFewHundredHertzAway)
{
    BandConditionsSettings s;
    s.qrm = true;
    s.seed = 5;
    BandConditions stage = Stage(s);
    std::vector<int16_t> values = KeyedTone(4, 2.0, 2.0);
    ProcessInPieces(stage, values, {4410});
    const std::vector<double> left = bandpower::LeftChannel(values.data(), values.size());

    const std::size_t n = left.size();
    const double strongestAway = [&] {
        const double below = bandpower::PeakHz(left, 0, n, kRateHz, 100, kToneHz - 150);
        const double above = bandpower::PeakHz(left, 0, n, kRateHz, kToneHz + 150, 2500);
        return bandpower::InBand(left, 0, n, kRateHz, below, 5) > bandpower::InBand(left, 0, n, kRateHz, above, 5)
                   ? below
                   : above;
    }();
    EXPECT_GE(std::fabs(strongestAway - kToneHz), 240.0);
    EXPECT_LE(std::fabs(strongestAway - kToneHz), 560.0);

    // Weaker than the practice signal, and keyed: within the practice's gaps
    // there are stretches of it and stretches of silence.
    const double toneAmplitude = std::sqrt(2 * bandpower::InBand(left, kRateHz / 2, kRateHz, kRateHz, kToneHz, 100));
    double qrmPeak = 0;
    for (std::size_t i = 2 * kRateHz; i < n; i += 4 * kRateHz)
        for (std::size_t j = i; j < i + 2 * static_cast<std::size_t>(kRateHz); ++j)
            qrmPeak = std::max(qrmPeak, std::fabs(left[j]));
    EXPECT_GT(qrmPeak, 0.2 * toneAmplitude);
    EXPECT_LT(qrmPeak, 0.6 * toneAmplitude);
    std::size_t silent = 0, sounding = 0;
    for (std::size_t i = 2 * kRateHz; i < n; i += 4 * kRateHz)
        for (std::size_t j = i; j < i + 2 * static_cast<std::size_t>(kRateHz); ++j)
            (left[j] == 0 ? silent : sounding)++;
    EXPECT_GT(silent, static_cast<std::size_t>(kRateHz / 10));
    EXPECT_GT(sounding, static_cast<std::size_t>(kRateHz / 10));
}

TEST(BandConditionsTest, QrnCrashesComeAtAboutTheirRate)
{
    BandConditionsSettings s;
    s.qrnPerMinute = 60;
    s.seed = 9;
    BandConditions stage = Stage(s);
    std::vector<int16_t> values(2 * 60 * static_cast<std::size_t>(kRateHz), 0);  // a minute of silence
    ProcessInPieces(stage, values, {3000});

    // A crash: a run of 10 ms blocks well above the quiet between them.
    const std::size_t block = kRateHz / 100;
    int crashes = 0;
    bool inCrash = false;
    int quietBlocks = 0;
    for (std::size_t at = 0; 2 * (at + block) <= values.size(); at += block) {
        double sum = 0;
        for (std::size_t i = at; i < at + block; ++i)
            sum += static_cast<double>(values[2 * i]) * values[2 * i];
        const bool loud = std::sqrt(sum / block) > 500;
        quietBlocks = loud ? 0 : quietBlocks + 1;
        if (loud && !inCrash)
            ++crashes;
        if (loud)
            inCrash = true;
        else if (quietBlocks >= 3)
            inCrash = false;
    }
    // Poisson with mean 60: 60 +- 4 deviations.
    EXPECT_GE(crashes, 30);
    EXPECT_LE(crashes, 90);
    EXPECT_LT(MaxAbs(values), 32767);
}
