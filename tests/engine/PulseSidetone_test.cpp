// The sidetone's own PulseAudio stream against the private server: a server
// buffer that a busy machine does not run dry at once, its own level below
// full scale, and the choice between it and SDL.

#include "engine/FallbackSidetone.h"
#include "engine/PulseSidetone.h"
#include "engine/PulseStream.h"
#include "support/PulseMonitor.h"
#include "support/RecordingSidetone.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

namespace {
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

class PulseSidetoneTest : public ::testing::Test {
protected:
    void SetUp() override { TELVARO_PRIVATE_SINK_OR_SKIP(); }
};

TEST_F(PulseSidetoneTest, TheServerHoldsMoreThanOneBlockOfTheSidetone)
{
    // SDL's 128-frame stream left the server 1.5 ms: any wake-up later than
    // that on a busy machine was a click inside a held tone.
    PulseSidetone sidetone;
    ASSERT_TRUE(sidetone.Open(QString(), PulseMonitor::kRateHz));
    EXPECT_TRUE(sidetone.IsLive());
    EXPECT_DOUBLE_EQ(sidetone.TargetMs(), PulseSidetone::kStartTargetMs);
    const long latencyUs = PulseMonitor::StreamBufferLatencyUs(QStringLiteral("Sidetone"));
    ASSERT_GE(latencyUs, 0) << "the server does not list the stream";
    EXPECT_GE(latencyUs, 3000) << "server buffer of " << latencyUs << " us";
    EXPECT_LE(latencyUs, 1000 * static_cast<long>(PulseSidetone::kMaxTargetMs));
}

TEST_F(PulseSidetoneTest, AHeldToneSoundsOnceAtItsOwnLevelAndEveryKeyDownIsMeasured)
{
    PulseSidetone sidetone;
    ASSERT_TRUE(sidetone.Open(QString::fromLatin1(PulseMonitor::kSinkDescription), PulseMonitor::kRateHz));
    EXPECT_EQ(sidetone.SinkName(), QString::fromLatin1(PulseMonitor::kSinkName));
    sidetone.SetToneHz(700);
    PulseMonitor monitor;
    ASSERT_TRUE(monitor.Start());
    constexpr int kTones = 5;
    for (int i = 0; i < kTones; ++i) {
        sidetone.Key(true, Clock::now());
        std::this_thread::sleep_for(milliseconds(120));
        sidetone.Key(false, Clock::now());
        std::this_thread::sleep_for(milliseconds(80));
    }
    std::this_thread::sleep_for(milliseconds(150));
    const std::vector<int16_t> heard = monitor.Stop();
    const std::vector<double> ms = sidetone.TakeLatenciesMs();
    ASSERT_EQ(ms.size(), static_cast<std::size_t>(kTones));
    for (double latency : ms) {
        EXPECT_GE(latency, 0.0);
        EXPECT_LT(latency, 400.0);
    }
    int tones = 0;
    int peak = 0;
    for (const SoundRun &run : SplitRuns(heard, 44)) {
        if (!run.sounding)
            continue;
        if (run.frames > PulseMonitor::kRateHz / 20)  // longer than 50 ms: a keyed tone
            ++tones;
        for (int64_t f = run.startFrame; f < run.startFrame + run.frames; ++f)
            peak = std::max(peak, std::abs(static_cast<int>(heard[static_cast<std::size_t>(2 * f)])));
    }
    EXPECT_GE(tones, kTones - 1) << "the monitor starts late on a quiet sink; at most the first tone is cut";
    EXPECT_LE(tones, kTones);
    // About -12 dBFS: a quarter of full scale, not full scale.
    EXPECT_NEAR(peak, 0.25 * 32767, 0.02 * 32767);
}

TEST_F(PulseSidetoneTest, EveryKeyEdgeIsWrittenOverWhatTheServerHolds)
{
    // A key-down that waited behind the whole server buffer was heard 14 ms
    // and more after the key; written over it, after the lead.
    PulseSidetone sidetone;
    ASSERT_TRUE(sidetone.Open(QString::fromLatin1(PulseMonitor::kSinkDescription), PulseMonitor::kRateHz));
    ASSERT_TRUE(sidetone.IsLive());
    sidetone.SetToneHz(700);
    std::this_thread::sleep_for(milliseconds(200));
    const long beforeUs = PulseMonitor::StreamBufferLatencyUs(QStringLiteral("Sidetone"));
    ASSERT_GE(beforeUs, 3000) << "server buffer of " << beforeUs << " us";
    constexpr int kTones = 20;
    for (int i = 0; i < kTones; ++i) {
        sidetone.Key(true, Clock::now());
        std::this_thread::sleep_for(milliseconds(30));
        sidetone.Key(false, Clock::now());
        std::this_thread::sleep_for(milliseconds(30));
    }
    EXPECT_EQ(sidetone.Overwrites(), 2 * kTones);
    // Writing over the queue leaves the server more than a block to play.
    const long afterUs = PulseMonitor::StreamBufferLatencyUs(QStringLiteral("Sidetone"));
    EXPECT_GE(afterUs, 3000) << "server buffer of " << afterUs << " us after the edges, " << beforeUs << " us before";
    EXPECT_EQ(sidetone.TakeLatenciesMs().size(), static_cast<std::size_t>(kTones));
}

TEST(PulseStreamTest, OnlyPulseAudioItselfIsAskedToPlayWrittenOverFramesAgain)
{
    const struct {
        const char *name;
        bool rewinds;
    } cases[] = {
        {"pulseaudio", true},
        {"PulseAudio (on PipeWire 0.3.65)", false},
        {"PulseAudio (on PipeWire 1.2.7)", false},
        {"pipewire-pulse", false},
        {"", false},
        {nullptr, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name ? c.name : "(none)");
        EXPECT_EQ(PulseStream::ServerRewinds(c.name), c.rewinds);
    }
}

TEST_F(PulseSidetoneTest, ANameTheServerDoesNotKnowTakesTheDefaultSink)
{
    PulseSidetone sidetone;
    ASSERT_TRUE(sidetone.Open(QStringLiteral("No such device"), PulseMonitor::kRateHz));
    EXPECT_TRUE(sidetone.SinkName().isEmpty());
    EXPECT_TRUE(sidetone.IsOpen());
    sidetone.Close();
    EXPECT_FALSE(sidetone.IsOpen());
    sidetone.Close();  // twice is fine
}

// A sidetone that will not open.
class RefusingSidetone : public RecordingSidetone {
public:
    bool Open(const QString &, int) override { return false; }
};

TEST(FallbackSidetoneTest, TheFirstChoiceThatOpensTakesTheKeys)
{
    auto refusing = std::make_unique<RefusingSidetone>();
    auto second = std::make_unique<RecordingSidetone>();
    RecordingSidetone *opened = second.get();
    std::vector<std::unique_ptr<ISidetone>> choices;
    choices.push_back(std::move(refusing));
    choices.push_back(std::move(second));
    FallbackSidetone sidetone(std::move(choices));
    sidetone.SetToneHz(650);
    ASSERT_TRUE(sidetone.Open(QStringLiteral("Speakers"), 48000));
    EXPECT_EQ(sidetone.Current(), opened);
    EXPECT_EQ(opened->openedDevice, QStringLiteral("Speakers"));
    EXPECT_EQ(opened->toneHz, 650);
    sidetone.Key(true, Clock::now());
    sidetone.Key(false, Clock::now());
    EXPECT_EQ(opened->events.size(), 2u);
    sidetone.Close();
    EXPECT_FALSE(sidetone.IsOpen());
    EXPECT_FALSE(opened->IsOpen());
}

}  // namespace
