/*
 * Records into a temporary folder and reads the finished files back byte by byte, so the checks
 * rest on what reached the disk. A recorder is given a folder or a full path, started, fed 16-bit
 * stereo samples and closed; the lengths in the header are read once the recording has ended. A
 * whole file is 46 header bytes plus the data, so the field at offset 42 holds the data length and
 * the one at offset 4 holds 38 more. The signal test also sets shared fault counters, which it
 * clears before reading its file.
 */
#include "engine/WavRecorder.h"
#include "support/SyscallFaults.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <vector>

namespace {
// A file that cannot be opened reads as empty, so the size checks fail before a byte is indexed.
QByteArray ReadAll(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

// Reads four bytes, lowest first: 0x44, 0xAC, 0, 0 give 44100. Each byte is made unsigned before
// shifting, as a signed char of 0xAC would spread its sign over the higher bits. The top byte is
// widened to 32 bits so that 0x80 or more does not shift into an int's sign. The caller makes sure
// that at + 3 lies inside the array.
uint32_t U32(const QByteArray &b, int at)
{
    return static_cast<uint8_t>(b[at]) | static_cast<uint8_t>(b[at + 1]) << 8 | static_cast<uint8_t>(b[at + 2]) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(b[at + 3])) << 24;
}

// Each test gets its own fixture and so its own folder, which is removed with its contents
// afterwards; file names need to be unique only within one test.
class WavRecorderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        testenv::EnterTestMode();
        // A fatal failure here keeps the test body from running without a folder.
        ASSERT_TRUE(dir.isValid());
    }
    QString Path(const char *name) const { return dir.filePath(QString::fromLatin1(name)); }
    QTemporaryDir dir;
};
}  // namespace

TEST_F(WavRecorderTest, WritesTheExactHeaderAndSamples)
{
    WaveFormat format;
    format.SetRate(44100);
    WavRecorder recorder;
    ASSERT_TRUE(recorder.StartWavFileAt(Path("a.wav"), format));
    EXPECT_EQ(recorder.State(), WavRecorder::Writing);
    // Five frames with equal channels. The negative values show the byte order and sign: -2 is
    // stored as FE FF and -32767 as 01 80.
    const int16_t values[] = {0, 0, 1000, 1000, -2, -2, 32767, 32767, -32767, -32767};
    // The count is in samples, not frames: 10 samples are 20 bytes, and the one whole frame of the
    // next call adds 4, which makes the 24 below.
    recorder.WriteSamples(values, 10);
    recorder.WriteSamples(values, 3);  // an odd count: only the whole frame is written
    EXPECT_TRUE(recorder.CloseWavFile());
    EXPECT_EQ(recorder.State(), WavRecorder::NoRecording);

    const QByteArray bytes = ReadAll(Path("a.wav"));
    // The header has 46 bytes, not 44, because the format chunk is 18 bytes long and ends with a
    // two-byte count of extra bytes.
    const unsigned char header[46] = {
        'R',  'I',  'F',  'F', 0x3E, 0,   0,   0,                             // 46 + 24 - 8
        'W',  'A',  'V',  'E', 'f',  'm', 't', ' ', 18, 0, 0, 0, 1, 0, 2, 0,  // PCM, stereo
        0x44, 0xAC, 0,    0,                                                  // 44100
        0x10, 0xB1, 0x02, 0,                                                  // 176400
        4,    0,    16,   0,   0,    0,                                       // block 4, 16 bits, no extra bytes
        'd',  'a',  't',  'a', 24,   0,   0,   0,
    };
    ASSERT_EQ(bytes.size(), 46 + 24);
    EXPECT_EQ(bytes.left(46), QByteArray(reinterpret_cast<const char *>(header), 46));
    // The last four zeros are the first frame of the second write; its third sample, 1000, must
    // not appear.
    const unsigned char samples[] = {0,    0,    0,    0,    0xE8, 0x03, 0xE8, 0x03, 0xFE, 0xFF, 0xFE, 0xFF,
                                     0xFF, 0x7F, 0xFF, 0x7F, 0x01, 0x80, 0x01, 0x80, 0,    0,    0,    0};
    EXPECT_EQ(bytes.mid(46), QByteArray(reinterpret_cast<const char *>(samples), 24));
}

TEST_F(WavRecorderTest, StatesFollowOpenFailureAndClose)
{
    WavRecorder recorder;
    EXPECT_EQ(recorder.State(), WavRecorder::NoRecording);
    // A folder that cannot be made: its parent is a file.
    QFile plain(Path("plain"));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    recorder.SetDocFolder(Path("plain/Telvaro"));
    recorder.StartWavFile(WaveFormat{});
    EXPECT_EQ(recorder.State(), WavRecorder::OpenFailed);
    EXPECT_TRUE(recorder.OpenError().contains(QStringLiteral("cannot be made"))) << recorder.OpenError().toStdString();
    EXPECT_FALSE(recorder.IsWriting());
    const int16_t values[] = {1, 1};
    recorder.WriteSamples(values, 2);  // ignored
    // Closing after a failed open clears the failure, and the same recorder can then start again.
    recorder.CloseWavFile();
    EXPECT_EQ(recorder.State(), WavRecorder::NoRecording);

    recorder.SetDocFolder(dir.path());
    recorder.StartWavFile(WaveFormat{});
    EXPECT_EQ(recorder.State(), WavRecorder::Writing);
    EXPECT_TRUE(recorder.FileName().startsWith(dir.path() + QStringLiteral("//")));
    recorder.CloseWavFile();
    const QByteArray bytes = ReadAll(recorder.FileName());
    ASSERT_EQ(bytes.size(), 46);  // nothing played: header and a data length of 0
    // 46 bytes in all, less the 8 of the RIFF tag and the length itself.
    EXPECT_EQ(U32(bytes, 4), 38u);
    EXPECT_EQ(U32(bytes, 24), 22050u);
    EXPECT_EQ(U32(bytes, 42), 0u);
}

TEST_F(WavRecorderTest, WithoutADocumentsFolderNothingIsRecorded)
{
    WavRecorder recorder;
    recorder.StartWavFile(WaveFormat{});  // no folder was ever set
    const QString stray = WavRecorder::FileNameFor(QString(), QDateTime::currentDateTime());
    // Noted before the removal, so that a failing run still reports the file yet leaves no stray
    // one behind.
    const bool created = QFile::exists(stray);
    if (created)
        QFile::remove(stray);
    EXPECT_FALSE(created) << "a recording was written to " << stray.toStdString();
    EXPECT_EQ(recorder.State(), WavRecorder::OpenFailed);
    EXPECT_FALSE(recorder.IsWriting());
}

TEST_F(WavRecorderTest, AMissingFolderIsMadeWithItsParents)
{
    WavRecorder recorder;
    recorder.SetDocFolder(Path("Documents/Telvaro"));
    recorder.StartWavFile(WaveFormat{});
    EXPECT_EQ(recorder.State(), WavRecorder::Writing) << recorder.OpenError().toStdString();
    EXPECT_TRUE(recorder.OpenError().isEmpty());
    recorder.CloseWavFile();
    EXPECT_EQ(ReadAll(recorder.FileName()).size(), 46);
}

TEST_F(WavRecorderTest, RecordingsOfTheSameMinuteKeepEveryFile)
{
    // Three recordings within one minute: the later ones take "_2" and "_3";
    // none replaces another. (Retried when the minute turns in between.)
    for (int attempt = 0; attempt < 3; ++attempt) {
        // Files left by an earlier attempt would shift the numbering of this one.
        QDir(Path("same")).removeRecursively();
        WavRecorder recorder;
        recorder.SetDocFolder(Path("same"));
        // The names carry the minute, so the clock is read before and after: if both readings show
        // the same minute, all three names can be worked out from the first.
        const QDateTime before = QDateTime::currentDateTime();
        QStringList names;
        for (int n = 1; n <= 3; ++n) {
            // From the second round on, this starts while the previous recording is still open,
            // which must finish that file with its own lengths.
            recorder.StartWavFile(WaveFormat{});
            ASSERT_TRUE(recorder.IsWriting()) << recorder.OpenError().toStdString();
            // Recording n holds 2n samples of value n, so the files are 4, 8 and 12 data bytes
            // long and a mix-up shows in the size.
            const std::vector<int16_t> values(static_cast<std::size_t>(2 * n), static_cast<int16_t>(n));
            recorder.WriteSamples(values.data(), values.size());
            names.append(recorder.FileName());
        }
        recorder.CloseWavFile();
        const QDateTime after = QDateTime::currentDateTime();
        if (before.time().minute() != after.time().minute())
            continue;
        for (int n = 1; n <= 3; ++n) {
            SCOPED_TRACE(n);
            EXPECT_EQ(names[n - 1], WavRecorder::FileNameFor(Path("same"), before, n));
            const QByteArray bytes = ReadAll(names[n - 1]);
            ASSERT_EQ(bytes.size(), 46 + 4 * n) << "each file keeps its own samples";
            EXPECT_EQ(U32(bytes, 42), static_cast<uint32_t>(4 * n));
        }
        EXPECT_TRUE(names[1].endsWith(QStringLiteral("_2.wav")));
        return;
    }
    FAIL() << "the minute turned during every attempt";
}

TEST_F(WavRecorderTest, NamesTheFileAfterTheLocalTimeWithoutLeadingZeros)
{
    // The seconds do not appear in the name, which is why recordings of one minute need a number
    // to tell them apart.
    const QDateTime at(QDate(2024, 3, 5), QTime(9, 7, 30));
    EXPECT_EQ(WavRecorder::FileNameFor(QStringLiteral("/docs/Telvaro"), at),
              QStringLiteral("/docs/Telvaro//2024_3_5__9_7.wav"));
    const QDateTime late(QDate(2025, 12, 31), QTime(23, 59, 59));
    EXPECT_EQ(WavRecorder::FileNameFor(QStringLiteral("x"), late), QStringLiteral("x//2025_12_31__23_59.wav"));
}

TEST_F(WavRecorderTest, AFolderNameWithPercentSignsIsKeptAsItIs)
{
    const QDateTime at(QDate(2024, 3, 5), QTime(9, 7, 30));
    // These look like the place markers of QString::arg. If the folder were filled in first and
    // the date after it, a "%2" in the folder would be replaced by a part of the date.
    const struct {
        const char *folder;
    } cases[] = {{"/home/a/100%2 Docs/Telvaro"}, {"/d/%1%2%3%4%5%6"}, {"/d/%%L1 %n %"}, {"/d/50%99"}};
    for (const auto &c : cases) {
        const QString folder = QString::fromUtf8(c.folder);
        EXPECT_EQ(WavRecorder::FileNameFor(folder, at), folder + QStringLiteral("//2024_3_5__9_7.wav")) << c.folder;
    }

    // A recording lands in such a folder.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("100%2 Docs")));
    WavRecorder recorder;
    recorder.SetDocFolder(Path("100%2 Docs"));
    recorder.StartWavFile(WaveFormat{});
    ASSERT_EQ(recorder.State(), WavRecorder::Writing);
    EXPECT_TRUE(recorder.FileName().startsWith(Path("100%2 Docs") + QStringLiteral("//")));
    recorder.CloseWavFile();
    EXPECT_EQ(QDir(Path("100%2 Docs")).entryList(QDir::Files).size(), 1);
}

TEST_F(WavRecorderTest, AWriteInterruptedByASignalIsRetried)
{
    WavRecorder recorder;
    ASSERT_TRUE(recorder.StartWavFileAt(Path("signal.wav"), WaveFormat{}));
    ASSERT_TRUE(syscallfaults::Target(Path("signal.wav")));
    syscallfaults::Current().writeInterrupts = 3;
    std::vector<int16_t> values(100000);
    // The values wrap after 65536 samples, so a piece lost or written twice at a retry would shift
    // the pattern and fail the comparison.
    for (std::size_t i = 0; i < values.size(); ++i)
        values[i] = static_cast<int16_t>(i);
    recorder.WriteSamples(values.data(), values.size());  // more than the buffer: written at once
    // The counter reaching zero shows that the interruptions were met during this call and not
    // left for the close.
    EXPECT_EQ(syscallfaults::Current().writeInterrupts, 0);
    EXPECT_EQ(recorder.State(), WavRecorder::Writing);
    recorder.WriteSamples(values.data(), 4);
    // Closing has writes of its own to make, and they must survive interruptions too.
    syscallfaults::Current().writeInterrupts = 2;
    EXPECT_TRUE(recorder.CloseWavFile());
    syscallfaults::Clear();

    const QByteArray bytes = ReadAll(Path("signal.wav"));
    ASSERT_EQ(bytes.size(), 46 + 200000 + 8);
    EXPECT_EQ(U32(bytes, 42), 200008u);
    EXPECT_EQ(U32(bytes, 4), 38u + 200008u);
    QByteArray expected(reinterpret_cast<const char *>(values.data()), 200000);
    expected.append(reinterpret_cast<const char *>(values.data()), 8);
    EXPECT_EQ(bytes.mid(46), expected);
}

TEST_F(WavRecorderTest, ASecondRecordingOfTheSameNameReplacesTheFirst)
{
    WavRecorder recorder;
    // 40 samples are 80 bytes, so a file that was not truncated would keep 126 bytes instead of
    // 54.
    const int16_t values[40] = {};
    ASSERT_TRUE(recorder.StartWavFileAt(Path("same.wav"), WaveFormat{}));
    recorder.WriteSamples(values, 40);
    // Starting again closes the first recording, then truncates the file.
    ASSERT_TRUE(recorder.StartWavFileAt(Path("same.wav"), WaveFormat{}));
    recorder.WriteSamples(values, 4);
    recorder.CloseWavFile();
    const QByteArray bytes = ReadAll(Path("same.wav"));
    ASSERT_EQ(bytes.size(), 46 + 8);
    EXPECT_EQ(U32(bytes, 42), 8u);
    EXPECT_EQ(U32(bytes, 4), 46u);
}

TEST_F(WavRecorderTest, AFileHeldByAnotherRecorderIsNeitherSharedNorTruncated)
{
    WavRecorder first;
    WavRecorder second;
    const int16_t values[8] = {5, 5, 6, 6, 7, 7, 8, 8};
    ASSERT_TRUE(first.StartWavFileAt(Path("held.wav"), WaveFormat{}));
    first.WriteSamples(values, 8);
    // The refusal must come before any truncation, or the first recorder's samples would be lost.
    EXPECT_FALSE(second.StartWavFileAt(Path("held.wav"), WaveFormat{}));
    EXPECT_EQ(second.State(), WavRecorder::OpenFailed);
    first.CloseWavFile();
    const QByteArray bytes = ReadAll(Path("held.wav"));
    ASSERT_EQ(bytes.size(), 46 + 16);
    EXPECT_EQ(U32(bytes, 42), 16u);
}

TEST_F(WavRecorderTest, StopsCleanlyAtTheSizeLimit)
{
    WavRecorder recorder;
    // The limit counts sample data only; the header comes on top, giving 86 bytes in all.
    recorder.SetDataLimitBytes(40);
    ASSERT_TRUE(recorder.StartWavFileAt(Path("limit.wav"), WaveFormat{}));
    const int16_t values[12] = {1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6};
    recorder.WriteSamples(values, 12);  // 24 bytes
    EXPECT_EQ(recorder.State(), WavRecorder::Writing);
    recorder.WriteSamples(values, 12);  // only 16 of these fit
    // The recorder has ended by itself: 24 + 16 bytes reach the limit, and the lengths must be
    // right without a call to CloseWavFile.
    EXPECT_EQ(recorder.State(), WavRecorder::NoRecording);
    recorder.WriteSamples(values, 12);  // the recording has ended
    const QByteArray bytes = ReadAll(Path("limit.wav"));
    ASSERT_EQ(bytes.size(), 46 + 40);
    EXPECT_EQ(U32(bytes, 42), 40u);
    EXPECT_EQ(U32(bytes, 4), 78u);
    // Past the header and the 24 bytes of the first write, 12 bytes are three frames, so this is
    // the fourth frame of the second write.
    EXPECT_EQ(static_cast<uint8_t>(bytes[46 + 24 + 12]), 4);  // the last frame that fit
    // A limit of whole 4-byte frames never cuts a frame in two, and with the 38 added the length
    // at offset 4 still fits 32 bits.
    EXPECT_EQ(WavRecorder::kMaxDataBytes % 4, 0u);
    EXPECT_LE(WavRecorder::kMaxDataBytes + 38, 0xFFFFFFFFull);
}

TEST_F(WavRecorderTest, LargeWritesArriveInOrder)
{
    WavRecorder recorder;
    ASSERT_TRUE(recorder.StartWavFileAt(Path("big.wav"), WaveFormat{}));
    std::vector<int16_t> values(200000);
    for (std::size_t i = 0; i < values.size(); ++i)
        values[i] = static_cast<int16_t>(i / 2);
    // A small write before and after the large one: samples still waiting in a buffer must reach
    // the file ahead of the large block.
    recorder.WriteSamples(values.data(), 6);
    recorder.WriteSamples(values.data(), values.size());
    recorder.WriteSamples(values.data() + 10, 2);
    ASSERT_TRUE(recorder.CloseWavFile());
    const QByteArray bytes = ReadAll(Path("big.wav"));
    ASSERT_EQ(bytes.size(), 46 + 12 + 400000 + 4);
    // Only the low byte is made unsigned; the high byte may keep its sign, as the result is cut to
    // 16 bits.
    auto valueAt = [&](int byte) {
        return static_cast<int16_t>(static_cast<uint8_t>(bytes[byte]) | bytes[byte + 1] << 8);
    };
    EXPECT_EQ(valueAt(46 + 8), 2);
    // Sample 150001 holds 150001 / 2 = 75000, which wraps to 9464 in 16 bits.
    EXPECT_EQ(valueAt(46 + 12 + 2 * 150001), static_cast<int16_t>(75000));
    EXPECT_EQ(valueAt(46 + 12 + 400000), 5);
}
