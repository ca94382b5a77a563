// The queue between the engine's thread and the device's: when a piece
// counts as played, what the device is handed, and the played position,
// pulled here by the test itself at 1000 Hz, so a frame is a millisecond.

#include "engine/PlayQueue.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <vector>

namespace {
using Clock = PlayQueue::Clock;
using std::chrono::milliseconds;
constexpr int kRateHz = 1000;
constexpr int kToneLeadFrames = 10;
constexpr int kLeadFrames = 30;

// A piece of `toneFrames` frames of sound (value 1000) and `gapFrames` of silence.
std::vector<int16_t> Piece(int toneFrames, int gapFrames, int16_t gapValue = 0)
{
    std::vector<int16_t> values;
    values.insert(values.end(), 2 * static_cast<std::size_t>(toneFrames), int16_t{1000});
    values.insert(values.end(), 2 * static_cast<std::size_t>(gapFrames), gapValue);
    return values;
}

// Pulls blocks of `blockFrames` until the piece counts as played; the blocks it took.
int BlocksUntilDone(PlayQueue &queue, int blockFrames, int limit = 100)
{
    std::vector<int16_t> block(2 * static_cast<std::size_t>(blockFrames));
    for (int pulled = 0; pulled <= limit; ++pulled) {
        if (queue.IsDone())
            return pulled;
        queue.Pull(block.data(), static_cast<std::size_t>(blockFrames), Clock::now(), PlayQueue::Timing::Reported);
    }
    return -1;
}

TEST(PlayQueueTest, APieceCountsAsPlayedOnceItsTonesAreTakenAndAPauseOnceTheLeadIsLeft)
{
    // Tone lead 10 frames, lead 30, blocks of 10. Worked out by hand:
    // a character's tones end 20 frames in: after one block only 10 of them
    // are still to come (<= the tone lead); its own closing gap does not
    // hold it, but it is not played before the device took some of it. A
    // pause of 100 frames is done once 30 are left (7 blocks).
    const struct {
        const char *what;
        int toneFrames;
        int gapFrames;
        bool noisyGap;  // the gap carries band noise: WritePiece says where the tones end
        int blocks;
    } cases[] = {
        {"character with a long closing gap", 20, 100, false, 1},
        {"character whose tones take four blocks", 50, 10, false, 4},
        {"character whose tones end within the tone lead, once begun", 10, 100, false, 1},
        {"character in band noise", 20, 100, true, 1},
        {"pause", 0, 100, false, 7},
        {"pause within the lead", 0, 30, false, 0},
    };
    for (const auto &c : cases) {
        PlayQueue queue;
        queue.Start(kRateHz, kToneLeadFrames, kLeadFrames);
        const std::vector<int16_t> piece = Piece(c.toneFrames, c.gapFrames, c.noisyGap ? 7 : 0);
        if (c.noisyGap)
            queue.Write(piece.data(), piece.size(), 2 * static_cast<std::size_t>(c.toneFrames));
        else
            queue.Write(piece.data(), piece.size());
        EXPECT_EQ(BlocksUntilDone(queue, 10), c.blocks) << c.what;
    }
}

TEST(PlayQueueTest, TheNextPieceWaitsBehindTheClosingGapOfTheOneBefore)
{
    PlayQueue queue;
    queue.Start(kRateHz, kToneLeadFrames, kLeadFrames);
    const std::vector<int16_t> first = Piece(20, 100);
    queue.Write(first.data(), first.size());
    ASSERT_EQ(BlocksUntilDone(queue, 10), 1);
    // 110 frames of the first are still queued; the second's tones end at
    // frame 140, so it is played once 130 are taken: 12 blocks later.
    const std::vector<int16_t> second = Piece(20, 100);
    queue.Write(second.data(), second.size());
    EXPECT_EQ(BlocksUntilDone(queue, 10), 12);
}

TEST(PlayQueueTest, TheDeviceIsHandedThePiecesBackToBackThenTheRendererThenSilence)
{
    PlayQueue queue;
    queue.Start(kRateHz, kToneLeadFrames, kLeadFrames);
    std::vector<int16_t> piece(2 * 25);
    for (std::size_t i = 0; i < piece.size(); ++i)
        piece[i] = static_cast<int16_t>(i + 1);
    queue.Write(piece.data(), piece.size());
    int rendered = 0;
    queue.SetRender([&](int16_t *values, std::size_t frames) {
        const std::size_t n = std::min<std::size_t>(frames, static_cast<std::size_t>(15 - rendered));
        for (std::size_t i = 0; i < 2 * n; ++i)
            values[i] = -1;
        rendered += static_cast<int>(n);
        return n;
    });
    std::vector<int16_t> heard;
    std::vector<int16_t> block(2 * 10);
    for (int i = 0; i < 5; ++i) {
        queue.Pull(block.data(), 10, Clock::now(), PlayQueue::Timing::Reported);
        heard.insert(heard.end(), block.begin(), block.end());
    }
    // 25 frames of the piece, 15 rendered behind them, 10 of silence.
    ASSERT_EQ(heard.size(), 100u);
    for (std::size_t i = 0; i < 50; ++i)
        EXPECT_EQ(heard[i], static_cast<int16_t>(i + 1)) << i;
    for (std::size_t i = 50; i < 80; ++i)
        EXPECT_EQ(heard[i], -1) << i;
    for (std::size_t i = 80; i < 100; ++i)
        EXPECT_EQ(heard[i], 0) << i;
    EXPECT_FALSE(queue.IsRendering()) << "its short block ends the renderer";
    EXPECT_EQ(queue.DryRuns(), 1);
}

TEST(PlayQueueTest, AStreamThatReportsItsLatencyGivesTheTonesEndAndTheNextStart)
{
    PlayQueue queue;
    queue.Start(kRateHz, kToneLeadFrames, kLeadFrames);
    EXPECT_FALSE(queue.NextWriteSoundsAt()) << "nothing pulled yet: no position";
    const std::vector<int16_t> piece = Piece(20, 100);
    queue.Write(piece.data(), piece.size());
    std::vector<int16_t> block(2 * 10);
    const Clock::time_point heardAt = Clock::now() + milliseconds(50);
    queue.Pull(block.data(), 10, heardAt, PlayQueue::Timing::Reported);
    // The block's first frame is heard at heardAt; the tones end 20 frames
    // (20 ms) after it, and the piece 120 ms after it.
    ASSERT_TRUE(queue.ToneEndsAt());
    EXPECT_EQ(*queue.ToneEndsAt(), heardAt + milliseconds(20));
    ASSERT_TRUE(queue.NextWriteSoundsAt());
    EXPECT_EQ(*queue.NextWriteSoundsAt(), heardAt + milliseconds(120));
    // Dropped, its closing gap no longer stands in front of the next piece.
    queue.Reset();
    EXPECT_EQ(*queue.NextWriteSoundsAt(), heardAt + milliseconds(10));
}

TEST(PlayQueueTest, AQueueNobodyTakesCountsAsStalledAndKeepsTimeByTheClock)
{
    PlayQueue queue;
    queue.Start(kRateHz, kToneLeadFrames, kLeadFrames);
    const std::vector<int16_t> piece = Piece(20, 10);
    queue.Write(piece.data(), piece.size());
    EXPECT_FALSE(queue.IsDone());
    // Nobody pulls: the watch is the queue's length plus the start grace.
    const Clock::time_point watch = queue.CheckAgainAt();
    EXPECT_GE(watch, Clock::now() + PlayQueue::kStartGrace);
    EXPECT_LE(watch, Clock::now() + PlayQueue::kStartGrace + milliseconds(30 + 50));
    queue.MarkGone();
    EXPECT_TRUE(queue.IsGone());
    EXPECT_EQ(queue.PendingFrames(), 0) << "a gone device's queue is dropped";
}
}  // namespace
