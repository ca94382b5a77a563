// The SDL sound card where no audio server answers: nothing is listed, open
// fails with a result instead of hanging or crashing, and nothing waits.

#include "engine/SdlAudioDevice.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <cerrno>
#include <cstdlib>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

TEST(SdlAudioDeviceNoServer, ListsNothingAndFailsToOpenCleanly)
{
    // Only the PulseAudio backend, pointed at a socket nobody serves; a named
    // server is never spawned automatically.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray socket = "unix:" + dir.filePath(QStringLiteral("none")).toLocal8Bit();
    setenv("SDL_AUDIODRIVER", "pulseaudio", 1);
    setenv("PULSE_SERVER", socket.constData(), 1);

    SdlAudioDevice device;
    EXPECT_EQ(device.DeviceCount(), 0);
    EXPECT_TRUE(device.DeviceName(0).isEmpty());
    EXPECT_EQ(device.Open(0, 44100), IAudioDevice::NoDriver);
    const int16_t values[4] = {100, 100, -100, -100};
    EXPECT_FALSE(device.Write(values, 4));
    EXPECT_TRUE(device.IsDone());
    EXPECT_TRUE(device.Reset());
    EXPECT_TRUE(device.Close());
    // Asking again tries again, and fails the same way.
    EXPECT_EQ(device.Open(0, 22050), IAudioDevice::NoDriver);
}

TEST(SdlAudioDeviceNoServer, BlocksArePowersOfTwoNearTheirLength)
{
    // Interactive: the power of two of about 93 ms (at least 2/3 of 100 ms,
    // from 512 up to 8192 frames); relaxed: twice that; quick: 35 ms rounded
    // down to whole 64-frame steps, at least one step.
    struct Case {
        int rateHz;
        int interactive;
        int relaxed;
        int quick;
    };
    const Case cases[] = {
        {8000, 1024, 2048, 256},   {11025, 1024, 2048, 384},   {22050, 2048, 4096, 768},    {44100, 4096, 8192, 1536},
        {48000, 4096, 8192, 1664}, {96000, 8192, 16384, 3328}, {192000, 8192, 16384, 6720}, {1000, 512, 1024, 64},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.rateHz);
        EXPECT_EQ(SdlAudioDevice::BlockFramesFor(c.rateHz, SdlAudioDevice::Latency::Interactive), c.interactive);
        EXPECT_EQ(SdlAudioDevice::BlockFramesFor(c.rateHz, SdlAudioDevice::Latency::Relaxed), c.relaxed);
        EXPECT_EQ(SdlAudioDevice::BlockFramesFor(c.rateHz, SdlAudioDevice::Latency::Quick), c.quick);
    }
}

TEST(SdlAudioDeviceNoServer, ARaisedFeederRunsAheadOfOrdinaryThreadsAlone)
{
    // Needs no server: only the calling thread's scheduling changes.
    SdlAudioDevice device;
    const auto niceOf = [] {
        errno = 0;
        return getpriority(PRIO_PROCESS, static_cast<id_t>(gettid()));
    };
    const int mine = niceOf();
    int before = 0, after = 0;
    bool granted = false;
    std::thread feeder([&] {
        before = niceOf();
        granted = device.RaiseFeederPriority();
        after = niceOf();
    });
    feeder.join();
    if (!granted && geteuid() != 0)
        GTEST_SKIP() << "neither privileged nor granted by RealtimeKit here";
    ASSERT_TRUE(granted);
    EXPECT_LT(after, before);
    EXPECT_EQ(niceOf(), mine);
}
