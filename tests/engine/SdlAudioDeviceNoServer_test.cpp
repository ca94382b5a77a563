// The SDL sound card where no audio server answers: nothing is listed, open
// fails with a result instead of hanging or crashing, and nothing waits.

#include "engine/SdlAudioDevice.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <cstdlib>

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
