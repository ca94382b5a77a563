/*
 * Exercises an audio device that plays nothing and only keeps the time playback would take. A
 * device must be opened before it accepts a write; in Instant mode a buffer is done at once, in
 * RealTime mode after its duration. Samples are stereo pairs, so Write takes a count of values,
 * which is twice the number of frames.
 */
#include "engine/NullAudioDevice.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

TEST(NullAudioDevice, OpensOneDeviceAtPositiveRates)
{
    NullAudioDevice device(NullAudioDevice::Mode::Instant);
    ASSERT_EQ(device.DeviceCount(), 1);
    EXPECT_FALSE(device.DeviceName(0).isEmpty());
    EXPECT_EQ(device.Open(1, 44100), IAudioDevice::BadDeviceId);
    EXPECT_EQ(device.Open(0, 0), IAudioDevice::BadFormat);
    const int16_t values[4] = {};
    // The two failed Open calls above must leave the device closed.
    EXPECT_FALSE(device.Write(values, 4));  // not open
    EXPECT_EQ(device.Open(0, 44100), IAudioDevice::Ok);
    EXPECT_TRUE(device.Write(values, 4));
    EXPECT_TRUE(device.IsDone());
    // Four values make two frames; the refused write is not counted.
    EXPECT_EQ(device.FramesWritten(), 2u);
    EXPECT_TRUE(device.Close());
    EXPECT_FALSE(device.IsOpen());
}

TEST(NullAudioDevice, RealTimeModeTakesTheBuffersDuration)
{
    NullAudioDevice device(NullAudioDevice::Mode::RealTime);
    ASSERT_EQ(device.Open(0, 8000), IAudioDevice::Ok);
    const std::vector<int16_t> values(2 * 400, 0);  // 50 ms
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(device.Write(values.data(), values.size()));
    EXPECT_FALSE(device.IsDone());
    while (!device.IsDone())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // The clock was read before Write, so the elapsed time cannot fall short of 50 ms. There is no
    // upper bound, because sleeps may overrun.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(50));
    // Reset drops what is queued.
    ASSERT_TRUE(device.Write(values.data(), values.size()));
    EXPECT_TRUE(device.Reset());
    EXPECT_TRUE(device.IsDone());
}

TEST(NullAudioDevice, ToneEndsAtTheLastSoundingValue)
{
    using namespace std::chrono;
    for (const auto mode : {NullAudioDevice::Mode::RealTime, NullAudioDevice::Mode::Instant}) {
        NullAudioDevice device(mode);
        EXPECT_FALSE(device.ToneEndsAt().has_value()) << "closed: nothing to tell";
        ASSERT_EQ(device.Open(0, 1000), IAudioDevice::Ok);
        // 100 frames of tone, then 300 frames of silence (a character gap).
        std::vector<int16_t> values(800, 0);
        // 200 values are 100 frames, or 100 ms at 1000 Hz; the whole buffer lasts 400 ms.
        for (std::size_t i = 0; i < 200; ++i)
            values[i] = 1000;
        // The device takes its start time somewhere inside Write, so clock readings on both sides
        // bracket the expected end.
        const auto before = steady_clock::now();
        ASSERT_TRUE(device.Write(values.data(), values.size()));
        const auto after = steady_clock::now();
        const auto end = device.ToneEndsAt();
        ASSERT_TRUE(end.has_value());
        const auto tone = mode == NullAudioDevice::Mode::RealTime ? milliseconds(100) : milliseconds(0);
        EXPECT_GE(*end, before + tone);
        EXPECT_LE(*end, after + tone);

        // A piece with noise throughout: WritePiece says where its tones end.
        std::vector<int16_t> noisy(800, 7);
        const auto before2 = steady_clock::now();
        // No value here is zero, so a search for trailing silence would put the end at 400 ms. The
        // last argument counts values: 100 are 50 frames, or 50 ms.
        ASSERT_TRUE(device.WritePiece(noisy.data(), noisy.size(), 100));
        const auto after2 = steady_clock::now();
        const auto tone2 = mode == NullAudioDevice::Mode::RealTime ? milliseconds(50) : milliseconds(0);
        // The end counts from this write, even though in RealTime mode the earlier 400 ms buffer
        // has not run out.
        EXPECT_GE(*device.ToneEndsAt(), before2 + tone2);
        EXPECT_LE(*device.ToneEndsAt(), after2 + tone2);
    }
}
