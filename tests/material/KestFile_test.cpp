// KestFile: the open forms, the line readers over tables of files, counted
// strings, font records, formatted output, and the files that must not hurt:
// empty, binary, missing, unreadable, a directory, 100 MB without a line end.

#include "material/KestFile.h"
#include "support/SyscallFaults.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

using namespace KEST_CLASS;

namespace {

// Each test gets a private temporary directory, plants bytes in it and reads them back through a
// KestFile, or writes through a KestFile and compares the raw bytes on disk. Return values are
// checked along with the text, since a count, a zero and -1 tell the caller different things. Many
// tests call readers one after another on one object, so each expectation also depends on the
// position the previous call left behind, and reordering the calls changes what they prove.
class KestFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        testenv::EnterTestMode();
        ASSERT_TRUE(_dir.isValid());
    }

    // Returns the path of a file holding exactly these bytes; the local QFile closes on return, so
    // the data is on disk before a KestFile opens it. Bytes containing a zero must come in as a
    // QByteArray with an explicit length, because conversion from a plain literal stops at the
    // first zero. A second call with the default name replaces the first file. A failed open is
    // only an EXPECT, since a fatal assertion cannot be used in a function that returns a value.
    QString Plant(const QByteArray &bytes, const QString &name = QStringLiteral("plain.txt"))
    {
        const QString path = _dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        return path;
    }

    // The marker text keeps a file that cannot be opened apart from an empty one, which gives an
    // empty array.
    QByteArray Contents(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    // Removed with all its files when the fixture object is destroyed. GoogleTest builds a new
    // fixture for each test, so no file carries over to the next.
    QTemporaryDir _dir;
};

// ---------------------------------------------------------------------------
// ReadAnsiLine over a table of files.

struct Line {
    // Bytes counted on the line without its LF and without any CR, or -1 once nothing is left. It
    // can exceed the length of the text, because a zero byte is counted but adds no character.
    int result;
    QString text;
};

// One file and the results of reading it to the end. The closing {-1, ""} entry is needed: the
// test body checks the end flag after the last entry, and the read that finds nothing is the one
// sure to have set it.
struct AnsiCase {
    const char *name;
    QByteArray bytes;
    std::vector<Line> lines;  // the last one is {-1, ""}
};

class AnsiLines : public KestFileTest, public ::testing::WithParamInterface<AnsiCase> {};

TEST_P(AnsiLines, ReadsEachLineWithItsCount)
{
    KestFile file;
    ASSERT_EQ(file.OpenRead(Plant(GetParam().bytes)), 1);
    for (const Line &expected : GetParam().lines) {
        // Filled beforehand so that a reader which leaves its argument alone on an empty line or
        // at the end is caught.
        QString line = QStringLiteral("stale");
        EXPECT_EQ(file.ReadAnsiLine(line), expected.result);
        EXPECT_EQ(line, expected.text);
    }
    EXPECT_EQ(file.IsEof(), 1);
}

// The counts follow from the bytes: "A", zero, "B" gives 3 with the text "AB", and the UTF-8 pair
// C3 A4 gives 2 because each byte is decoded by itself as Windows-1252. In the lone-CR case the
// final CR after the LF does not make another line, so -1 follows directly. The name field becomes
// part of the test name and so must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Files, AnsiLines,
    ::testing::Values(
        AnsiCase{"CrLfThenLastLineWithoutLf", QByteArray("\x41\x42\x0D\x0A\x43"), {{2, "AB"}, {1, "C"}, {-1, ""}}},
        AnsiCase{"EmptyFirstLine", QByteArray("\x0D\x0A\x58"), {{0, ""}, {1, "X"}, {-1, ""}}},
        AnsiCase{"EmptyFile", QByteArray(), {{-1, ""}}},
        AnsiCase{"Utf8GivesOneCharacterPerByte",
                 QByteArray("\xC3\xA4\n"),
                 {{2, QString::fromUtf8("\xC3\x83\xC2\xA4")}, {-1, ""}}},
        AnsiCase{"ByteOrderMarkIsText",
                 QByteArray("\xEF\xBB\xBFK\n"),
                 {{4, QString::fromUtf8("\xC3\xAF\xC2\xBB\xC2\xBFK")}, {-1, ""}}},
        AnsiCase{"ZeroByteCountsButAddsNothing", QByteArray("A\0B\n", 4), {{3, "AB"}, {-1, ""}}},
        AnsiCase{"Windows1252",
                 QByteArray("\x80\x93Hi\x94\n"),
                 {{5, QString::fromUtf8("\xE2\x82\xAC\xE2\x80\x9CHi\xE2\x80\x9D")}, {-1, ""}}},
        AnsiCase{"LoneCarriageReturnsVanish", QByteArray("A\rB\r\r\n\r"), {{2, "AB"}, {-1, ""}}},
        AnsiCase{"OnlyLineFeeds", QByteArray("\n\n"), {{0, ""}, {0, ""}, {-1, ""}}}),
    [](const ::testing::TestParamInfo<AnsiCase> &info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Buffer line readers.

TEST_F(KestFileTest, ReadLineSplitsAtMaxAndTerminatesAtMax)
{
    // The maximum does not include the terminator, so a buffer needs one place more than the value
    // passed: 4 bytes for a maximum of 3. "ABCDE" comes back as "ABC" and then "DE", and the
    // second call also consumes the LF, so the third finds the end.
    KestFile file;
    ASSERT_EQ(file.OpenRead(Plant("ABCDE\n")), 1);
    char buffer[4];
    // With no zero in the buffer beforehand, the one found at index 3 must have been written by
    // ReadLine.
    std::memset(buffer, 'x', sizeof buffer);
    EXPECT_EQ(file.ReadLine(buffer, 3), 3);
    EXPECT_EQ(std::string(buffer, 4), std::string("ABC\0", 4));
    EXPECT_EQ(file.ReadLine(buffer, 3), 2);
    EXPECT_STREQ(buffer, "DE");
    EXPECT_EQ(file.ReadLine(buffer, 3), -1);
    // Even at the end the buffer is made an empty string, so a caller that ignores the -1 does not
    // see the previous line again.
    EXPECT_EQ(buffer[0], '\0');
}

TEST_F(KestFileTest, ReadLineDropsCrAndKeepCrKeepsIt)
{
    const QString path = Plant("AB\r\nC");
    char buffer[16];
    KestFile dropping;
    ASSERT_EQ(dropping.OpenRead(path), 1);
    EXPECT_EQ(dropping.ReadLine(buffer, 15), 2);
    EXPECT_STREQ(buffer, "AB");
    EXPECT_EQ(dropping.ReadLine(buffer, 15), 1);
    EXPECT_STREQ(buffer, "C");

    KestFile keeping;
    ASSERT_EQ(keeping.OpenRead(path), 1);
    // The kept CR is counted as well: 3 here against 2 from ReadLine for the same bytes. The LF is
    // dropped by both.
    EXPECT_EQ(keeping.ReadLineKeepCR(buffer, 15), 3);
    EXPECT_STREQ(buffer, "AB\r");
    EXPECT_EQ(keeping.ReadLineKeepCR(buffer, 15), 1);
    EXPECT_EQ(keeping.ReadLineKeepCR(buffer, 15), -1);
}

// Counts and maximum are in 16-bit units, not bytes, so a buffer of 8 units goes with a maximum of
// 7. The second line holds the bytes 20 26, low byte first, which make the single unit 0x2620.
TEST_F(KestFileTest, ReadLineWideReadsLittleEndianUnits)
{
    const QByteArray bytes("A\0\r\0\n\0\x20\x26\n\0Z", 11);  // A CR LF U+2620 LF then a lone byte
    KestFile file;
    ASSERT_EQ(file.OpenRead(Plant(bytes)), 1);
    char16_t buffer[8];
    EXPECT_EQ(file.ReadLineWide(buffer, 7), 1);
    EXPECT_EQ(buffer[0], u'A');
    EXPECT_EQ(buffer[1], 0);
    EXPECT_EQ(file.ReadLineWide(buffer, 7), 1);
    EXPECT_EQ(buffer[0], u'\u2620');
    EXPECT_EQ(file.ReadLineWide(buffer, 7), -1);  // half a unit is not a unit
    EXPECT_EQ(file.IsEof(), 1);
}

// Unusable arguments give 0, the same result as an empty line, and not the -1 that stands for the
// end. A loop that runs until -1 would therefore spin on them.
TEST_F(KestFileTest, NullBufferOrNegativeMaxReadsNothing)
{
    KestFile file;
    ASSERT_EQ(file.OpenRead(Plant("ABC\n")), 1);
    char buffer[2];
    EXPECT_EQ(file.ReadLine(nullptr, 10), 0);
    EXPECT_EQ(file.ReadLineKeepCR(buffer, -1), 0);
    EXPECT_EQ(file.ReadLineWide(nullptr, 3), 0);
    EXPECT_EQ(file.ReadLine(buffer, 0), 0);
    // A maximum of 0 still stores the terminator, so the buffer must have room for one character
    // even then.
    EXPECT_EQ(buffer[0], '\0');
    EXPECT_EQ(file.ReadByte(), 'A');  // nothing was consumed
}

// ---------------------------------------------------------------------------
// ReadOemLine.

TEST_F(KestFileTest, ReadOemLineDecodesCodePage437)
{
    KestFile file;
    // The first line holds six bytes besides CR LF: 81, 82, a space, C9, CD and BB. In code page
    // 437 they are two accented letters, the space and three box-drawing characters, while
    // Windows-1252 would give other characters for the same bytes. The expected text is spelled in
    // UTF-8.
    ASSERT_EQ(file.OpenRead(Plant("\x81\x82 \xC9\xCD\xBB\r\n\xE1\n")), 1);
    QString line;
    EXPECT_EQ(file.ReadOemLine(line), 6);
    EXPECT_EQ(line, QString::fromUtf8("\xC3\xBC\xC3\xA9 \xE2\x95\x94\xE2\x95\x90\xE2\x95\x97"));
    EXPECT_EQ(file.ReadOemLine(line), 1);
    EXPECT_EQ(line, QString::fromUtf8("\xC3\x9F"));
    line = QStringLiteral("stale");
    EXPECT_EQ(file.ReadOemLine(line), -1);
    EXPECT_TRUE(line.isEmpty());
}

// The disk fails in the middle of a line: the reader says -1, not a count of
// the part it got, whether the error comes in the first read or a later one.
TEST_F(KestFileTest, AReadErrorInTheMiddleOfALineGivesMinusOne)
{
    // The two short lines end at offsets 6 and 18, which places the cases: 0 is before any data, 6
    // exactly after the first LF, 9 three bytes into the second line, and 70000 far inside the run
    // of x that has no line end.
    const struct {
        const char *name;
        long goodBytes;  // bytes read before the error
    } cases[] = {{"at once", 0}, {"after the first line", 6}, {"mid-line", 9}, {"in the second buffer", 70000}};
    QByteArray text = "first\nsecond line\n";
    text += QByteArray(80000, 'x');
    const QString path = Plant(text);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        for (bool oem : {false, true}) {
            SCOPED_TRACE(oem ? "ReadOemLine" : "ReadAnsiLine");
            KestFile file;
            ASSERT_EQ(file.OpenRead(path), 1);
            // The fault is set up after the open, so that the error strikes a read and not the
            // opening of the file.
            ASSERT_TRUE(syscallfaults::Target(path));
            syscallfaults::Current().readBytesBeforeError = c.goodBytes;
            QString line;
            int result = 0;
            std::vector<int> results;
            // The cap of 100 ends the loop if a reader keeps returning counts and does not report
            // the error; the check for -1 then fails instead of the test hanging.
            while ((result = oem ? file.ReadOemLine(line) : file.ReadAnsiLine(line)) >= 0 && results.size() < 100)
                results.push_back(result);
            // Cleared before the next round opens the same path, which would otherwise start with
            // this round's fault still set.
            syscallfaults::Clear();
            EXPECT_EQ(result, -1);
            EXPECT_TRUE(line.isEmpty());
            EXPECT_EQ(file.IsEof(), 0) << "an error is no end of file";
            EXPECT_TRUE(file.HadReadError()) << "the caller can tell the error from the end";
            // Only the lines read in full before the error came back.
            int whole = 0;
            // Gives 0, 1, 1 and 2 complete lines for the four cases. With 9 good bytes the reader
            // already holds "sec" of the second line, and that part must be dropped, not returned
            // as a line of 3.
            if (c.goodBytes >= 6)
                whole = 1;
            if (c.goodBytes >= 18)
                whole = 2;
            ASSERT_GE(results.size(), static_cast<std::size_t>(whole));
            if (whole >= 1) {
                EXPECT_EQ(results[0], 5);
            }
            if (!oem) {  // ReadOemLine hands long lines out in pieces of its maximum
                // In the last case 70000 - 18 = 69982 bytes of x arrive before the error. This
                // check needs MaxAnsiLineBytes to be above that number; with a smaller maximum
                // ReadAnsiLine would hand out full pieces first and the count would exceed 2.
                EXPECT_EQ(results.size(), static_cast<std::size_t>(whole));
            }
        }
    }
}

// A file read to its end had no error, and a new open forgets an old one.
TEST_F(KestFileTest, HadReadErrorIsOnlyForAFailedRead)
{
    const QString path = Plant(QByteArray("one\ntwo\n") + QByteArray(70000, 'y'));
    KestFile file;
    ASSERT_EQ(file.OpenRead(path), 1);
    QString line;
    while (file.ReadAnsiLine(line) >= 0) {
    }
    EXPECT_EQ(file.IsEof(), 1);
    EXPECT_FALSE(file.HadReadError());

    ASSERT_EQ(file.OpenRead(path), 1);
    ASSERT_TRUE(syscallfaults::Target(path));
    // Read asks for 16 bytes and gets 4. The short count alone looks the same as the end of the
    // file, so the caller has to ask HadReadError to tell them apart.
    syscallfaults::Current().readBytesBeforeError = 4;
    char bytes[16];
    EXPECT_EQ(file.Read(bytes, 16), 4);
    syscallfaults::Clear();
    EXPECT_TRUE(file.HadReadError()) << "a short Read that is no end of file";
    // Opening again on the same object must drop the old error and anything buffered: the next
    // line is "one" from the start of the file, not the rest after byte 4.
    ASSERT_EQ(file.OpenRead(path), 1);
    EXPECT_FALSE(file.HadReadError());
    EXPECT_EQ(file.ReadAnsiLine(line), 3);
}

// A line longer than the maximum is returned in pieces, and the piece that reaches the LF consumes
// it, so "END" follows with no empty line between. The test relies on two pieces being enough for
// 1500 bytes, which a maximum below 750 would break.
TEST_F(KestFileTest, ReadOemLineSplitsLongLinesWithoutLosingBytes)
{
    QByteArray longLine;
    for (int i = 0; i < 1500; ++i)
        longLine.append(static_cast<char>('A' + i % 26));
    KestFile file;
    ASSERT_EQ(file.OpenRead(Plant(longLine + "\nEND\n")), 1);
    QString first, second, third;
    EXPECT_EQ(file.ReadOemLine(first), KestFile::MaxOemLineBytes);
    EXPECT_EQ(file.ReadOemLine(second), 1500 - KestFile::MaxOemLineBytes);
    EXPECT_EQ((first + second).toLatin1(), longLine);
    EXPECT_EQ(file.ReadOemLine(third), 3);
    EXPECT_EQ(third, QStringLiteral("END"));
}

// The count covers the bytes taken from the file, here A, B, the zero, C and D. ReadAnsiLine
// differs: it skips the zero and goes on with the text behind it.
TEST_F(KestFileTest, ReadOemLineStopsDecodingAtAZeroByteButCountsIt)
{
    KestFile file;
    ASSERT_EQ(file.OpenRead(Plant(QByteArray("AB\0CD\n", 6))), 1);
    QString line;
    EXPECT_EQ(file.ReadOemLine(line), 5);
    EXPECT_EQ(line, QStringLiteral("AB"));
}

// ---------------------------------------------------------------------------
// Single units, raw reads, Seek and the end-of-file flag.

TEST_F(KestFileTest, SingleUnitReadsSetTheEndFlagWhichOpenAndCloseClear)
{
    const QString path = Plant("\x01\x02\x03");
    KestFile file;
    ASSERT_EQ(file.OpenRead(path), 1);
    EXPECT_EQ(file.IsEof(), 0);
    // The low byte comes first, so 01 02 reads as 0x0201. One byte remains, and the failing second
    // call uses it up, which is why the ReadByte after it finds nothing.
    EXPECT_EQ(file.ReadWideChar(), 0x0201);
    EXPECT_EQ(file.ReadWideChar(), -1);
    EXPECT_EQ(file.IsEof(), 1);
    EXPECT_EQ(file.ReadByte(), -1);
    EXPECT_EQ(file.Seek(0, SeekBegin), 0u);
    EXPECT_EQ(file.IsEof(), 1);  // only reads, opens and closes touch the flag
    EXPECT_EQ(file.ReadByte(), 1);
    ASSERT_EQ(file.OpenRead(path), 1);
    EXPECT_EQ(file.IsEof(), 0);
    char buffer[8];
    // A Read that gets fewer bytes than asked for because the file ends sets the flag at once; no
    // further call that returns nothing is needed.
    EXPECT_EQ(file.Read(buffer, 8), 3);
    EXPECT_EQ(file.IsEof(), 1);
    EXPECT_EQ(file.Close(), 1);
    EXPECT_EQ(file.IsEof(), 0);
}

// The offsets build on one another: reading '4' moves from 4 to 5, two further is 7, and one
// before the end of ten bytes is 9. After '9' is read the position is 10.
TEST_F(KestFileTest, SeekFromEachOrigin)
{
    KestFile file;
    ASSERT_EQ(file.OpenRead(Plant("0123456789")), 1);
    EXPECT_EQ(file.Seek(4, SeekBegin), 4u);
    EXPECT_EQ(file.ReadByte(), '4');
    EXPECT_EQ(file.Seek(2, SeekCurrent), 7u);
    EXPECT_EQ(file.Seek(-1, SeekEnd), 9u);
    EXPECT_EQ(file.ReadByte(), '9');
    EXPECT_EQ(file.Seek(-20, SeekBegin), SeekFailed);
    EXPECT_EQ(file.Seek(0, 3), SeekFailed);
    // Both refused seeks, one to before the start and one with an unknown origin, leave the
    // position where it was.
    EXPECT_EQ(file.Seek(0, SeekCurrent), 10u);
}

// The byte at offset p is p % 251, so the value of a read shows where it came from. As 251 divides
// no power of two, a position that is off by a power of two gives a wrong value instead of passing
// by chance.
TEST_F(KestFileTest, MixedReadsSeeksAndWritesKeepTheLogicalPosition)
{
    QByteArray pattern;
    for (int i = 0; i < 200 * 1024; ++i)
        pattern.append(static_cast<char>(i % 251));
    const QString path = Plant(pattern);
    KestFile file;
    ASSERT_EQ(file.OpenReadWrite(path), 1);
    EXPECT_EQ(file.ReadByte(), 0);
    EXPECT_EQ(file.Seek(0, SeekCurrent), 1u);
    // Traced positions: 1 after the first byte, 100001 after the big read, 100003 after the wide
    // character and 100005 after the write. The wide character is 103 | (104 << 8), and the byte
    // following the write is 107.
    std::vector<char> big(100000);
    EXPECT_EQ(file.Read(big.data(), 100000), 100000);
    EXPECT_EQ(QByteArray(big.data(), 100000), pattern.mid(1, 100000));
    EXPECT_EQ(file.ReadWideChar(), (100001 % 251) | ((100002 % 251) << 8));
    EXPECT_EQ(file.Seek(0, SeekCurrent), 100003u);
    EXPECT_EQ(file.Write("\xFF\xFF", 2), 2);  // lands right after what was read
    EXPECT_EQ(file.ReadByte(), 100005 % 251);
    // The last byte of the pattern is 234. It must come back as 234 and not as a negative number,
    // which could be mistaken for the -1 of the next call.
    EXPECT_EQ(file.Seek(-1, SeekEnd), 200u * 1024 - 1);
    EXPECT_EQ(file.ReadByte(), (200 * 1024 - 1) % 251);
    EXPECT_EQ(file.ReadByte(), -1);
    file.Close();
    QByteArray expected = pattern;
    expected[100003] = '\xFF';
    expected[100004] = '\xFF';
    const QByteArray written = Contents(path);
    ASSERT_EQ(written.size(), expected.size());
    // Comparing byte by byte with a fatal assertion reports the first wrong offset and stops,
    // instead of printing two arrays of 200 KB.
    for (qsizetype i = 0; i < written.size(); ++i)
        ASSERT_EQ(written[i], expected[i]) << "at " << i;
}

// With no file open, raw reads and writes give 0 and the line and single-unit readers give -1,
// while closing counts as success however often it is done. Seek gives 0 here and not SeekFailed,
// so its result does not reveal that the object is closed.
TEST_F(KestFileTest, ClosedObjectDoesNothing)
{
    KestFile file;
    char buffer[4] = {'x', 'x', 'x', 'x'};
    QString line = QStringLiteral("stale");
    EXPECT_EQ(file.IsOpen(), 0);
    EXPECT_EQ(file.Read(buffer, 4), 0);
    EXPECT_EQ(file.Write(buffer, 4), 0);
    EXPECT_EQ(file.Flush(), 0);
    EXPECT_EQ(file.Seek(5, SeekBegin), 0u);
    EXPECT_EQ(file.ReadByte(), -1);
    EXPECT_EQ(file.ReadWideChar(), -1);
    EXPECT_EQ(file.ReadAnsiLine(line), -1);
    EXPECT_TRUE(line.isEmpty());
    EXPECT_EQ(file.ReadLine(buffer, 3), -1);
    EXPECT_EQ(file.PrintfWide(L"%d", 5), 0);
    EXPECT_EQ(file.Close(), 1);
    EXPECT_EQ(file.Close(), 1);
    EXPECT_EQ(file.IsEof(), 0);
}

// ---------------------------------------------------------------------------
// Opening.

TEST_F(KestFileTest, OpenFormsAndTheirDispositions)
{
    const QString missing = _dir.filePath(QStringLiteral("missing.txt"));
    KestFile file;
    EXPECT_EQ(file.OpenRead(missing), 0);
    EXPECT_EQ(file.IsOpen(), 0);
    EXPECT_EQ(file.OpenReadWrite(missing), 0);
    EXPECT_FALSE(QFile::exists(missing));
    EXPECT_EQ(file.OpenRead(QString()), 0);

    EXPECT_EQ(file.OpenOrCreate(missing), 1);
    EXPECT_TRUE(QFile::exists(missing));
    EXPECT_EQ(file.Write("abc", 3), 3);
    EXPECT_EQ(file.Flush(), 1);
    EXPECT_EQ(file.Close(), 1);

    EXPECT_EQ(file.OpenOrCreate(missing), 1);  // opened, not truncated
    EXPECT_EQ(file.Seek(0, SeekEnd), 3u);
    // Opened while the same object still holds the file: the new open replaces the old one and
    // starts at offset 0. Reading 'a' moves to 1, so "Z" replaces the 'b' and the 'c' stays.
    EXPECT_EQ(file.OpenReadWrite(missing), 1);
    EXPECT_EQ(file.ReadByte(), 'a');
    EXPECT_EQ(file.Write("Z", 1), 1);
    file.Close();
    EXPECT_EQ(Contents(missing), QByteArray("aZc"));

    EXPECT_EQ(file.CreateWrite(missing), 1);  // truncated
    EXPECT_EQ(file.ReadByte(), -1);           // write access only
    file.Close();
    EXPECT_EQ(Contents(missing), QByteArray());

    // The file exists by now, so CreateNew has to refuse it. TruncateExisting is refused with read
    // access alone, and 99 is no known disposition. The last open shows that CreateNew works for a
    // name not yet taken.
    EXPECT_EQ(file.Open(missing, GenericWrite, ShareNone, CreateNew), 0);
    EXPECT_EQ(file.Open(missing, GenericRead, ShareRead, TruncateExisting), 0);
    EXPECT_EQ(file.Open(missing, GenericRead, ShareRead, 99), 0);
    EXPECT_EQ(file.Open(_dir.filePath(QStringLiteral("new.txt")), GenericWrite, ShareNone, CreateNew), 1);
}

// The old file is given up even when the new one cannot be opened. A caller that ignores the 0
// then reads nothing, instead of carrying on in the wrong file.
TEST_F(KestFileTest, FailedOpenClosesTheFileHeldBefore)
{
    KestFile file;
    ASSERT_EQ(file.OpenRead(Plant("A")), 1);
    EXPECT_EQ(file.OpenRead(_dir.filePath(QStringLiteral("nope"))), 0);
    EXPECT_EQ(file.IsOpen(), 0);
    EXPECT_EQ(file.ReadByte(), -1);
}

// POSIX lets a directory be opened for reading, so getting a descriptor does not prove that there
// is a file behind it.
TEST_F(KestFileTest, DirectoryIsNotAFile)
{
    KestFile file;
    EXPECT_EQ(file.OpenRead(_dir.path()), 0);
    EXPECT_EQ(file.OpenOrCreate(_dir.path()), 0);
    EXPECT_EQ(file.IsOpen(), 0);
}

TEST_F(KestFileTest, UnreadableFileDoesNotOpen)
{
    // The superuser can read a file with no permission bits at all, so the open would succeed and
    // the test would fail for no fault of KestFile.
    if (::geteuid() == 0)
        GTEST_SKIP() << "file permissions do not bind the superuser";
    const QString path = Plant("secret\n");
    ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::Permissions()));
    KestFile file;
    EXPECT_EQ(file.OpenRead(path), 0);
    QString line;
    EXPECT_EQ(file.ReadAnsiLine(line), -1);
}

TEST_F(KestFileTest, DestructorFlushesAndCloses)
{
    const QString path = _dir.filePath(QStringLiteral("out.bin"));
    {
        KestFile file;
        ASSERT_EQ(file.CreateWrite(path), 1);
        file.Write("hello", 5);
    }
    EXPECT_EQ(Contents(path), QByteArray("hello"));
}

// ---------------------------------------------------------------------------
// Hostile content.

TEST_F(KestFileTest, BinaryFileReadsEveryByteWithoutHarm)
{
    QByteArray bytes;
    for (int round = 0; round < 4; ++round)
        for (int b = 0; b < 256; ++b)
            bytes.append(static_cast<char>(b));
    const QString path = Plant(bytes);
    KestFile file;
    ASSERT_EQ(file.OpenRead(path), 1);
    int total = 0, lines = 0;
    QString line;
    for (int r; (r = file.ReadAnsiLine(line)) != -1; ++lines)
        total += r;
    // Each LF is byte 10 of its round. The lines count 10 bytes, then three times 254 (11 to 255
    // without CR, plus 0 to 9 of the next round), and the tail 244, together 1016.
    EXPECT_EQ(lines, 5);              // four LFs, and the tail after the last one
    EXPECT_EQ(total, 4 * (256 - 2));  // LF ends the line and CR is dropped

    ASSERT_EQ(file.OpenRead(path), 1);
    total = 0;
    while (file.ReadOemLine(line) != -1)
        total += line.size();
    // The first line starts with a zero byte and yields no text. Each of the other four yields the
    // 244 characters from 11 to 255 without CR, up to the next zero, so the sum is 976.
    EXPECT_EQ(total, 4 * (256 - 10 - 2));  // decoding stops at the zero byte of each round
}

// A reader must not collect the whole file in memory while it looks for a line end. The file
// begins with MaxAnsiLineBytes + 5 letters, so the first piece is all letters and the second holds
// the last five and then zeros, which are counted but add no text.
TEST_F(KestFileTest, HundredMegabytesWithoutALineEndComeBackInBoundedPieces)
{
    const QString path = _dir.filePath(QStringLiteral("huge.txt"));
    {
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(QByteArray(KestFile::MaxAnsiLineBytes + 5, 'A'));
        ASSERT_TRUE(out.resize(100LL * 1024 * 1024));  // the rest: zero bytes, no line end
    }
    KestFile file;
    ASSERT_EQ(file.OpenRead(path), 1);
    QString line;
    EXPECT_EQ(file.ReadAnsiLine(line), KestFile::MaxAnsiLineBytes);
    EXPECT_EQ(line.size(), KestFile::MaxAnsiLineBytes);
    EXPECT_EQ(file.ReadAnsiLine(line), KestFile::MaxAnsiLineBytes);
    EXPECT_EQ(line, QStringLiteral("AAAAA"));  // the five left over, then zero bytes

    char buffer[KestFile::MaxOemLineBytes + 1];
    EXPECT_EQ(file.ReadLine(buffer, 100), 100);
    EXPECT_EQ(file.ReadOemLine(line), KestFile::MaxOemLineBytes);
    EXPECT_TRUE(line.isEmpty());
    // Three zero bytes before the end still make a last line with a count of 3; -1 comes only with
    // the call after it.
    EXPECT_EQ(file.Seek(-3, SeekEnd), 100u * 1024 * 1024 - 3);
    EXPECT_EQ(file.ReadAnsiLine(line), 3);
    EXPECT_EQ(file.ReadAnsiLine(line), -1);
}

// ---------------------------------------------------------------------------
// Counted strings.

TEST_F(KestFileTest, CountedStringRoundTrip)
{
    const QString path = _dir.filePath(QStringLiteral("counted.bin"));
    KestFile file;
    ASSERT_EQ(file.CreateWrite(path), 1);
    // The result is the byte length of the UTF-16 text with its terminator, (2 + 1) * 2 = 6,
    // without the 4-byte length field in front. An empty string is stored as a zero length alone,
    // with no terminator, so the file has 4 + 6 + 4 = 14 bytes.
    EXPECT_EQ(file.WriteCountedString(QStringLiteral("KM")), 6);
    EXPECT_EQ(file.WriteCountedString(QString()), 0);
    file.Close();
    EXPECT_EQ(Contents(path), QByteArray("\x06\0\0\0K\0M\0\0\0\0\0\0\0", 14));

    ASSERT_EQ(file.OpenRead(path), 1);
    QString text;
    EXPECT_EQ(file.ReadCountedString(text, 0), 6u);
    EXPECT_EQ(text, QStringLiteral("KM"));
    text = QStringLiteral("stale");
    EXPECT_EQ(file.ReadCountedString(text, 0), 0u);
    EXPECT_TRUE(text.isEmpty());
    // An empty string and the end of the file both give 0, so a caller cannot tell them apart by
    // the result.
    EXPECT_EQ(file.ReadCountedString(text, 0), 0u);  // nothing left
}

// With 1 as the second argument the length counts single bytes decoded as Windows-1252. All five
// are taken, though the text ends at the zero after two characters.
TEST_F(KestFileTest, CountedStringAnsiForm)
{
    KestFile file;
    ASSERT_EQ(file.OpenRead(Plant(QByteArray("\x05\0\0\0H\xE9\0xy", 9))), 1);
    QString text;
    EXPECT_EQ(file.ReadCountedString(text, 1), 5u);
    EXPECT_EQ(text, QString::fromUtf8("H\xC3\xA9"));
}

struct CountedCase {
    const char *name;
    QByteArray bytes;
    // The length field as it stands in the file, even when far fewer bytes follow. It must not be
    // used as the size of the text or of a buffer.
    uint32_t result;
    QString text;
};

class HostileCounted : public KestFileTest, public ::testing::WithParamInterface<CountedCase> {};

TEST_P(HostileCounted, TrustsNoLength)
{
    KestFile file;
    ASSERT_EQ(file.OpenRead(Plant(GetParam().bytes)), 1);
    QString text;
    EXPECT_EQ(file.ReadCountedString(text, 0), GetParam().result);
    EXPECT_EQ(text, GetParam().text);
}

// 0xFFFFFFF6 is ten below 2^32, so adding a few bytes to it in 32 bits wraps to a small number.
// With the odd length 3 the missing high byte of 'M' is taken as zero, and with length 4 the 'Z'
// beyond it is left out. A length field cut short after two bytes counts as 0.
INSTANTIATE_TEST_SUITE_P(
    Files, HostileCounted,
    ::testing::Values(CountedCase{"HugeLengthShortFile", QByteArray("\xFF\xFF\xFF\xFFK\0M\0", 8), 0xFFFFFFFFu, "KM"},
                      CountedCase{"WrappingLength", QByteArray("\xF6\xFF\xFF\xFFK\0", 6), 0xFFFFFFF6u, "K"},
                      CountedCase{"ShortLengthField", QByteArray("\x06\0", 2), 0u, ""},
                      CountedCase{"NoTerminator", QByteArray("\x04\0\0\0K\0M\0Z\0", 10), 4u, "KM"},
                      CountedCase{"OddLength", QByteArray("\x03\0\0\0K\0M", 7), 3u, "KM"},
                      CountedCase{"StopsAtFirstZeroUnit", QByteArray("\x06\0\0\0\0\0M\0\0\0", 10), 6u, ""}),
    [](const ::testing::TestParamInfo<CountedCase> &info) { return std::string(info.param.name); });

// The six bytes hold K, a zero unit and X. If reading stopped at the zero unit, the next call
// would take "X" as the start of a length field and every later record would be misread.
TEST_F(KestFileTest, CountedStringConsumesItsWholeLengthEvenAfterTheTerminator)
{
    KestFile file;
    ASSERT_EQ(file.OpenRead(Plant(QByteArray("\x06\0\0\0K\0\0\0X\0"
                                             "\x04\0\0\0Y\0\0\0",
                                             18))),
              1);
    QString text;
    EXPECT_EQ(file.ReadCountedString(text, 0), 6u);
    EXPECT_EQ(text, QStringLiteral("K"));
    EXPECT_EQ(file.ReadCountedString(text, 0), 4u);
    EXPECT_EQ(text, QStringLiteral("Y"));
}

// ---------------------------------------------------------------------------
// Font records.

KestLogFont SampleFont()
{
    // Most of the numbers differ, so fields read in the wrong order show up, and the negative ones
    // check that the sign survives. The face name has characters that need one byte in
    // Windows-1252 but two in UTF-16, among them the euro sign.
    KestLogFont font;
    font.lfHeight = -16;
    font.lfWidth = 7;
    font.lfEscapement = 900;
    font.lfOrientation = -900;
    font.lfWeight = 700;
    font.lfItalic = 1;
    font.lfUnderline = 0;
    font.lfStrikeOut = 1;
    font.lfCharSet = 238;
    font.lfOutPrecision = 3;
    font.lfClipPrecision = 2;
    font.lfQuality = 5;
    font.lfPitchAndFamily = 0x31;
    font.SetFaceName(QString::fromUtf8("Caf\xC3\xA9 Mono \xE2\x82\xAC"));
    return font;
}

// Compares field by field so that a failure names the field. The face name is left to the callers;
// a number added to the record has to be added here too.
void ExpectSameNumbers(const KestLogFont &a, const KestLogFont &b)
{
    EXPECT_EQ(a.lfHeight, b.lfHeight);
    EXPECT_EQ(a.lfWidth, b.lfWidth);
    EXPECT_EQ(a.lfEscapement, b.lfEscapement);
    EXPECT_EQ(a.lfOrientation, b.lfOrientation);
    EXPECT_EQ(a.lfWeight, b.lfWeight);
    EXPECT_EQ(a.lfItalic, b.lfItalic);
    EXPECT_EQ(a.lfUnderline, b.lfUnderline);
    EXPECT_EQ(a.lfStrikeOut, b.lfStrikeOut);
    EXPECT_EQ(a.lfCharSet, b.lfCharSet);
    EXPECT_EQ(a.lfOutPrecision, b.lfOutPrecision);
    EXPECT_EQ(a.lfClipPrecision, b.lfClipPrecision);
    EXPECT_EQ(a.lfQuality, b.lfQuality);
    EXPECT_EQ(a.lfPitchAndFamily, b.lfPitchAndFamily);
}

TEST_F(KestFileTest, FontRecordsRoundTripInBothForms)
{
    const QString path = _dir.filePath(QStringLiteral("font.bin"));
    const KestLogFont font = SampleFont();
    KestFile file;
    ASSERT_EQ(file.CreateWrite(path), 1);
    // Both forms start with 28 bytes of numbers, five of 4 bytes and eight of 1. The name takes 32
    // units: 28 + 64 = 92 in the wide form and 28 + 32 = 60 in the 8-bit form.
    EXPECT_EQ(file.WriteFont(font, 0), 92);
    EXPECT_EQ(file.WriteFont(font, 1), 60);
    file.Close();
    const QByteArray bytes = Contents(path);
    ASSERT_EQ(bytes.size(), 152);
    EXPECT_EQ(bytes.mid(0, 4), QByteArray("\xF0\xFF\xFF\xFF", 4));  // -16, little-endian
    EXPECT_EQ(bytes.mid(28, 4), QByteArray("C\0a\0", 4));
    // The second record starts at 92 and its name at 120. The name is 11 bytes long, so 21 zeros
    // must fill the rest of its 32 places.
    EXPECT_EQ(bytes.mid(92 + 28, 11), QByteArray("Caf\xE9 Mono \x80"));
    EXPECT_EQ(bytes.mid(92 + 39, 21), QByteArray(21, '\0'));

    ASSERT_EQ(file.OpenRead(path), 1);
    KestLogFont wide, ansi;
    EXPECT_EQ(file.ReadFont(wide, 0), 92);
    EXPECT_EQ(file.ReadFont(ansi, 1), 60);
    ExpectSameNumbers(wide, font);
    ExpectSameNumbers(ansi, font);
    EXPECT_EQ(wide.FaceName(), font.FaceName());
    EXPECT_EQ(ansi.FaceName(), font.FaceName());
    EXPECT_EQ(file.ReadFont(wide, 0), 0);
}

// The name fills all 32 places and has no terminator. A reader that looked for one would run on
// into the trailing text, so the length has to be limited by the record.
TEST_F(KestFileTest, AnsiFontKeepsAFullFaceNameInsideTheRecord)
{
    QByteArray record(28, '\x01');
    record.append(QByteArray(32, 'Q'));
    record.append("trailing bytes that are not part of the face name");
    KestFile file;
    ASSERT_EQ(file.OpenRead(Plant(record)), 1);
    KestLogFont font;
    EXPECT_EQ(file.ReadFont(font, 1), 60);
    EXPECT_EQ(font.FaceName(), QString(32, QLatin1Char('Q')));
    EXPECT_EQ(font.lfHeight, 0x01010101);
}

// The first character, U+4E2D, has no place in Windows-1252. It becomes a single '?', so the K
// after it keeps its position.
TEST_F(KestFileTest, AnsiFontWritesQuestionMarksForUnitsOutsideTheCodePage)
{
    const QString path = _dir.filePath(QStringLiteral("font.bin"));
    KestLogFont font;
    font.SetFaceName(QString::fromUtf8("\xE4\xB8\xADK"));
    KestFile file;
    ASSERT_EQ(file.CreateWrite(path), 1);
    EXPECT_EQ(file.WriteFont(font, 1), 60);
    file.Close();
    EXPECT_EQ(Contents(path).mid(28, 3), QByteArray("?K\0", 3));
}

// Six bytes cover the height and the low half of the width; the other fields keep their old
// values. The caller must compare the result with 92 to know that the font is now a mixture.
TEST_F(KestFileTest, ShortFontRecordsOverwriteOnlyWhatWasRead)
{
    KestFile file;
    ASSERT_EQ(file.OpenRead(Plant(QByteArray("\x05\0\0\0\x06\0", 6))), 1);
    KestLogFont font = SampleFont();
    EXPECT_EQ(file.ReadFont(font, 0), 6);
    EXPECT_EQ(font.lfHeight, 5);
    EXPECT_EQ(font.lfWidth, (7 & ~0xFFFF) | 6);
    EXPECT_EQ(font.lfWeight, 700);
    EXPECT_EQ(font.FaceName(), SampleFont().FaceName());
}

// ---------------------------------------------------------------------------
// Formatted output.

TEST_F(KestFileTest, PrintfWritesEightBitTextWithoutTerminator)
{
    const QString path = _dir.filePath(QStringLiteral("printf.txt"));
    KestFile file;
    ASSERT_EQ(file.CreateWrite(path), 1);
    EXPECT_EQ(file.Printf("%d wpm %s", 25, "KOCH"), 11);
    EXPECT_EQ(file.Printf("%s", ""), 0);
    file.Close();
    EXPECT_EQ(Contents(path), QByteArray("25 wpm KOCH"));
}

TEST_F(KestFileTest, PrintfWideWritesUtf16LittleEndian)
{
    const QString path = _dir.filePath(QStringLiteral("wide.txt"));
    KestFile file;
    ASSERT_EQ(file.CreateWrite(path), 1);
    EXPECT_EQ(file.WriteUnicodeMark(), 1);
    // The result counts bytes, 2 for each UTF-16 unit. U+1F600 does not fit one unit and is
    // written as D83D DE00, each with its low byte first. WriteUnicodeMark by contrast reports 1
    // for success, not the 2 bytes it adds.
    EXPECT_EQ(file.PrintfWide(L"%d %ls", 7, L"\u00E9\U0001F600"), 10);  // 5 units, one pair
    file.Close();
    EXPECT_EQ(Contents(path), QByteArray("\xFF\xFE"
                                         "7\0 \0\xE9\0\x3D\xD8\x00\xDE",
                                         12));
}

// Two brackets around 25000 letters make 25002 units, or 50004 bytes. The closing '>' at the very
// end shows that the tail was not cut off.
TEST_F(KestFileTest, PrintfWideWritesTextBeyond9999CharactersWhole)
{
    const QString path = _dir.filePath(QStringLiteral("long.txt"));
    const std::wstring longText(25000, L'K');
    KestFile file;
    ASSERT_EQ(file.CreateWrite(path), 1);
    EXPECT_EQ(file.PrintfWide(L"<%ls>", longText.c_str()), 2 * 25002);
    file.Close();
    const QByteArray bytes = Contents(path);
    ASSERT_EQ(bytes.size(), 2 * 25002);
    EXPECT_EQ(bytes.left(4), QByteArray("<\0K\0", 4));
    EXPECT_EQ(bytes.right(4), QByteArray("K\0>\0", 4));
}

}  // namespace
