// The telvaro-cw command: its arguments, its sources of text and the WAV file
// it leaves (complete, or none at all).

#include "engine/CWTransmitter.h"
#include "engine/TextStreamSender.h"
#include "support/RecordingAudioDevice.h"
#include "support/TestEnvironment.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

// Starts telvaro-cw as a separate process and checks its status, its messages and the WAV file it
// leaves. RunTool serves the runs that go to their end; the tests that interrupt the program or
// break its input start it themselves, after a --help run has made the application object. Several
// tests list the temporary folder with hidden files included, so a leftover under another name
// would show as well. The expected samples come from the engine run inside the test, the expected
// durations from Morse timing worked out by hand. POSIX leaves it to the program to declare
// environ, which posix_spawn is given below.
extern char **environ;

namespace {
struct ToolRun {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// Feeds the input, closes the channel and collects both outputs. A null input, the default, writes
// nothing. The exit code is -1 when the program did not start or crashed.
ToolRun RunTool(const QStringList &args, const QByteArray &input = {})
{
    static int argc = 1;
    static char name[] = "TelvaroCw_test";
    static char *argv[] = {name, nullptr};
    // Made on the first call and kept until the process ends; applicationDirPath needs it to find
    // the program beside the test binary.
    static QCoreApplication app(argc, argv);
    QProcess p;
    p.start(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("telvaro-cw")), args);
    if (!p.waitForStarted(30000))
        return {};
    if (!input.isNull()) {
        // Pieces of 1 MiB, each waited for, keep a large input from piling up in the write buffer
        // of QProcess.
        for (qsizetype at = 0; at < input.size(); at += 1 << 20) {
            p.write(input.mid(at, 1 << 20));
            p.waitForBytesWritten(60000);
        }
    }
    // This is the end of input for the program; one that reads standard input would otherwise wait
    // for more.
    p.closeWriteChannel();
    p.waitForFinished(300000);
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAllStandardOutput(),
            p.readAllStandardError()};
}

// A file that cannot be opened reads as empty, so a test comparing two files first makes sure that
// the expected one holds something.
QByteArray ReadFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class TelvaroCwTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        testenv::EnterTestMode();
        ASSERT_TRUE(dir.isValid());
    }
    QString Path(const QString &name) const { return dir.filePath(name); }
    // The file is closed, and so flushed, when f goes out of scope, before a program is started on
    // the returned path.
    QString WriteText(const QString &name, const QByteArray &bytes) const
    {
        QFile f(Path(name));
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return f.fileName();
    }
    QTemporaryDir dir;
};
}  // namespace

// The cases cover numbers out of range or malformed, an unknown option, an input that is absent or
// a folder, and two sources of text at once. The lone --wpm is followed by the --wav added in the
// loop, so it has no number to take.
TEST_F(TelvaroCwTest, BadArgumentsGetOneLineAndStatusTwoAndNoFile)
{
    const QString text = WriteText(QStringLiteral("t.txt"), "E\n");
    const QString wav = Path(QStringLiteral("out.wav"));
    // clang-format off
    const QStringList cases[] = {
        {QStringLiteral("--wpm"), QStringLiteral("0"), text},
        {QStringLiteral("--wpm"), QStringLiteral("201"), text},
        {QStringLiteral("--wpm"), QStringLiteral("2x"), text},
        {QStringLiteral("--eff"), QStringLiteral("-1"), text},
        {QStringLiteral("--eff=201"), text},
        {QStringLiteral("--tone"), QStringLiteral("0"), text},
        {QStringLiteral("--tone"), QStringLiteral("10001"), text},
        {QStringLiteral("--rate"), QStringLiteral("100"), text},
        {QStringLiteral("--volume"), QStringLiteral("3"), text},
        {QStringLiteral("-x"), text},
        {QStringLiteral("--wpm")},
        {Path(QStringLiteral("missing.txt"))},
        {dir.path()},
        {QStringLiteral("--text"), QStringLiteral("E"), text},
    };
    // clang-format on
    for (const QStringList &args : cases) {
        SCOPED_TRACE(args.join(QLatin1Char(' ')).toStdString());
        const ToolRun run = RunTool(args + QStringList{QStringLiteral("--wav"), wav});
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_TRUE(run.err.startsWith("telvaro-cw: "));
        EXPECT_EQ(run.err.count('\n'), 1);
        // Only the input is left: neither out.wav nor a partial file under a hidden name may
        // appear.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("t.txt")});
    }
    // An output folder that does not exist counts with the bad arguments: status 2 and a single
    // line.
    const ToolRun unwritable = RunTool({QStringLiteral("--text"), QStringLiteral("E"), QStringLiteral("--wav"),
                                        Path(QStringLiteral("no/such/folder/out.wav"))});
    EXPECT_EQ(unwritable.exitCode, 2);
    EXPECT_EQ(unwritable.err.count('\n'), 1);

    const ToolRun help = RunTool({QStringLiteral("--help")});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_TRUE(help.out.startsWith("Usage: telvaro-cw"));
    for (const char *option : {"--text", "--wpm", "--eff", "--tone", "--rate", "--wav"})
        EXPECT_TRUE(help.out.contains(option)) << option;
}

TEST_F(TelvaroCwTest, WavHoldsExactlyTheEngineSamples)
{
    const QString wav = Path(QStringLiteral("paris.wav"));
    const ToolRun run = RunTool({QStringLiteral("--text"), QStringLiteral("PARIS paris?\n73"), QStringLiteral("--wpm"),
                                 QStringLiteral("30"), QStringLiteral("--eff"), QStringLiteral("18"),
                                 QStringLiteral("--tone"), QStringLiteral("700"), QStringLiteral("--rate"),
                                 QStringLiteral("22050"), QStringLiteral("--wav"), wav});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();

    // Declared before the engine, and so destroyed after it, because the recording device is
    // handed its address.
    RecordingAudioDevice::Log log;
    CWTransmitter engine(std::make_unique<RecordingAudioDevice>(&log), nullptr, nullptr);
    // Speed, effective speed and tone, then the rate below, have to repeat the command line above,
    // or the samples could not match.
    engine.SetParameters(30, 18, 700);
    engine.IniSoundCard(22050, QStringLiteral("Speakers"));
    TextStreamSender sender(engine);
    const QByteArray text("PARIS paris?\n73");
    sender.Feed(text.constData(), static_cast<std::size_t>(text.size()));
    sender.Finish();
    QByteArray samples;
    // The buffers are joined in the order recorded; each value is 16 bits wide, hence two bytes.
    for (const auto &b : log.buffers)
        samples.append(reinterpret_cast<const char *>(b.data()), static_cast<qsizetype>(b.size() * 2));

    const QByteArray bytes = ReadFile(wav);
    // The header takes 46 bytes: 12 for RIFF, 8 + 18 for the format chunk and 8 to open the data
    // chunk.
    ASSERT_EQ(bytes.size(), 46 + samples.size());
    EXPECT_EQ(bytes.left(4), "RIFF");
    // The format chunk ends in a two-byte extension size of zero. The explicit length is needed
    // because the literal begins with a NUL.
    EXPECT_EQ(bytes.mid(36, 6), QByteArray("\0\0data", 6));
    // The rate is stored low byte first: 0x22 + 0x56 * 256 = 34 + 22016.
    EXPECT_EQ(bytes.mid(24, 4), QByteArray("\x22\x56\0\0", 4));  // 22050
    EXPECT_EQ(bytes.mid(46), samples);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("paris.wav")});
}

TEST_F(TelvaroCwTest, StandardInputAndFilesMatchTheSameText)
{
    const QString fromText = Path(QStringLiteral("text.wav"));
    ASSERT_EQ(RunTool({QStringLiteral("--text"), QStringLiteral("E\nT"), QStringLiteral("--wav"), fromText}).exitCode,
              0);
    const QByteArray expected = ReadFile(fromText);
    // An empty expectation would let the comparisons below pass on files that were never written.
    ASSERT_GT(expected.size(), 46);

    // Binary bytes, NULs, an empty line ending the text, no final line end.
    QByteArray hostile("E");
    // Ten MiB of a character that has no sound here: the result must still equal plain E, line
    // end, T, with no added silence.
    hostile.append(QByteArray(10 * 1024 * 1024, '#'));
    hostile.append(QByteArray("\0\x01\xff\x80\r\nT", 7));
    const QString fromStdin = Path(QStringLiteral("stdin.wav"));
    // No source is named, so the text comes from standard input.
    const ToolRun run = RunTool({QStringLiteral("--wav"), fromStdin}, hostile);
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(ReadFile(fromStdin), expected);

    // The blank line ends the text, so MORE TEXT must not be heard; CR LF and LF count as the same
    // line end.
    const QString file = WriteText(QStringLiteral("in.txt"), QByteArray("E\r\nT\n\nMORE TEXT\n"));
    const QString fromFile = Path(QStringLiteral("file.wav"));
    ASSERT_EQ(RunTool({file, QStringLiteral("--wav"), fromFile}).exitCode, 0);
    EXPECT_EQ(ReadFile(fromFile), expected);

    const QString fromDash = Path(QStringLiteral("dash.wav"));
    // A dash names standard input outright.
    ASSERT_EQ(RunTool({QStringLiteral("-"), QStringLiteral("--wav"), fromDash}, "E\nT").exitCode, 0);
    EXPECT_EQ(ReadFile(fromDash), expected);
}

TEST_F(TelvaroCwTest, ReplacesAnExistingFileOnlyWhenComplete)
{
    const QString wav = WriteText(QStringLiteral("old.wav"), "old contents");
    // The speed is refused before the output is touched, so the old contents survive; the valid
    // run that follows replaces them.
    ASSERT_EQ(RunTool({QStringLiteral("--wpm"), QStringLiteral("0"), QStringLiteral("--text"), QStringLiteral("E"),
                       QStringLiteral("--wav"), wav})
                  .exitCode,
              2);
    EXPECT_EQ(ReadFile(wav), "old contents");
    ASSERT_EQ(RunTool({QStringLiteral("--text"), QStringLiteral("E"), QStringLiteral("--wav"), wav}).exitCode, 0);
    EXPECT_TRUE(ReadFile(wav).startsWith("RIFF"));
}

TEST_F(TelvaroCwTest, AnInterruptedRenderingLeavesNoFile)
{
    RunTool({QStringLiteral("--help")});  // makes the application object
    // RunTool would close standard input and let the rendering finish. Here the channel stays
    // open, so the program is still waiting for text when it is stopped.
    QProcess p;
    p.start(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("telvaro-cw")),
            {QStringLiteral("--wav"), Path(QStringLiteral("cut.wav"))});
    ASSERT_TRUE(p.waitForStarted(30000));
    p.write("PARIS ");
    // Standard input stays open: wait until the file being written appears.
    for (int i = 0; i < 300 && QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).isEmpty(); ++i)
        QThread::msleep(10);
    // One file, whatever its name: this proves that there was something to clean up when the
    // signal came.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
    // Sends SIGTERM, which the program can catch, so it has the chance to remove its file.
    p.terminate();
    ASSERT_TRUE(p.waitForFinished(30000));
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

// The text comes through a terminal whose other side closes mid-text: the
// reads give some text and then fail (EIO). A failure is not the end of the
// text: the program fails and leaves no WAV file, whole or partial.
TEST_F(TelvaroCwTest, AReadErrorMidTextFailsAndKeepsNoPartialFile)
{
    RunTool({QStringLiteral("--help")});  // makes the application object
    const int controller = ::posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(controller, 0);
    // The terminal side can be opened only after grantpt and unlockpt.
    ASSERT_EQ(::grantpt(controller), 0);
    ASSERT_EQ(::unlockpt(controller), 0);
    const int terminal = ::open(::ptsname(controller), O_RDWR | O_NOCTTY);
    ASSERT_GE(terminal, 0);
    // Raw mode switches off the terminal's own processing, so the bytes pass unchanged.
    termios raw{};
    ASSERT_EQ(::tcgetattr(terminal, &raw), 0);
    ::cfmakeraw(&raw);
    ASSERT_EQ(::tcsetattr(terminal, TCSANOW, &raw), 0);
    // 120 bytes fit in the terminal's buffer, so the write completes although nobody reads yet.
    const QByteArray text = QByteArray("PARIS ").repeated(20);
    ASSERT_EQ(::write(terminal, text.constData(), size_t(text.size())), ssize_t(text.size()));
    ::close(terminal);  // what is written is still read; then every read fails

    const QString wav = Path(QStringLiteral("cut.wav"));
    const QString err = Path(QStringLiteral("err.txt"));
    // Kept in named variables, this one and wavName, because argv below points into their memory
    // until the spawn.
    const QByteArray tool =
        QFile::encodeName(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("telvaro-cw")));
    const QByteArray wavName = QFile::encodeName(wav);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The controller side becomes the child's standard input, so its reads meet the failure.
    posix_spawn_file_actions_adddup2(&actions, controller, 0);
    // Messages go to a file in the same folder, which is why the last check expects err.txt to be
    // there.
    posix_spawn_file_actions_addopen(&actions, 2, QFile::encodeName(err).constData(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    char *argv[] = {const_cast<char *>(tool.constData()), const_cast<char *>("--wav"),
                    const_cast<char *>(wavName.constData()), const_cast<char *>("-"), nullptr};
    pid_t child = 0;
    // posix_spawn returns the error number itself and does not report through errno.
    ASSERT_EQ(::posix_spawn(&child, tool.constData(), &actions, nullptr, argv, environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    ::close(controller);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    // 1 marks a failure while running, as against the 2 for bad arguments.
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_TRUE(ReadFile(err).contains("reading the standard input failed")) << ReadFile(err).toStdString();
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("err.txt")});
}

namespace {
// From the first sounding sample to the last of a 16-bit stereo WAV file, in ms.
double KeyDownSpanMs(const QByteArray &wav, int rateHz)
{
    // Searching for the chunk name keeps the measurement independent of the header's length.
    const qsizetype data = wav.indexOf("data");
    if (data < 0)
        return -1;
    // Skips the four bytes of the name and the four of the chunk size.
    const auto *v = reinterpret_cast<const int16_t *>(wav.constData() + data + 8);
    const qsizetype count = (wav.size() - data - 8) / 2;
    qsizetype first = 0, last = count - 1;
    while (first < count && v[first] == 0)
        ++first;
    while (last > first && v[last] == 0)
        --last;
    // Halving an index gives its frame, whichever channel sounded, and both end frames count:
    // values 2 to 7 are frames 1 to 3, three frames or 0.0625 ms at 48000 Hz. A silent file gives
    // 0, one without a data chunk -1.
    return first >= count ? 0 : double(last / 2 + 1 - first / 2) * 1000.0 / rateHz;
}

// Ten PARIS at 20 WPM with --standard-spacing: 493 dots of 60 ms at 20/20, and
// 10 x 31 dots + 40 x 653.684 + 9 x 1525.263 ms (Farnsworth, ta 4140 ms) at
// 20/10; the program's own spacing 618 dots. --wav and --out alike.
TEST_F(TelvaroCwTest, StandardSpacingTimesTenParisAsPARISTimingDoes)
{
    // A PARIS with its word gap is 50 dots. The last gap of 7 follows the final sound and is not
    // measured, so ten words span 493 dots, 29580 ms. The program's own spacing is 125 dots
    // longer, 7500 ms.
    const QString text = QStringLiteral("PARIS PARIS PARIS PARIS PARIS PARIS PARIS PARIS PARIS PARIS");
    struct Case {
        const char *eff;
        bool standard;
        const char *output;
        double spanMs, toleranceMs;
    };
    // clang-format off
    const Case cases[] = {
        {"20", true, "--wav", 29580, 0.5},   {"10", true, "--wav", 58474.7, 5},
        {"20", false, "--wav", 37080, 0.5},  {"20", true, "--out", 29580, 0.5},
        {"10", true, "--out", 58474.7, 5},
    };
    // clang-format on
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.output << " 20/" << c.eff << (c.standard ? " standard" : ""));
        const QString wav = Path(QStringLiteral("paris.wav"));
        // The cases share one name; a file left by the case before could otherwise be measured in
        // place of a new one.
        QFile::remove(wav);
        QStringList args{QStringLiteral("--text"),      text,
                         QStringLiteral("--wpm"),       QStringLiteral("20"),
                         QStringLiteral("--eff"),       QString::fromLatin1(c.eff),
                         QStringLiteral("--rate"),      QStringLiteral("48000"),
                         QString::fromLatin1(c.output), wav};
        if (c.standard)
            args << QStringLiteral("--standard-spacing");
        if (QByteArray(c.output) == "--out")
            args << QStringLiteral("--quiet");
        const ToolRun run = RunTool(args);
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
        // Half a millisecond is 24 frames at 48000 Hz, far below the 2880 of one dot, so a single
        // dot too many or too few fails.
        EXPECT_NEAR(KeyDownSpanMs(ReadFile(wav), 48000), c.spanMs, c.toleranceMs);
    }
}
}  // namespace
