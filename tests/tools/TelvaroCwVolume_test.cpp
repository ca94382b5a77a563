// telvaro-cw --volume: the WAV file of a lesson text at 0 dB is the file
// without the option, byte for byte; at -6.02 dB every sample is half of it
// (to within two), at -40 dB a hundredth; values outside -40..0 are refused.
#include "support/TestEnvironment.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {
// Renders one text at several volumes with telvaro-cw and compares the WAV files sample by sample,
// then checks that bad volumes are refused. Tool finds the program beside the test binary and
// makes the application object on its first call, so each run through RunTool has one. Render
// writes a file and gives its path, Bytes loads it and Samples strips the header.
QString Tool()
{
    static int argc = 1;
    static char name[] = "TelvaroCwVolume_test";
    static char *argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("telvaro-cw"));
}

// Gives -1 for a program that did not start, crashed or ran out of time, which no expected status
// equals; err is then left as it was.
int RunTool(const QStringList &args, QByteArray *err = nullptr)
{
    QProcess p;
    p.start(Tool(), args);
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit)
        return -1;
    if (err)
        *err = p.readAllStandardError();
    return p.exitCode();
}

QByteArray Bytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The samples after the 46-byte header.
std::vector<int16_t> Samples(const QByteArray &bytes)
{
    // Without this a short or absent file would make the size below negative and, once cast,
    // enormous.
    if (bytes.size() < 46)
        return {};
    std::vector<int16_t> values(static_cast<std::size_t>(bytes.size() - 46) / 2);
    std::memcpy(values.data(), bytes.constData() + 46, values.size() * 2);
    return values;
}

class VolumeToolTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        testenv::EnterTestMode();
        ASSERT_TRUE(dir.isValid());
    }
    // The runs differ only in the volume arguments and the file name, so their samples can be
    // compared index by index.
    QString Render(const QStringList &volume, const QString &name)
    {
        const QString path = dir.filePath(name);
        const QStringList common = {QStringLiteral("--wpm"), QStringLiteral("20"),     QStringLiteral("--rate"),
                                    QStringLiteral("22050"), QStringLiteral("--text"), QStringLiteral("PARIS CQ")};
        EXPECT_EQ(RunTool(common + volume + QStringList{QStringLiteral("--wav"), path}), 0);
        return path;
    }
    QTemporaryDir dir;
};

TEST_F(VolumeToolTest, ZeroIsTheFileAsEverAndLowerVolumesScaleEverySample)
{
    const QByteArray plain = Bytes(Render({}, QStringLiteral("plain.wav")));
    ASSERT_GT(plain.size(), 46 + 10000);
    EXPECT_EQ(Bytes(Render({QStringLiteral("--volume"), QStringLiteral("0")}, QStringLiteral("zero.wav"))), plain)
        << "0 dB changes no byte";

    const std::vector<int16_t> full = Samples(plain);
    const std::vector<int16_t> half =
        Samples(Bytes(Render({QStringLiteral("--volume"), QStringLiteral("-6.02")}, QStringLiteral("half.wav"))));
    const std::vector<int16_t> faint =
        Samples(Bytes(Render({QStringLiteral("--volume"), QStringLiteral("-40")}, QStringLiteral("faint.wav"))));
    // Equal lengths make the shared index below valid, and show that the volume leaves the timing
    // alone.
    ASSERT_EQ(half.size(), full.size());
    ASSERT_EQ(faint.size(), full.size());
    int loudest = 0, loudestHalf = 0, loudestFaint = 0;
    for (std::size_t i = 0; i < full.size(); ++i) {
        // -6.02 dB is a factor of 0.500035, not quite a half: 32767 gives 16384.6, stored as
        // 16385, and twice that is 3 off.
        ASSERT_LE(std::abs(2 * half[i] - full[i]), 4) << "sample " << i;
        // Rounding to the nearest step is at most half a step off, which is 50 once multiplied by
        // 100: 32767 becomes 328, and 32800 is 33 away.
        ASSERT_LE(std::abs(100 * faint[i] - full[i]), 50) << "sample " << i;
        loudest = std::max(loudest, std::abs(int(full[i])));
        loudestHalf = std::max(loudestHalf, std::abs(int(half[i])));
        loudestFaint = std::max(loudestFaint, std::abs(int(faint[i])));
    }
    EXPECT_GE(loudest, 32700) << "the tone is at full scale";
    // Stricter than the loop, which would let a truncated value pass: a crest of 32767 must give
    // 16385 and not 16384.
    EXPECT_EQ(loudestHalf, std::lround(loudest * 0.5000345349769785)) << "the crest times 0.500035, rounded";
    EXPECT_EQ(loudestFaint, std::lround(loudest * 0.01)) << "the crest over 100, rounded";
}

TEST_F(VolumeToolTest, OutsideTheRangeIsRefused)
{
    // One above the range, one below it, a word and an empty argument; the same message answers
    // each.
    for (const char *bad : {"1", "-41", "loud", ""}) {
        SCOPED_TRACE(bad);
        QByteArray err;
        EXPECT_EQ(RunTool({QStringLiteral("--volume"), QString::fromLatin1(bad), QStringLiteral("--text"),
                           QStringLiteral("E"), QStringLiteral("--wav"), dir.filePath(QStringLiteral("x.wav"))},
                          &err),
                  2);
        EXPECT_TRUE(err.contains("--volume must be a number from -40 to 0")) << err.toStdString();
    }
}
}  // namespace
