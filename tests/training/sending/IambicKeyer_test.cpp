// The iambic keyer (mode B) on scripted paddle presses at 20 WPM (dot 60 ms):
// the expected key edges are written out by hand.
#include "training/sending/IambicKeyer.h"

#include <gtest/gtest.h>

#include <string>

namespace {
using P = IambicKeyer::Paddle;

struct Press {
    double timeMs;
    P paddle;
    bool down;
};

// Runs the script, waking the keyer exactly when it asks, until untilMs;
// returns the marks as "start-end" pairs.
std::string Marks(const std::vector<Press> &script, double untilMs, int wpm = 20)
{
    IambicKeyer keyer(wpm);
    std::size_t next = 0;
    double now = 0;
    while (now <= untilMs) {
        const double pressAt = next < script.size() ? script[next].timeMs : 1e18;
        const double wakeAt = keyer.NextEventMs().value_or(1e18);
        now = std::min({pressAt, wakeAt, untilMs + 1});
        if (now > untilMs)
            break;
        if (pressAt <= wakeAt) {
            keyer.SetPaddle(script[next].paddle, script[next].down, pressAt);
            ++next;
        } else {
            keyer.Advance(wakeAt);
        }
    }
    keyer.Advance(untilMs);
    std::string marks;
    double downAt = -1;
    for (const keying::KeyEdge &e : keyer.TakeEdges()) {
        if (e.down) {
            downAt = e.timeMs;
        } else {
            marks += std::to_string(static_cast<int>(downAt)) + "-" + std::to_string(static_cast<int>(e.timeMs)) + " ";
        }
    }
    return marks;
}
}  // namespace

TEST(IambicKeyer, OnePaddleRepeatsItsElement)
{
    // Dit held 0..250: dits at 0, 120, 240 (each 60 on, 60 off); the third
    // began while the paddle was still down.
    EXPECT_EQ(Marks({{0, P::Dit, true}, {250, P::Dit, false}}, 1000), "0-60 120-180 240-300 ");
    // Dah held 0..300: dahs at 0 and 240 (180 on, 60 off).
    EXPECT_EQ(Marks({{0, P::Dah, true}, {300, P::Dah, false}}, 1000), "0-180 240-420 ");
    // A tap shorter than the dot still gives a whole dot.
    EXPECT_EQ(Marks({{0, P::Dit, true}, {10, P::Dit, false}}, 1000), "0-60 ");
}

TEST(IambicKeyer, SqueezeAlternatesStartingWithTheFirstPaddle)
{
    // Dah first, dit squeezed at 50: dah 0-180, dit 240-300, dah 360-540,
    // dit 600-660; both let go at 650, inside that dit, so one dah follows.
    EXPECT_EQ(Marks({{0, P::Dah, true}, {50, P::Dit, true}, {650, P::Dah, false}, {650, P::Dit, false}}, 2000),
              "0-180 240-300 360-540 600-660 720-900 ");
    // Let go in the space after the dit (at 670): the dah was held during the
    // dit, so it still follows, and nothing after it.
    EXPECT_EQ(Marks({{0, P::Dah, true}, {50, P::Dit, true}, {670, P::Dah, false}, {670, P::Dit, false}}, 2000),
              "0-180 240-300 360-540 600-660 720-900 ");
}

TEST(IambicKeyer, ModeBSendsOneMoreOppositeElementAfterASqueeze)
{
    // "C" the iambic way: dah pressed, dit squeezed during the first dah, both let go
    // during the second dah (at 400): mode B adds the last dit: -.-.
    EXPECT_EQ(Marks({{0, P::Dah, true}, {100, P::Dit, true}, {400, P::Dah, false}, {400, P::Dit, false}}, 2000),
              "0-180 240-300 360-540 600-660 ");
    // A dit pressed and let go during a dah (memory) still follows it.
    EXPECT_EQ(Marks({{0, P::Dah, true}, {20, P::Dit, true}, {40, P::Dit, false}, {100, P::Dah, false}}, 2000),
              "0-180 240-300 ");
    // A dah tapped during the space after a dit still follows it.
    EXPECT_EQ(Marks({{0, P::Dit, true}, {50, P::Dit, false}, {80, P::Dah, true}, {90, P::Dah, false}}, 2000),
              "0-60 120-300 ");
}

TEST(IambicKeyer, SpeedFollowsThePracticeFromTheNextElement)
{
    IambicKeyer keyer(20);
    keyer.SetPaddle(P::Dit, true, 0);
    keyer.SetSpeed(40);  // dot 30 from the next element on
    keyer.SetPaddle(P::Dit, false, 130);
    keyer.Advance(500);
    const auto edges = keyer.TakeEdges();
    ASSERT_EQ(edges.size(), 4u);
    EXPECT_DOUBLE_EQ(edges[1].timeMs, 60);   // the dot in progress keeps 60 ms
    EXPECT_DOUBLE_EQ(edges[2].timeMs, 120);  // its space too
    EXPECT_DOUBLE_EQ(edges[3].timeMs, 150);  // the next dot is 30 ms
    EXPECT_TRUE(keyer.Idle());
    EXPECT_FALSE(keyer.NextEventMs().has_value());
}

TEST(IambicKeyer, ResetEndsTheElementInProgress)
{
    IambicKeyer keyer(20);
    keyer.SetPaddle(P::Dah, true, 0);
    keyer.Reset();
    const auto edges = keyer.TakeEdges();
    ASSERT_EQ(edges.size(), 2u);
    EXPECT_FALSE(edges[1].down);
    keyer.Advance(1000);
    EXPECT_TRUE(keyer.TakeEdges().empty());
}
