// The sidetone's own SDL stream against the private PulseAudio server.
//
// An idle null sink renders two seconds ahead of the clock; a new stream with
// a small latency can rewind only that much of it, so its first blocks wait
// for the rest to run out. A sidetone that took key-downs during that wait
// sounded the learner's first keying up to two seconds late.

#include "engine/SdlSidetone.h"
#include "support/PulseMonitor.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

namespace {
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

class SdlSidetoneTest : public ::testing::Test {
protected:
    void SetUp() override { TELVARO_PRIVATE_SINK_OR_SKIP(); }

    // Leaves the sink idle, as it is when nothing has played for a while: a
    // stream comes and goes, and the sink renders ahead on its own.
    static void IdleTheSink()
    {
        SdlSidetone other;
        ASSERT_TRUE(other.Open(QString(), PulseMonitor::kRateHz));
        other.Close();
        std::this_thread::sleep_for(milliseconds(100));
    }

    static std::vector<double> KeyOnce(SdlSidetone &sidetone, int heldMs)
    {
        sidetone.Key(true, Clock::now());
        std::this_thread::sleep_for(milliseconds(heldMs));
        sidetone.Key(false, Clock::now());
        std::this_thread::sleep_for(milliseconds(100));
        return sidetone.TakeLatenciesMs();
    }
};

TEST_F(SdlSidetoneTest, AKeyDownRightAfterOpenSoundsAtOnceOnAnIdleSink)
{
    for (int blockFrames : {128, 512}) {
        SCOPED_TRACE(blockFrames);
        IdleTheSink();
        SdlSidetone sidetone(blockFrames);
        ASSERT_TRUE(sidetone.Open(QString(), PulseMonitor::kRateHz));
        EXPECT_TRUE(sidetone.IsLive());
        EXPECT_EQ(sidetone.BufferFrames(), blockFrames);
        const std::vector<double> ms = KeyOnce(sidetone, 60);
        ASSERT_EQ(ms.size(), 1u);
        // Sounded within a few blocks; the rendered lead of the idle sink
        // would hold it back for well over a second.
        EXPECT_LT(ms[0], 400.0);
        EXPECT_GE(ms[0], 0.0);
    }
}

TEST_F(SdlSidetoneTest, OpenWaitsForTheStreamOnlyAsLongAsTheServerHoldsItBack)
{
    // With a stream already flowing on the sink (as the practice output does
    // in the window), the sink renders only that stream's short lead ahead and
    // the sidetone goes live within a fraction of a second.
    SdlSidetone practice(2048);
    ASSERT_TRUE(practice.Open(QString(), PulseMonitor::kRateHz));
    ASSERT_TRUE(practice.IsLive());
    SdlSidetone sidetone;
    ASSERT_TRUE(sidetone.Open(QString(), PulseMonitor::kRateHz));
    EXPECT_TRUE(sidetone.IsLive());
    EXPECT_LT(sidetone.StartMs(), 500.0);
    const std::vector<double> ms = KeyOnce(sidetone, 40);
    ASSERT_EQ(ms.size(), 1u);
    EXPECT_LT(ms[0], 400.0);
}

TEST_F(SdlSidetoneTest, EveryKeyDownIsMeasuredAndAClosedSidetoneIgnoresKeys)
{
    SdlSidetone sidetone;
    ASSERT_TRUE(sidetone.Open(QString(), PulseMonitor::kRateHz));
    for (int i = 0; i < 5; ++i) {
        sidetone.Key(true, Clock::now());
        std::this_thread::sleep_for(milliseconds(30));
        sidetone.Key(false, Clock::now());
        std::this_thread::sleep_for(milliseconds(30));
    }
    std::this_thread::sleep_for(milliseconds(100));
    EXPECT_EQ(sidetone.TakeLatenciesMs().size(), 5u);
    sidetone.Close();
    EXPECT_FALSE(sidetone.IsOpen());
    sidetone.Key(true, Clock::now());
    sidetone.Key(false, Clock::now());
    std::this_thread::sleep_for(milliseconds(200));
    EXPECT_TRUE(sidetone.TakeLatenciesMs().empty());
    // Opened again, only the new key-down is measured, not the one made while
    // closed (which would count the closed time as latency).
    ASSERT_TRUE(sidetone.Open(QString(), PulseMonitor::kRateHz));
    const std::vector<double> ms = KeyOnce(sidetone, 30);
    ASSERT_EQ(ms.size(), 1u);
    EXPECT_LT(ms[0], 150.0);
}

}  // namespace
