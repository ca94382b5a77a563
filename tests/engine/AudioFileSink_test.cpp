// AudioFileSink: a WAV file stops at the largest size its 32-bit header can
// describe, instead of writing a wrapped size (the limit is lowered here, so
// the test writes kilobytes, not 4 GiB); below it the header's sizes are the
// file's own. The compressed formats have no such limit.

#include "engine/AudioFileSink.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <vector>

namespace {
// Puts four bytes together lowest first, the byte order of RIFF sizes; the caller makes sure that
// at + 3 lies inside the array. The bytes 40 9C 00 00 (hex) give 64 + 156 * 256 = 40000.
uint32_t U32(const QByteArray &b, qsizetype at)
{
    // Plain char may be signed, so without the uint8_t casts a byte such as 9C would extend its
    // sign over the higher bytes. The top byte is widened first because shifting it by 24 as an
    // int could run into the sign bit.
    return static_cast<uint8_t>(b[at]) | static_cast<uint8_t>(b[at + 1]) << 8 | static_cast<uint8_t>(b[at + 2]) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(b[at + 3])) << 24;
}

QStringList Files(const QTemporaryDir &dir)
{
    // Hidden and system entries count too, so a leftover working file with a dot name would also
    // show up.
    return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System);
}

// Frames of a quiet stereo tone, both channels alike.
std::vector<int16_t> Frames(std::size_t frames)
{
    // Two values per frame: 6000 frames are 12000 values, or 24000 bytes.
    std::vector<int16_t> values(2 * frames);
    for (std::size_t i = 0; i < frames; ++i)
        values[2 * i] = values[2 * i + 1] = static_cast<int16_t>((i % 16) * 100);
    return values;
}

constexpr uint64_t kLimitBytes = 40000;  // 10000 stereo 16-bit frames
}  // namespace

TEST(AudioFileSink, AWavFileThatWouldPassItsLimitFailsAndLeavesNothing)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string path = dir.filePath(QStringLiteral("long.wav")).toStdString();
    AudioFileSink sink;
    sink.SetWavDataLimitBytes(kLimitBytes);
    std::string error;
    ASSERT_TRUE(sink.Open(path, 8000, -1, {}, error)) << error;
    const std::vector<int16_t> frames = Frames(6000);
    EXPECT_TRUE(sink.Write(frames.data(), 6000));
    // Write counts frames, not values. The first call brought 24000 bytes, so this one would pass
    // the limit of 40000.
    EXPECT_FALSE(sink.Write(frames.data(), 6000));  // 12000 frames: 48000 bytes
    // A refused Write also makes Commit fail, and the reason is read from Commit's error text.
    EXPECT_FALSE(sink.Commit(error));
    EXPECT_NE(error.find("too long for one WAV file"), std::string::npos) << error;
    // Checked while the sink still exists, so the clean-up can't be left to its destructor.
    EXPECT_TRUE(Files(dir).isEmpty()) << Files(dir).join(QLatin1Char(' ')).toStdString();
}

TEST(AudioFileSink, AWavFileUpToItsLimitIsWholeAndItsSizesAreTrue)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("full.wav"));
    AudioFileSink sink;
    sink.SetWavDataLimitBytes(kLimitBytes);
    std::string error;
    ASSERT_TRUE(sink.Open(path.toStdString(), 8000, -1, {}, error)) << error;
    const std::vector<int16_t> frames = Frames(5000);
    EXPECT_TRUE(sink.Write(frames.data(), 5000));
    EXPECT_TRUE(sink.Write(frames.data(), 5000));  // exactly the limit
    ASSERT_TRUE(sink.Commit(error)) << error;

    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    ASSERT_GE(bytes.size(), 44);
    EXPECT_EQ(bytes.left(4), QByteArray("RIFF"));
    // The RIFF size leaves out the tag and the size field itself, eight bytes together.
    EXPECT_EQ(U32(bytes, 4), uint32_t(bytes.size() - 8));
    // Searched for from behind the 12-byte RIFF/WAVE start, as other chunks may come before the
    // samples.
    const qsizetype data = bytes.indexOf("data", 12);
    ASSERT_GT(data, 0);
    EXPECT_EQ(U32(bytes, data + 4), uint32_t(kLimitBytes));
    EXPECT_EQ(Files(dir), QStringList{QStringLiteral("full.wav")});
}

TEST(AudioFileSink, CompressedFormatsKeepNoWavLimit)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    AudioFileSink sink;
    sink.SetWavDataLimitBytes(kLimitBytes);
    std::string error;
    ASSERT_TRUE(sink.Open(dir.filePath(QStringLiteral("long.flac")).toStdString(), 8000, -1, {}, error)) << error;
    const std::vector<int16_t> frames = Frames(6000);
    EXPECT_TRUE(sink.Write(frames.data(), 6000));
    EXPECT_TRUE(sink.Write(frames.data(), 6000));
    EXPECT_TRUE(sink.Commit(error)) << error;
    EXPECT_EQ(Files(dir), QStringList{QStringLiteral("long.flac")});
}

TEST(AudioFileSink, WithoutARateEachFormatTakesOneItCarries)
{
    // The upper-case name checks that the ending's case doesn't matter.
    for (const char *name : {"x.wav", "x.flac", "x.ogg", "x.opus", "x.mp3", "X.OPUS"}) {
        SCOPED_TRACE(name);
        const auto format = AudioFileSink::FormatForPath(name);
        ASSERT_TRUE(format);
        std::string error;
        EXPECT_TRUE(AudioFileSink::RateSupported(*format, AudioFileSink::DefaultRateHz(name), error)) << error;
    }
    EXPECT_EQ(AudioFileSink::DefaultRateHz("lesson.opus"), 48000);
    EXPECT_EQ(AudioFileSink::DefaultRateHz("lesson.mp3"), 44100);
}
