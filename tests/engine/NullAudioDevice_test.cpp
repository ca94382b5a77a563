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
    EXPECT_FALSE(device.Write(values, 4));  // not open
    EXPECT_EQ(device.Open(0, 44100), IAudioDevice::Ok);
    EXPECT_TRUE(device.Write(values, 4));
    EXPECT_TRUE(device.IsDone());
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
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(50));
    // Reset drops what is queued.
    ASSERT_TRUE(device.Write(values.data(), values.size()));
    EXPECT_TRUE(device.Reset());
    EXPECT_TRUE(device.IsDone());
}
