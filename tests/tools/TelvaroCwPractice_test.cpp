// The window's practice sources on the telvaro-cw command line: lesson, word
// file, QSO file and callsigns, rendered to WAV with the sent text printed.

#include "support/TestEnvironment.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
// Runs the telvaro-cw program that sits beside the test executable and judges it by exit code,
// printed text and the size of the WAV file. A test writes its source file with Write, then Run
// appends the low sample rate and the output path and hands over to RunTool, which waits for the
// process and collects its result. An exit code of -1 stands for a tool that did not start or
// crashed. The runs of one test share a single out.wav, while the temporary folder is new for each
// test.
struct ToolRun {
    int exitCode = -1;
    QString out;
    QByteArray err;
};

ToolRun RunTool(const QStringList &args)
{
    static int argc = 1;
    static char name[] = "TelvaroCwPractice_test";
    static char *argv[] = {name, nullptr};
    // QCoreApplication keeps a reference to argc and argv, so they are static like the object
    // itself. It has to exist before applicationDirPath() is asked for the tool's folder.
    static QCoreApplication app(argc, argv);
    QProcess p;
    p.start(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("telvaro-cw")), args);
    if (!p.waitForStarted(30000))
        return {};
    // A tool that reads standard input meets its end at once instead of waiting for text.
    p.closeWriteChannel();
    p.waitForFinished(300000);
    // Trimming drops the final line break, so tests can compare the sent text exactly.
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed(), p.readAllStandardError()};
}

class TelvaroCwPracticeTest : public ::testing::Test {
protected:
    // With 16-bit stereo this makes 32000 bytes per second, the divisor in WavSeconds.
    static constexpr int kRateHz = 8000;

    void SetUp() override
    {
        testenv::EnterTestMode();
        ASSERT_TRUE(dir.isValid());
    }
    QString Write(const QString &name, const QByteArray &bytes) const
    {
        // The file is closed when f goes out of scope, so the bytes are on disk before the tool
        // starts.
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return f.fileName();
    }
    ToolRun Run(QStringList args) const
    {
        args << QStringLiteral("--rate") << QString::number(kRateHz) << QStringLiteral("--wav") << Wav();
        return RunTool(args);
    }
    QString Wav() const { return dir.filePath(QStringLiteral("out.wav")); }
    // Seconds of sound in the WAV file (16-bit stereo after a 46-byte header).
    double WavSeconds() const { return double(QFile(Wav()).size() - 46) / (kRateHz * 4); }

    QTemporaryDir dir;
};

// A line break adds no space, so "quick" and "brown" become QUICKBROWN. The text ends at the blank
// line: "never" is not sent.
TEST_F(TelvaroCwPracticeTest, WordFileIsSentOnceWithItsLinesRunTogether)
{
    const QString words = Write(QStringLiteral("my words.txt"), "the quick\nbrown fox\n\nnever\n");
    const ToolRun run = Run({QStringLiteral("--words"), words, QStringLiteral("--wpm"), QStringLiteral("30")});
    ASSERT_EQ(run.exitCode, 0) << run.err.constData();
    EXPECT_EQ(run.out, QStringLiteral("THE QUICKBROWN FOX"));
    EXPECT_GT(WavSeconds(), 3.0);
}

TEST_F(TelvaroCwPracticeTest, QsoFileSendsCountRandomLines)
{
    const QString qso = Write(QStringLiteral("qso.txt"), "CQ ^K\nDE ^SK\n");
    const ToolRun run = Run({QStringLiteral("--qso"), qso, QStringLiteral("--count"), QStringLiteral("4")});
    ASSERT_EQ(run.exitCode, 0) << run.err.constData();
    // Each line ends in a two-character token, which swallows nothing at the line end.
    const QRegularExpression fourLines(QStringLiteral("^((CQ \\^K)|(DE \\^SK)){4}$"));
    // Lines are drawn at random, so any mix of four passes, such as "CQ ^KDE ^SKCQ ^KCQ ^K", with
    // nothing between them.
    EXPECT_TRUE(fourLines.match(run.out).hasMatch()) << run.out.toStdString();
}

TEST_F(TelvaroCwPracticeTest, CallsSendCountFirstFields)
{
    // The second row starts with two empty fields, and its call is still found as the first one
    // with text. Seven calls from three rows need repeats.
    const QString calls = Write(QStringLiteral("calls.csv"), "W1AW,2023-01-01,12:00:00\n,,K1ABC\nDL/G4XYZ,x\n");
    const ToolRun run = Run({QStringLiteral("--calls"), calls, QStringLiteral("--count"), QStringLiteral("7")});
    ASSERT_EQ(run.exitCode, 0) << run.err.constData();
    const QStringList sent = run.out.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    EXPECT_EQ(sent.size(), 7);
    const QSet<QString> known = {QStringLiteral("W1AW"), QStringLiteral("K1ABC"), QStringLiteral("DL/G4XYZ")};
    for (const QString &call : sent)
        EXPECT_TRUE(known.contains(call)) << call.toStdString();
}

TEST_F(TelvaroCwPracticeTest, LessonRunsForItsMinutesOfSoundInGroups)
{
    const ToolRun run = Run({QStringLiteral("--lesson"), QStringLiteral("1"), QStringLiteral("--minutes"),
                             QStringLiteral("1"), QStringLiteral("--wpm"), QStringLiteral("40")});
    ASSERT_EQ(run.exitCode, 0) << run.err.constData();
    // Lesson 1 of the KOCH order practises K and M.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[KM ]+$")).match(run.out).hasMatch()) << run.out.toStdString();
    EXPECT_TRUE(run.out.contains(QLatin1Char(' ')));
    // One minute is 46 + 60 * 32000 = 1920046 bytes. The upper bound leaves under two seconds for
    // sound that runs past the minute.
    EXPECT_GE(WavSeconds(), 60.0);
    EXPECT_LT(WavSeconds(), 62.0);
}

TEST_F(TelvaroCwPracticeTest, MfjOrderDrawsItsOwnTwoCharactersAndLessonZeroIsRefused)
{
    ToolRun run = Run({QStringLiteral("--lesson"), QStringLiteral("1"), QStringLiteral("--order"),
                       QStringLiteral("mfj"), QStringLiteral("--minutes"), QStringLiteral("1")});
    ASSERT_EQ(run.exitCode, 0) << run.err.constData();
    // Spaces between groups would count as a third character in the set below.
    const QString mfj = QString(run.out).remove(QLatin1Char(' '));
    ASSERT_FALSE(mfj.isEmpty());
    EXPECT_EQ(QSet<QChar>(mfj.begin(), mfj.end()).size(), 2) << run.out.toStdString();

    run = Run({QStringLiteral("--lesson"), QStringLiteral("0"), QStringLiteral("--minutes"), QStringLiteral("1")});
    EXPECT_EQ(run.exitCode, 2);
}

TEST_F(TelvaroCwPracticeTest, BadCombinationsAndUnreadableFilesLeaveNoFile)
{
    const QString words = Write(QStringLiteral("w.txt"), "CQ\n");
    // Two sources at once, options that do not go with the source, an unknown order, a missing
    // file, a folder given as a file, and a count of zero.
    const QStringList cases[] = {
        {QStringLiteral("--words"), words, QStringLiteral("--qso"), words},
        {QStringLiteral("--lesson"), QStringLiteral("3"), QStringLiteral("--text"), QStringLiteral("CQ")},
        {QStringLiteral("--words"), words, QStringLiteral("--count"), QStringLiteral("3")},
        {QStringLiteral("--minutes"), QStringLiteral("3"), QStringLiteral("--text"), QStringLiteral("CQ")},
        {QStringLiteral("--lesson"), QStringLiteral("3"), QStringLiteral("--order"), QStringLiteral("abc")},
        {QStringLiteral("--qso"), dir.filePath(QStringLiteral("missing.txt"))},
        {QStringLiteral("--calls"), dir.path()},
        {QStringLiteral("--qso"), words, QStringLiteral("--count"), QStringLiteral("0")},
    };
    for (const QStringList &args : cases) {
        const ToolRun run = Run(args);
        EXPECT_EQ(run.exitCode, 2) << args.join(QLatin1Char(' ')).toStdString();
        // The complaint is exactly one line, without a usage text after it.
        EXPECT_EQ(run.err.count('\n'), 1) << run.err.constData();
        EXPECT_FALSE(QFile::exists(Wav()));
    }
}
}  // namespace
