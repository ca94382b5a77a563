// The tone renderer: edges, carriers, phase rules and rounding, sample by
// sample on tones whose values are known by hand (a tone of a quarter of the
// rate has the carrier 0, 1, 0, -1; an eighth, steps of 45 degrees), and
// raised-cosine edges of 4 frames: w = 0, 0.1464, 0.5, 0.8536, 1, where the
// half is a hair below 0.5 (the cosine of the double nearest pi / 2 is
// 6e-17), so 1000 x w(2) cut toward zero is 499. Then the
// voices' lives (start, stop, end), mixing, and block boundaries that change
// no sample.

#include "engine/KeyingPlan.h"
#include "engine/ToneRenderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

constexpr bool D = true;
constexpr bool U = false;

KeyingPlan Plan(std::initializer_list<std::pair<bool, int64_t>> segments)
{
    KeyingPlan plan;
    for (const auto &[down, length] : segments)
        plan.Add(down, length);
    return plan;
}

// A lesson's element: shaped as a whole, ending silent, every segment at
// least the edge, the carrier in whole values first.
ToneShape ElementShape()
{
    ToneShape s;
    s.toneHz = 1000;
    s.level = 1000;
    s.edge = ToneShape::Edge::Element;
    s.edgeFrames = 4;
    s.silentLastFrame = true;
    s.atLeastEdge = true;
    s.carrier = ToneShape::Carrier::FrameSine;
    s.order = ToneShape::Order::CarrierFirst;
    s.wholeCarrier = true;
    s.rounding = ToneShape::Rounding::TowardZero;
    return s;
}

// A beep: shaped as a whole, its fall ending a frame after it, rounded.
ToneShape BeepShape()
{
    ToneShape s = ElementShape();
    s.silentLastFrame = false;
    s.atLeastEdge = false;
    s.carrier = ToneShape::Carrier::StepSine;
    s.order = ToneShape::Order::EdgeFirst;
    s.wholeCarrier = false;
    s.rounding = ToneShape::Rounding::Nearest;
    return s;
}

// A keyed sidetone: the edge follows the key, the phase runs while it sounds.
ToneShape KeyShape()
{
    ToneShape s;
    s.toneHz = 1000;
    s.level = 1000;
    s.edge = ToneShape::Edge::Key;
    s.edgeFrames = 4;
    s.carrier = ToneShape::Carrier::Running;
    s.order = ToneShape::Order::CarrierFirst;
    s.rounding = ToneShape::Rounding::TowardZero;
    return s;
}

// A keyed station: the edge follows the key, a rotor from phase zero.
ToneShape StationShape()
{
    ToneShape s = KeyShape();
    s.level = 0.5;
    s.carrier = ToneShape::Carrier::Rotor;
    s.order = ToneShape::Order::EdgeFirst;
    return s;
}

// A neighbour's carrier: a swept edge of 2.5 frames, the phase running on.
ToneShape SweepShape()
{
    ToneShape s;
    s.toneHz = 1000;
    s.level = 1;
    s.edge = ToneShape::Edge::Sweep;
    s.edgeFrames = 2.5;
    s.carrier = ToneShape::Carrier::Rotor;
    s.continuous = true;
    s.turnFirst = true;
    s.renormFrames = 1024;
    s.order = ToneShape::Order::EdgeFirst;
    return s;
}

std::vector<int> Left(ToneRenderer &tones, std::size_t frames)
{
    std::vector<int16_t> stereo(2 * frames, 0);
    tones.Fill(stereo.data(), frames);
    std::vector<int> left;
    for (std::size_t i = 0; i < frames; ++i) {
        EXPECT_EQ(stereo[2 * i], stereo[2 * i + 1]) << "frame " << i;
        left.push_back(stereo[2 * i]);
    }
    return left;
}

TEST(ToneRendererTest, AnElementRisesFromItsFirstFrameAndFallsToSilenceOnItsLast)
{
    ToneRenderer tones(4000);
    const int id = tones.Add(ElementShape(), Plan({{D, 12}, {U, 1}, {D, 2}}));
    tones.SetOpen(id, true);
    // 12 frames, a key-up and a key-down each lengthened to the edge.
    EXPECT_EQ(tones.PendingFrames(id), 20);
    // Carrier 0, 1000, 0, -1000 ...; rise w(i) on frames 0-3, fall w(11 - i)
    // on frames 8-11; then four silent frames; then the rise alone, from
    // phase zero again.
    const std::vector<int> expected = {0, 146, 0, -853, 0, 1000, 0, -1000, 0, 499, 0, 0, 0, 0, 0, 0, 0, 146, 0, -853};
    EXPECT_EQ(Left(tones, 20), expected);
    EXPECT_EQ(tones.PendingFrames(id), 0);
    EXPECT_TRUE(tones.Has(id)) << "an open voice stays";
}

TEST(ToneRendererTest, ABeepFallsToTheFirstStepOfItsEdgeAndRoundsToTheNearest)
{
    ToneRenderer tones(4000);
    const int id = tones.Add(BeepShape(), Plan({{D, 12}}));
    // Rise w(i) on frames 0-3, fall w(12 - i) on frames 9-11; 853.55 -> 854.
    const std::vector<int> expected = {0, 146, 0, -854, 0, 1000, 0, -1000, 0, 854, 0, -146, 0, 0};
    std::vector<int16_t> stereo(2 * 14, 0);
    const std::vector<int> ended = tones.Fill(stereo.data(), 14);
    std::vector<int> left;
    for (std::size_t i = 0; i < 14; ++i)
        left.push_back(stereo[2 * i]);
    EXPECT_EQ(left, expected);
    EXPECT_EQ(ended, std::vector<int>{id});
    EXPECT_FALSE(tones.Has(id));
}

TEST(ToneRendererTest, AKeyedToneFallsAfterKeyUpAndStartsAtPhaseZeroFromSilence)
{
    ToneRenderer tones(4000);
    const int id = tones.Add(KeyShape(), Plan({{D, 6}, {U, 6}}));
    tones.SetOpen(id, true);
    // The edge counts 1, 2, 3, 4, 4, 4 while down, then 3, 2, 1, 0.
    const std::vector<int> first = {0, 499, 0, -1000, 0, 1000, 0, -499, 0, 0, 0, 0};
    EXPECT_EQ(Left(tones, 12), first);
    // Keyed again after the silence: the sine starts again at zero.
    tones.Queue(id, true, 3);
    EXPECT_EQ(Left(tones, 3), (std::vector<int>{0, 499, 0}));
    // Keyed up before its rise is done, it falls from where it stood (3).
    tones.Queue(id, false, 3);
    EXPECT_EQ(Left(tones, 3), (std::vector<int>{-499, 0, 0}));
}

TEST(ToneRendererTest, AStationMixesUnroundedAndEndsWhenItsEdgeHasFallen)
{
    ToneRenderer tones(4000);
    const int id = tones.Add(StationShape(), Plan({{D, 6}}));
    std::vector<double> mix(16, 0.0);
    const std::vector<int> ended = tones.Mix(mix.data(), mix.size());
    const double expected[] = {0, 0.25, 0, -0.5, 0, 0.5, 0, -0.25, 0, 0};
    for (std::size_t i = 0; i < 10; ++i)
        EXPECT_NEAR(mix[i], expected[i], 1e-12) << "frame " << i;
    EXPECT_EQ(ended, std::vector<int>{id});
    for (std::size_t i = 10; i < mix.size(); ++i)
        EXPECT_EQ(mix[i], 0.0);
}

TEST(ToneRendererTest, ASweptEdgeMovesAFractionOfItsLengthAFrameAndTheCarrierRunsOnThroughSilence)
{
    ToneRenderer tones(8000);  // 1000 Hz: 45 degrees a frame
    const int id = tones.Add(SweepShape(), Plan({{D, 3}, {U, 6}, {D, 1}}));
    tones.SetOpen(id, true);
    std::vector<double> mix(11, 0.0);
    tones.Mix(mix.data(), mix.size());
    // Edge positions 0.4, 0.8, 1, then 0.6, 0.2, 0; w(0.4) = 0.3455,
    // w(0.8) = 0.9045, w(0.6) = 0.6545, w(0.2) = 0.0955. The carrier is
    // turned before it is read: frame n sounds sin((n + 1) x 45 degrees),
    // the silent frames included, so frame 9 sounds sin(450) = 1.
    const double expected[] = {0.3455 * 0.7071, 0.9045, 0.7071, 0, 0.0955 * -0.7071, 0, 0, 0, 0, 0.3455, 0};
    for (std::size_t i = 0; i < mix.size(); ++i)
        EXPECT_NEAR(mix[i], expected[i], 1e-4) << "frame " << i;
    EXPECT_TRUE(tones.Has(id));
}

TEST(ToneRendererTest, AVoiceStartsOnItsFrameAndStopEndsItOnAFallingEdge)
{
    ToneRenderer tones(4000);
    const int late = tones.Add(StationShape(), Plan({{D, 100}}), 5);
    std::vector<double> mix(8, 0.0);
    tones.Mix(mix.data(), mix.size());
    for (std::size_t i = 0; i < 5; ++i)
        EXPECT_EQ(mix[i], 0.0) << "before its start, frame " << i;
    EXPECT_NEAR(mix[6], 0.25, 1e-12) << "the second frame of its rise";
    EXPECT_TRUE(tones.Started(late));
    EXPECT_FALSE(tones.PlanDone(late));

    tones.Stop(late);
    std::vector<double> rest(8, 0.0);
    const std::vector<int> ended = tones.Mix(rest.data(), rest.size());
    // At count 3 when stopped, it falls through 2 and 1 and ends at 0.
    EXPECT_NEAR(rest[0], 0.5 * 0.5 * -1, 1e-12);
    EXPECT_NEAR(rest[2], 0.0, 1e-12);
    EXPECT_EQ(ended, std::vector<int>{late});
    for (std::size_t i = 3; i < rest.size(); ++i)
        EXPECT_EQ(rest[i], 0.0);
}

TEST(ToneRendererTest, VoicesAddAndTheSumIsHeldWithinSixteenBits)
{
    ToneRenderer tones(4000);
    ToneShape loud = BeepShape();
    loud.level = 30000;
    tones.Add(loud, Plan({{D, 12}}));
    tones.Add(loud, Plan({{D, 12}}));
    std::vector<int16_t> stereo(2 * 12, 0);
    tones.Fill(stereo.data(), 12);
    EXPECT_EQ(stereo[2 * 1], 2 * 4393) << "0.1464 x 30000, twice";
    EXPECT_EQ(stereo[2 * 5], 32767);
    EXPECT_EQ(stereo[2 * 7], -32768);
}

TEST(ToneRendererTest, BlockBoundariesChangeNoSample)
{
    KeyingPlan plan = Plan({{D, 37}, {U, 11}, {D, 5}, {U, 40}, {D, 300}, {U, 29}, {D, 2}, {U, 60}});
    struct Shaped {
        const char *name;
        ToneShape shape;
    };
    ToneShape element = ElementShape(), beep = BeepShape(), key = KeyShape(), sweep = SweepShape();
    for (ToneShape *s : {&element, &beep, &key, &sweep}) {
        s->toneHz = 731;  // no simple ratio to the rate
        s->edgeFrames = s == &sweep ? 17.5 : 17;
        s->level = s == &sweep ? 1 : 12000;
    }
    const Shaped shapes[] = {{"element", element}, {"beep", beep}, {"key", key}, {"sweep", sweep}};
    for (const Shaped &c : shapes) {
        SCOPED_TRACE(c.name);
        const auto render = [&](std::size_t block) {
            ToneRenderer tones(8000);
            tones.SetOpen(tones.Add(c.shape, plan), true);
            std::vector<int16_t> out;
            std::vector<double> mix;
            const std::size_t total = static_cast<std::size_t>(plan.Length()) + 40;
            for (std::size_t done = 0; done < total; done += block) {
                const std::size_t n = std::min(block, total - done);
                std::vector<int16_t> stereo(2 * n, 0);
                std::vector<double> mono(n, 0.0);
                if (c.shape.edge == ToneShape::Edge::Sweep)
                    tones.Mix(mono.data(), n);
                else
                    tones.Fill(stereo.data(), n);
                out.insert(out.end(), stereo.begin(), stereo.end());
                mix.insert(mix.end(), mono.begin(), mono.end());
            }
            return std::make_pair(out, mix);
        };
        const auto whole = render(100000);
        int sounding = 0;
        for (int16_t v : whole.first)
            sounding += v != 0;
        for (double v : whole.second)
            sounding += v != 0.0;
        EXPECT_GT(sounding, 300) << "the plan sounds";
        for (std::size_t block : {1u, 3u, 64u, 441u}) {
            SCOPED_TRACE(block);
            const auto parts = render(block);
            EXPECT_TRUE(parts.first == whole.first);
            EXPECT_TRUE(parts.second == whole.second);
        }
    }
}

}  // namespace
