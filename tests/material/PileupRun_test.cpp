// The pileup's sound: the learner's keying, the stations' replies, break-in,
// Stop and the band, rendered block by block.

#include "material/pileup/PileupRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {
constexpr int kRate = 8000;
constexpr std::size_t kBlock = 160;  // 20 ms

// The default seed fixes who calls and when, so a test that needs a certain pileup, such as a
// single caller, passes its own activity and seed.
PileupContest::Config Contest(int activity = 3, uint64_t seed = 4)
{
    PileupContest::Config c;
    c.myCall = QStringLiteral("DL1ABC");
    c.activity = activity;
    c.seed = seed;
    c.calls = {QStringLiteral("K7ABC"), QStringLiteral("W1AW"), QStringLiteral("JA1RL"), QStringLiteral("OH2BH")};
    c.poorFists = 0;
    return c;
}

PileupRunSettings Settings(bool breakIn = true)
{
    PileupRunSettings s;
    s.rateHz = kRate;
    s.toneHz = 700;
    s.speedWpm = 30;
    s.minutes = 1;
    // The tests run with a length of one minute, which the last test plays past.
    s.breakIn = breakIn;
    return s;
}

// Renders ms of sound; the left channel.
std::vector<int16_t> Play(PileupRun &run, int ms)
{
    std::vector<int16_t> out, block(2 * kBlock);
    // Renders whole blocks, so a time that is no multiple of 20 ms is rounded up: 10 ms is 80
    // frames but gives 160. Each frame is a left and a right sample, which must be equal.
    for (int64_t n = static_cast<int64_t>(ms) * kRate / 1000; n > 0; n -= static_cast<int64_t>(kBlock)) {
        run.Render(block.data(), kBlock);
        for (std::size_t i = 0; i < kBlock; ++i) {
            EXPECT_EQ(block[2 * i], block[2 * i + 1]);
            out.push_back(block[2 * i]);
        }
    }
    return out;
}

int Peak(const std::vector<int16_t> &v, std::size_t from = 0, std::size_t to = SIZE_MAX)
{
    int peak = 0;
    // The end is cut to the size of the sound, so the default means up to the last sample, and a
    // start past the end gives 0.
    for (std::size_t i = from; i < std::min(to, v.size()); ++i)
        peak = std::max(peak, std::abs(static_cast<int>(v[i])));
    return peak;
}

// The largest jump between neighbouring samples, as a share of the peak: a
// sine of f at rate r moves at most 2 pi f / r of its amplitude a sample.
double Steepest(const std::vector<int16_t> &v)
{
    int jump = 0;
    for (std::size_t i = 1; i < v.size(); ++i)
        jump = std::max(jump, std::abs(v[i] - v[i - 1]));
    // Silence has a peak of 0; the 1 keeps the division defined.
    return static_cast<double>(jump) / std::max(1, Peak(v));
}
}  // namespace

TEST(PileupRunTest, TheLearnersCqSoundsAtOnceAndTheCallersAnswerAfterIt)
{
    PileupRun run(Settings(), Contest());
    std::vector<PileupRun::Transmission> heard;
    // Set before Send, because the learner's own transmission is reported during that call, before
    // any sound is rendered.
    run.SetTransmissionObserver([&heard](const PileupRun::Transmission &t) { heard.push_back(t); });
    run.Send({.cq = true});
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].text, QStringLiteral("CQ TEST DL1ABC"));
    EXPECT_EQ(heard[0].startFrame, 0);
    const auto sound = Play(run, 8000);
    // The first element rises within the first 5 ms edge.
    EXPECT_GT(Peak(sound, 0, kRate * 6 / 1000), 3000);
    // Callers wait for the end of the over, so up to that frame the learner is alone and the peak
    // must be close to the learner's level of full scale.
    EXPECT_NEAR(Peak(sound, 0, static_cast<std::size_t>(heard[0].endFrame)), PileupRun::kLearnerLevel * 32767, 400);
    ASSERT_GE(heard.size(), 2u) << "nobody answered the CQ";
    // Entry 0 is the learner; the later ones must come from stations, whose ids are not 0.
    for (std::size_t i = 1; i < heard.size(); ++i) {
        EXPECT_NE(heard[i].stationId, 0);
        EXPECT_GE(heard[i].startFrame, heard[0].endFrame + kRate / 10);  // 0.1 s at least
        // The upper limit is 12000 frames, or 1.5 s, after the learner's last one, plus one block
        // of slack.
        EXPECT_LE(heard[i].startFrame, heard[0].endFrame + kRate * 3 / 2 + static_cast<int64_t>(kBlock));
        EXPECT_EQ(heard[i].text, run.Contest().Station(heard[i].stationId)->call);
    }
    // The highest tone is 700 Hz plus an offset of up to 300 Hz. A 1000 Hz sine moves at most
    // 0.785 of its peak per sample, and the factor 1.5 puts the limit at about 1.18.
    EXPECT_LT(Steepest(sound), 2 * 3.1416 * 1000 / kRate * 1.5) << "a click";
}

TEST(PileupRunTest, BreakInMutesTheStationsWhileTheLearnerKeysAndCanBeSwitchedOff)
{
    for (const bool breakIn : {true, false}) {
        SCOPED_TRACE(breakIn);
        PileupRun run(Settings(breakIn), Contest(3, 8));
        run.Send({.cq = true});
        std::vector<PileupRun::Transmission> calls;
        // Set after Send, so the learner's CQ has already gone by and calls[0] is a station.
        run.SetTransmissionObserver([&calls](const PileupRun::Transmission &t) { calls.push_back(t); });
        Play(run, 6000);
        ASSERT_FALSE(calls.empty());
        // Answer over the first caller: F4 (my call) keyed while it calls.
        int64_t wait = calls[0].startFrame - run.NowFrames();
        // Plays on to the start of the first call if it is still ahead. Play rounds up to a block,
        // so the key goes down at that start or shortly after it, while the station is sending.
        if (wait > 0)
            Play(run, static_cast<int>(wait * 1000 / kRate));
        run.Send({.myCall = true});
        // A dot at 30 wpm lasts 1200 / 30 = 40 ms, so 600 ms holds the D of the call, the gap and
        // part of the L. The first block is left out of the peak below.
        const auto a = Play(run, 600);
        // While the learner keys, the mix is the learner's own keying alone
        // (break-in) or the learner's keying plus the stations.
        const int peak = Peak(a, kBlock, a.size());
        // With break-in the 2 covers rounding. Without it the stations must add at least 200 to
        // the learner's peak.
        if (breakIn)
            EXPECT_LE(peak, PileupRun::kLearnerLevel * 32767 + 2);
        else
            EXPECT_GT(peak, PileupRun::kLearnerLevel * 32767 + 200);
    }
}

TEST(PileupRunTest, StopEndsEveryToneOnAnEdgeAndNothingIsHeardAfterIt)
{
    PileupRun run(Settings(), Contest());
    run.Send({.cq = true});
    Play(run, 300);
    run.Stop();
    const auto after = Play(run, 4000);
    // The tone cut off by Stop has 10 ms, 80 samples, to fade out; after that each sample must be
    // 0.
    EXPECT_EQ(Peak(after, kRate * 10 / 1000), 0) << "sound after Stop";
    EXPECT_FALSE(run.BandBusy());
    // The contest hears an over when its keying ends. This CQ was cut off after 300 ms, so it
    // created no stations.
    EXPECT_EQ(run.Contest().Stations().size(), 0u) << "a stopped CQ is not heard";
}

TEST(PileupRunTest, PartsPressedWhileKeyingJoinTheOverAndAreHeardOnce)
{
    PileupRun run(Settings(), Contest());
    int overs = 0;
    // Called when a finished over is passed to the contest. The CQ and the call added while it was
    // being keyed must arrive together, and pressing the same part twice must not make a second
    // over.
    run.SetHeardObserver([&overs](const PileupOver &over, const std::vector<PileupReply> &) {
        ++overs;
        EXPECT_TRUE(over.cq);
        EXPECT_TRUE(over.myCall);
    });
    run.Send({.cq = true});
    Play(run, 100);
    run.Send({.myCall = true});
    run.Send({.myCall = true});
    Play(run, 12000);
    EXPECT_EQ(overs, 1);
}

TEST(PileupRunTest, TheSameSeedGivesTheSameSoundAndTheBandAddsNoise)
{
    // Each render builds a new run from the same seeds, so just the noise setting can make two
    // results differ. Equal settings must match sample for sample.
    auto render = [](bool noise) {
        PileupRunSettings s = Settings();
        s.conditions.noise = noise;
        s.conditions.snrDb = 6;
        s.conditions.seed = 3;
        PileupRun run(s, Contest());
        run.Send({.cq = true});
        return Play(run, 5000);
    };
    const auto clean = render(false), noisy = render(true);
    EXPECT_EQ(clean, render(false));
    EXPECT_EQ(noisy, render(true));
    EXPECT_NE(clean, noisy);
    // No sample reaches full scale, so the added noise does not push the mix into clipping.
    EXPECT_LT(Peak(noisy), 32767);
}

TEST(PileupRunTest, WithQsbOnAStationFadesWhileItCalls)
{
    // One caller, a clean band but for QSB (20 dB, fades of about 0.5 s):
    // the peaks of its elements over one call spread by the fading only.
    auto peaks = [](double qsbDepthDb) {
        PileupRunSettings s = Settings();
        s.conditions.qsbDepthDb = qsbDepthDb;
        s.conditions.qsbPeriodS = 0.5;
        s.conditions.seed = 9;
        PileupRun run(s, Contest(1, 4));
        std::vector<PileupRun::Transmission> heard;
        run.SetTransmissionObserver([&heard](const PileupRun::Transmission &t) { heard.push_back(t); });
        run.Send({.cq = true});
        const auto sound = Play(run, 9000);
        std::vector<int> peaks;
        int callers = 0;
        for (const auto &t : heard) {
            // The order matters: the learner's id of 0 ends the test early, so callers counts
            // stations alone. The first station's call is measured, and a later one would just
            // raise the count and fail the check below.
            if (t.stationId == 0 || callers++ > 0)
                continue;
            // Each element: a run of sound with no silence longer than a
            // sample (the sine's zero crossings) inside it.
            int peak = 0, quiet = 0;
            // Nothing was played before the CQ, so frame numbers are also indexes into the sound.
            for (auto i = static_cast<std::size_t>(t.startFrame);
                 i < std::min(sound.size(), static_cast<std::size_t>(t.endFrame)); ++i) {
                if (sound[i] != 0) {
                    peak = std::max(peak, std::abs(static_cast<int>(sound[i])));
                    quiet = 0;
                } else if (++quiet == 2 && peak > 0) {
                    // One zero sample may be a zero crossing; a second in a row ends the element
                    // and stores its peak. Pauses store nothing, as their peak is 0.
                    peaks.push_back(peak);
                    peak = 0;
                }
            }
        }
        EXPECT_EQ(callers, 1) << "the fixture wants one caller alone";
        return peaks;
    };
    const auto spread = [](const std::vector<int> &p) {
        return static_cast<double>(*std::max_element(p.begin(), p.end())) / *std::min_element(p.begin(), p.end());
    };
    const auto steady = peaks(0.0), fading = peaks(20.0);
    // Also protects spread, which reads the smallest and largest entry and needs a list that is
    // not empty.
    ASSERT_GE(steady.size(), 8u);
    ASSERT_EQ(fading.size(), steady.size()) << "fading changes the level, not the keying";
    EXPECT_LT(spread(steady), 1.05);
    // A ratio of 4 is about 12 dB, and the full 20 dB would be a ratio of 10. The steady call may
    // vary by 5 % at most.
    EXPECT_GT(spread(fading), 4.0) << "at least 12 dB of the 20 dB fade within one call";
}

TEST(PileupRunTest, TheBandGoingQuietBringsTheCallersAgainUntilTheyGiveUp)
{
    PileupRun run(Settings(), Contest(2, 6));
    int calls = 0;
    run.SetTransmissionObserver([&calls](const PileupRun::Transmission &t) { calls += t.stationId != 0; });
    run.Send({.cq = true});
    Play(run, 6000);
    const int first = calls;
    ASSERT_GT(first, 0);
    // Nothing is sent in these 50 s, so further calls can come just from the run telling the
    // contest about the silence.
    Play(run, 50000);
    EXPECT_GT(calls, first) << "nobody called again";
    EXPECT_EQ(run.Contest().CallersOnAir(), 0) << "the callers should give up";
    // 56 s have been played, short of the one minute set; the next 5 s make 61 and end the run.
    EXPECT_FALSE(run.Finished());
    Play(run, 5000);
    EXPECT_TRUE(run.Finished());
}
