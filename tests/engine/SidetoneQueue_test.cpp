// Writing a key edge over the sidetone's queue: the frames up to the switch
// are those already queued, the switch is the first step at least the lead
// later, and from there the tone rises or falls on its 8 ms raised-cosine
// edge with the sine running on, as a hand model of the envelope says; a
// write that cannot be made changes nothing.
#include "engine/SidetoneQueue.h"

#include "engine/OutputVolume.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <numbers>
#include <vector>

namespace {
using Clock = std::chrono::steady_clock;
constexpr int kRateHz = 8000;  // an 8 ms edge is 64 frames
constexpr int kRampFrames = 64;
constexpr int kToneHz = 700;          // no whole number of frames a cycle: the phase tells frames apart
constexpr std::size_t kQueued = 512;  // frames made before the edge

// The envelope and sine a learner should hear, frame by frame: the ramp
// steps once a frame towards the key's side (a key-down is held for at
// least the rise), the sine starts at phase zero whenever the tone starts
// from silence.
struct HandModel {
    int ramp = 0;
    int hold = 0;
    long sineFrame = 0;  // frames of sine since the tone started
    int16_t Next(bool down)
    {
        const bool on = down || hold > 0;
        if (hold > 0)
            --hold;
        if (on && ramp < kRampFrames)
            ++ramp;
        else if (!on && ramp > 0)
            --ramp;
        if (ramp == 0) {
            sineFrame = 0;
            return 0;
        }
        const double w = (1.0 - std::cos(std::numbers::pi * ramp / kRampFrames)) / 2.0;
        const double phase = 2.0 * std::numbers::pi * kToneHz * static_cast<double>(sineFrame++) / kRateHz;
        return static_cast<int16_t>(std::sin(phase) * 32767.0 * SidetoneSynth::kDefaultLevel * w);
    }
};

struct EdgeCase {
    const char *name;
    bool downBefore;    // the key's state while the queue was made
    bool tap;           // the new edge is a key-down let go at once
    bool downAfter;     // the key's state after the edge
    int64_t fromFrame;  // where the write over starts (the frame being played)
    int64_t leadFrames;
    int64_t switchFrame;  // worked out by hand: the first 32-frame step at or past from + lead
};

const EdgeCase kEdges[] = {
    {"key-down after silence", false, false, true, 100, 40, 160},
    {"key-up inside a held tone", true, false, false, 300, 20, 320},
    {"a tap too short for any block", false, true, false, 64, 40, 128},
    {"the lead lands on a step", false, false, true, 200, 24, 224},
};

class SidetoneQueueTest : public ::testing::TestWithParam<EdgeCase> {
protected:
    void SetUp() override
    {
        outputvolume::SetDb(0);
        synth.SetToneHz(kToneHz);
    }
    SidetoneSynth synth;
    SidetoneQueue queue{synth};
};

TEST_P(SidetoneQueueTest, TheEdgeSoundsFromTheSwitchWithoutAStep)
{
    const EdgeCase &c = GetParam();
    HandModel model;
    if (c.downBefore) {
        synth.Key(true, Clock::now());
        model.hold = kRampFrames;
    }
    std::vector<int16_t> queued(2 * kQueued);
    queue.Make(queued.data(), kQueued, kRateHz, 0);
    for (std::size_t f = 0; f < kQueued; ++f)
        ASSERT_NEAR(queued[2 * f], model.Next(c.downBefore), 1) << "queued frame " << f;
    // The model as it stood at the switch.
    HandModel atSwitch;
    if (c.downBefore)
        atSwitch.hold = kRampFrames;
    for (int64_t f = 0; f < c.switchFrame; ++f)
        atSwitch.Next(c.downBefore);

    synth.Key(c.tap || c.downAfter, Clock::now());
    if (c.tap)
        synth.Key(false, Clock::now());
    const std::size_t frames = kQueued - static_cast<std::size_t>(c.fromFrame);
    std::vector<int16_t> over(2 * frames, int16_t{-1});
    ASSERT_TRUE(queue.Remake(over.data(), frames, c.fromFrame, c.leadFrames, kRateHz, 0)) << c.name;
    EXPECT_EQ(queue.LastSwitchFrame(), c.switchFrame) << c.name;
    EXPECT_EQ(queue.EndFrame(), static_cast<int64_t>(kQueued));
    for (int64_t f = c.fromFrame; f < c.switchFrame; ++f) {
        const std::size_t i = static_cast<std::size_t>(f - c.fromFrame);
        ASSERT_EQ(over[2 * i], queued[2 * static_cast<std::size_t>(f)])
            << c.name << ": frame " << f << " before the switch was changed";
        ASSERT_EQ(over[2 * i + 1], over[2 * i]);
    }
    if (c.tap)
        atSwitch.hold = kRampFrames;
    else if (c.downAfter && !c.downBefore)
        atSwitch.hold = kRampFrames;
    for (int64_t f = c.switchFrame; f < static_cast<int64_t>(kQueued); ++f) {
        const std::size_t i = static_cast<std::size_t>(f - c.fromFrame);
        ASSERT_NEAR(over[2 * i], atSwitch.Next(c.downAfter), 1) << c.name << ": frame " << f;
        ASSERT_EQ(over[2 * i + 1], over[2 * i]);
    }
    // The next block runs on from what was written over.
    std::vector<int16_t> next(2 * 64);
    queue.Make(next.data(), 64, kRateHz, 0);
    for (std::size_t f = 0; f < 64; ++f)
        ASSERT_NEAR(next[2 * f], atSwitch.Next(c.downAfter), 1) << c.name << ": frame " << kQueued + f;
}

INSTANTIATE_TEST_SUITE_P(Edges, SidetoneQueueTest, ::testing::ValuesIn(kEdges));

TEST(SidetoneQueueRefusals, AWriteThatCannotBeMadeChangesNothing)
{
    struct Refusal {
        const char *name;
        std::size_t made;  // frames made before
        int64_t fromFrame;
        std::size_t frames;
        int64_t leadFrames;
    };
    const int64_t kept = int64_t{SidetoneQueue::kSteps} * SidetoneQueue::kStepFrames;
    const Refusal refusals[] = {
        {"the switch lies past the end", 512, 490, 22, 40},
        {"the switch lies at the end", 512, 470, 42, 40},
        {"not to the end of what was made", 512, 100, 300, 40},
        {"before the first frame", 512, -32, 544, 40},
        {"further back than what is kept", static_cast<std::size_t>(kept) + 256, 0,
         static_cast<std::size_t>(kept) + 256, 40},
    };
    for (const Refusal &r : refusals) {
        SidetoneSynth synth;
        SidetoneQueue queue(synth);
        std::vector<int16_t> made(2 * r.made);
        queue.Make(made.data(), r.made, kRateHz, 0);
        synth.Key(true, Clock::now());
        std::vector<int16_t> over(2 * r.frames, int16_t{7});
        EXPECT_FALSE(queue.Remake(over.data(), r.frames, r.fromFrame, r.leadFrames, kRateHz, 0)) << r.name;
        EXPECT_EQ(queue.EndFrame(), static_cast<int64_t>(r.made)) << r.name;
        EXPECT_EQ(queue.LastSwitchFrame(), -1) << r.name;
        for (int16_t v : over)
            ASSERT_EQ(v, 7) << r.name;
        // The key-down is still heard by the next block, from its start.
        std::vector<int16_t> next(2 * 8);
        queue.Make(next.data(), 8, kRateHz, 0);
        EXPECT_EQ(next[0], 0) << r.name;  // phase zero
        EXPECT_GT(next[2 * 2], 0) << r.name;
    }
}
}  // namespace
