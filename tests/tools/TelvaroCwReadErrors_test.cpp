// telvaro-cw meets a disk error part-way through its input: every command
// that reads a file fails (status 1) once work has begun, says which file,
// and leaves no output behind; what is refused before any work (a file that
// does not open, a --score file over its bound) is status 2, also without
// output. The error is injected into the child's read(2) by a preloaded
// library (tests/preload/ReadFaults.cpp), for the one file.

#include "support/TestEnvironment.h"
#include "support/ToolRun.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
class TelvaroCwReadErrorsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        static int argc = 1;
        static char name[] = "TelvaroCwReadErrors_test";
        static char *argv[] = {name, nullptr};
        if (!QCoreApplication::instance())
            new QCoreApplication(argc, argv);
        testenv::EnterTestMode();
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("work")));
        work = QDir(dir.filePath(QStringLiteral("work")));
    }

    QString Plant(const QString &name, const QByteArray &content)
    {
        const QString path = work.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        EXPECT_EQ(f.write(content), content.size());
        return path;
    }
    QString Out(const char *name) const { return work.filePath(QString::fromLatin1(name)); }

    // Runs with reads of faulty failing after goodBytes.
    ToolRun RunFailing(const QStringList &args, const QString &faulty, long goodBytes)
    {
        return toolrun::RunTelvaroCwWith(
            dir.path(), args, toolrun::ReadFaultEnvironment(QStringLiteral(TELVARO_READFAULTS_PATH), faulty, goodBytes),
            {});
    }

    // Every file in the work folder, hidden ones included.
    QStringList WorkFiles() const
    {
        return work.entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    }

    QTemporaryDir dir;
    QDir work;
};

// A practice file larger than one read, so the error comes in the middle.
QByteArray PracticeText()
{
    return QByteArray("PARIS CQ\n").repeated(20000);
}
QByteArray CallList()
{
    QByteArray list;
    for (int i = 0; i < 20000; ++i)
        list += "K" + QByteArray::number(i % 10) + "A" + QByteArray(1, char('A' + i % 26)) + "\n";
    return list;
}

struct ReadErrorCase {
    const char *name;
    QStringList args;    // %IN is the faulty file, %OUT the output (when there is one)
    const char *output;  // the file the command would write, or nullptr (it prints)
    bool callList;       // the input is a call list rather than practice text
};

void PrintTo(const ReadErrorCase &c, std::ostream *os)
{
    *os << c.name;
}

class ReadErrorCases : public TelvaroCwReadErrorsTest, public ::testing::WithParamInterface<ReadErrorCase> {};

TEST_P(ReadErrorCases, FailsWithStatus1NamingTheFileAndLeavesNoOutput)
{
    const ReadErrorCase &c = GetParam();
    const QString in = Plant(QStringLiteral("input.txt"), c.callList ? CallList() : PracticeText());
    const QString out = c.output ? Out(c.output) : QString();
    QStringList args;
    for (QString a : c.args)
        args << a.replace(QLatin1String("%IN"), in).replace(QLatin1String("%OUT"), out);

    const ToolRun run = RunFailing(args, in, 300);
    EXPECT_EQ(run.exitCode, 1) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains("input.txt")) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains("could not be read to its end") || run.err.contains("failed: Input/output error"))
        << run.err.toStdString();
    EXPECT_EQ(WorkFiles(), QStringList{QStringLiteral("input.txt")}) << "no output, no work file";
    if (!c.output) {
        EXPECT_FALSE(run.out.contains("right")) << "no score of the part read";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Commands, ReadErrorCases,
    ::testing::Values(
        ReadErrorCase{"TextToWav", {"--wav", "%OUT", "%IN"}, "text.wav", false},
        ReadErrorCase{"TextToOut", {"--out", "%OUT", "%IN"}, "text.wav", false},
        ReadErrorCase{"TextToOutMp3", {"--out", "%OUT", "%IN"}, "text.mp3", false},
        ReadErrorCase{"WordsToWav", {"--words", "%IN", "--wav", "%OUT"}, "words.wav", false},
        ReadErrorCase{"WordsToOut", {"--words", "%IN", "--out", "%OUT"}, "words.wav", false},
        ReadErrorCase{"QsoToWav", {"--qso", "%IN", "--count", "2", "--wav", "%OUT"}, "qso.wav", false},
        ReadErrorCase{"QsoToOut", {"--qso", "%IN", "--count", "2", "--out", "%OUT"}, "qso.wav", false},
        ReadErrorCase{"CallsToWav", {"--calls", "%IN", "--count", "2", "--wav", "%OUT"}, "calls.wav", true},
        ReadErrorCase{"CallsToOut", {"--calls", "%IN", "--count", "2", "--out", "%OUT"}, "calls.wav", true},
        ReadErrorCase{"PileupCalls", {"--pileup-demo", "%OUT", "--calls", "%IN"}, "pileup.wav", true},
        ReadErrorCase{"ScoreSent", {"--score", "%IN", "%IN"}, nullptr, false}),
    [](const auto &info) { return std::string(info.param.name); });

// The same commands with the whole file succeed: the failure above is the
// read error's, not the command's.
TEST_F(TelvaroCwReadErrorsTest, TheSameFilesReadWholeGiveTheirOutput)
{
    const QString text = Plant(QStringLiteral("text.txt"), "PARIS CQ\n");
    const QString calls = Plant(QStringLiteral("calls.txt"), CallList());
    const ToolRun wav = toolrun::RunTelvaroCwIn(dir.path(), {QStringLiteral("--wav"), Out("a.wav"), text});
    EXPECT_EQ(wav.exitCode, 0) << wav.err.toStdString();
    EXPECT_TRUE(QFileInfo(Out("a.wav")).size() > 44);
    const ToolRun pileup = toolrun::RunTelvaroCwIn(
        dir.path(), {QStringLiteral("--pileup-demo"), Out("p.wav"), QStringLiteral("--calls"), calls});
    EXPECT_EQ(pileup.exitCode, 0) << pileup.err.toStdString();
    EXPECT_TRUE(QFileInfo(Out("p.wav")).size() > 44);
}

// A file that does not open is refused before any work: status 2, nothing written.
TEST_F(TelvaroCwReadErrorsTest, AFileThatDoesNotOpenIsRefusedWithoutOutput)
{
    const QString missing = work.filePath(QStringLiteral("missing.txt"));
    ASSERT_TRUE(work.mkdir(QStringLiteral("folder.txt")));
    const QString folder = work.filePath(QStringLiteral("folder.txt"));  // no text file
    for (const QString &in : {missing, folder}) {
        SCOPED_TRACE(in.toStdString());
        const QList<QStringList> commands = {
            {QStringLiteral("--wav"), Out("t.wav"), in},
            {QStringLiteral("--out"), Out("t.wav"), in},
            {QStringLiteral("--words"), in, QStringLiteral("--wav"), Out("w.wav")},
            {QStringLiteral("--words"), in, QStringLiteral("--out"), Out("w.wav")},
            {QStringLiteral("--pileup-demo"), Out("p.wav"), QStringLiteral("--calls"), in},
        };
        for (const QStringList &args : commands) {
            SCOPED_TRACE(args.join(QLatin1Char(' ')).toStdString());
            const ToolRun run = toolrun::RunTelvaroCwIn(dir.path(), args);
            EXPECT_EQ(run.exitCode, 2) << run.err.toStdString();
            EXPECT_TRUE(WorkFiles().isEmpty()) << WorkFiles().join(QLatin1Char(' ')).toStdString();
        }
    }
}
}  // namespace
