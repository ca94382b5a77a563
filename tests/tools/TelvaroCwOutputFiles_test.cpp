// The files telvaro-cw writes (--wav, --export-progress, --out) when the target is
// not a plain new file: a character device or FIFO is written into, never
// replaced; a link is followed and stays a link; a read-only file is refused,
// even for the super-user; a file replaced keeps its mode.

#include "support/ToolRun.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <atomic>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {
// Each test gets a fresh temporary directory, which is both the tool's working directory and the
// home of the targets. A listing of it therefore shows only what that one test and its runs left
// there. The tests loop over kOutputs and put every row through the same steps.
class TelvaroCwOutputFilesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // QCoreApplication keeps a reference to argc and the argv pointer, so both must outlive
        // it. The application is made once and kept, so later tests in the process find it through
        // instance().
        static int argc = 1;
        static char name[] = "TelvaroCwOutputFiles_test";
        static char *argv[] = {name, nullptr};
        if (!QCoreApplication::instance())
            new QCoreApplication(argc, argv);
        ASSERT_TRUE(dir.isValid());
    }
    ToolRun Run(const QStringList &args) { return toolrun::RunTelvaroCwIn(dir.path(), args); }
    QTemporaryDir dir;
};

struct Output {
    const char *option;
    QStringList rest;       // the other arguments
    QByteArray startsWith;  // what a complete output begins with
    const char *ext;        // of the targets' names (--out takes its format from it)
};
const Output kOutputs[] = {
    {"--wav", {QStringLiteral("--text"), QStringLiteral("PARIS")}, "RIFF", ".wav"},
    {"--export-progress", {}, "started_at,source,", ".csv"},
    {"--out", {QStringLiteral("--text"), QStringLiteral("PARIS")}, "RIFF", ".wav"},
    {"--out", {QStringLiteral("--text"), QStringLiteral("PARIS")}, "fLaC", ".flac"},
};

// Joins base and extension, so "null" gives null.wav or null.flac. The --wav row and the first
// --out row share .wav and hence the same names, which is why the tests clear their targets
// between rows.
QString Name(const char *base, const Output &o)
{
    return QLatin1String(base) + QLatin1String(o.ext);
}

QStringList Args(const Output &o, const QString &target)
{
    return QStringList{QString::fromLatin1(o.option), target} + o.rest;
}

// lstat looks at the name itself; stat would follow a link, and S_ISLNK could never hold. The 0
// for a missing path matches no file type, so the S_IS... checks fail on it.
mode_t ModeOf(const QString &path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode : 0;
}

// A file that cannot be opened reads as empty, so a startsWith check on it fails like one on wrong
// content.
QByteArray ReadAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
}  // namespace

TEST_F(TelvaroCwOutputFilesTest, CharacterDevicesAreWrittenIntoAndTheirErrorsReported)
{
    // Nodes of the null and full devices of the test's own, so that a fault
    // cannot replace the system's /dev/null.
    for (const Output &o : kOutputs) {
        SCOPED_TRACE(o.option + std::string(" ") + o.ext);
        const QString null = dir.filePath(Name("null", o));
        const QString full = dir.filePath(Name("full", o));
        // On Linux, device 1:3 discards what is written and 1:7 fails each write with ENOSPC.
        // Making such nodes takes a privilege ordinary users lack, hence the skip instead of a
        // failure.
        if (::mknod(QFile::encodeName(null).constData(), S_IFCHR | 0666, makedev(1, 3)) != 0 ||
            ::mknod(QFile::encodeName(full).constData(), S_IFCHR | 0666, makedev(1, 7)) != 0)
            GTEST_SKIP() << "device nodes cannot be made here (needs root)";
        const ToolRun toNull = Run(Args(o, null));
        EXPECT_EQ(toNull.exitCode, 0) << toNull.err.toStdString();
        // The exit status alone would not show this: a run that renamed a finished file over the
        // node would also end with 0.
        EXPECT_TRUE(S_ISCHR(ModeOf(null))) << "the device was replaced by a file";

        const ToolRun toFull = Run(Args(o, full));
        EXPECT_NE(toFull.exitCode, 0);
        // This is the system's text for ENOSPC, so the message has to carry the reason of the
        // failed write and not just say that it failed.
        EXPECT_TRUE(toFull.err.contains("No space left")) << toFull.err.toStdString();
        EXPECT_TRUE(S_ISCHR(ModeOf(full)));
        // QDir::System is needed to list device nodes, and QDir::Hidden to list names with a
        // leading dot. The two entries are the nodes themselves; a third would be a work file left
        // by a run.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System).size(), 2)
            << QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System).join(' ').toStdString();
        // Both nodes must go before the next row: mknod fails on a name in use, and the count
        // above allows just two entries.
        QFile::remove(null);
        QFile::remove(full);
    }
}

TEST_F(TelvaroCwOutputFilesTest, AFifoGetsTheWholeOutputAndStaysAFifo)
{
    for (const Output &o : kOutputs) {
        SCOPED_TRACE(o.option + std::string(" ") + o.ext);
        const QString fifo = dir.filePath(Name("fifo", o));
        ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0644), 0);
        // Without O_NONBLOCK this open would wait for a writer, and the tool that is to be the
        // writer starts only further down.
        const int fd = ::open(QFile::encodeName(fifo).constData(), O_RDONLY | O_NONBLOCK);
        ASSERT_GE(fd, 0);
        std::atomic<bool> finished{false};
        QByteArray got;
        // The pipe holds a limited amount, so something must empty it while Run waits for the
        // tool; otherwise a longer output would block the tool for good.
        std::thread reader([&] {
            char buffer[65536];
            for (;;) {
                // A read gives 0 whenever no writer has the FIFO open, before the tool opens it as
                // well as after it closes it, so 0 counts as the end only once finished is set.
                // With a writer but no data it gives -1 (EAGAIN), and the loop sleeps 2 ms and
                // tries again.
                const ssize_t n = ::read(fd, buffer, sizeof buffer);
                if (n > 0)
                    got.append(buffer, n);
                else if (n == 0 && finished)
                    break;
                else
                    ::usleep(2000);
            }
        });
        const ToolRun run = Run(Args(o, fifo));
        // Must be set before the join, since the reader leaves its loop only when it sees the
        // flag. After the join this thread can read got without a race.
        finished = true;
        reader.join();
        ::close(fd);
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
        EXPECT_TRUE(got.startsWith(o.startsWith)) << got.left(40).toStdString();
        EXPECT_TRUE(S_ISFIFO(ModeOf(fifo)));
        QFile::remove(fifo);
    }
}

TEST_F(TelvaroCwOutputFilesTest, LinksReadOnlyFilesAndModesAreRespected)
{
    for (const Output &o : kOutputs) {
        SCOPED_TRACE(o.option + std::string(" ") + o.ext);
        // A link: the file it names is written, the link stays.
        const QString real = dir.filePath(Name("real", o));
        const QString link = dir.filePath(Name("link", o));
        // The third row uses the .wav names of the first again, and QFile::link fails if the
        // link's name exists. With the real file gone too, the link points at nothing when the
        // tool starts, so the run has to create the file behind it.
        QFile::remove(real);
        QFile::remove(link);
        ASSERT_TRUE(QFile::link(real, link));
        const ToolRun viaLink = Run(Args(o, link));
        EXPECT_EQ(viaLink.exitCode, 0) << viaLink.err.toStdString();
        EXPECT_TRUE(S_ISLNK(ModeOf(link)));
        EXPECT_TRUE(ReadAll(real).startsWith(o.startsWith));

        // A read-only file is refused and kept as it was, mode and all.
        const QString locked = dir.filePath(Name("locked", o));
        QFile::remove(locked);
        {
            // The inner scope closes the file, so its buffered bytes are on disk before the tool
            // runs.
            QFile f(locked);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("keep me");
        }
        // Root may open a 0444 file for writing, so under root the refusal cannot come from a
        // failed open; the mode has to be looked at.
        ASSERT_EQ(::chmod(QFile::encodeName(locked).constData(), 0444), 0);
        const ToolRun toLocked = Run(Args(o, locked));
        EXPECT_NE(toLocked.exitCode, 0);
        EXPECT_TRUE(toLocked.err.contains("read-only")) << toLocked.err.toStdString();
        EXPECT_EQ(ReadAll(locked), QByteArray("keep me"));
        // The mask drops the file type bits: 0100444 & 07777 is 0444.
        EXPECT_EQ(ModeOf(locked) & 07777, mode_t(0444));

        // A writable file is replaced and keeps its mode.
        const QString kept = dir.filePath(Name("kept", o));
        QFile::remove(kept);
        {
            QFile f(kept);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        }
        // chmod sets the mode whatever the umask is. 0640 differs from the 0644 a new file gets
        // under the common umask 022, so a replacement that lost the old mode would show.
        ASSERT_EQ(::chmod(QFile::encodeName(kept).constData(), 0640), 0);
        const ToolRun toKept = Run(Args(o, kept));
        EXPECT_EQ(toKept.exitCode, 0) << toKept.err.toStdString();
        EXPECT_TRUE(ReadAll(kept).startsWith(o.startsWith));
        EXPECT_EQ(ModeOf(kept) & 07777, mode_t(0640));
    }
    // No work file is left behind.
    for (const QString &name : QDir(dir.path()).entryList(QDir::Files | QDir::Hidden))
        EXPECT_FALSE(name.endsWith(QStringLiteral(".part"))) << name.toStdString();
}

TEST_F(TelvaroCwOutputFilesTest, WorkFilesOfKilledRunsAreRemovedByTheNextRun)
{
    // The id of a process that has ended.
    const pid_t child = ::fork();
    // _exit ends the child without running the exit handlers and buffer flushes it inherited from
    // the test process.
    if (child == 0)
        ::_exit(0);
    // Until it is waited for, an ended child stays a zombie and its id still counts as in use.
    int status = 0;
    ::waitpid(child, &status, 0);
    const QString gone = QString::number(static_cast<long>(child));
    // The test's own id is sure to belong to a living process during the run.
    const QString alive = QString::number(static_cast<long>(::getpid()));
    for (const Output &o : kOutputs) {
        SCOPED_TRACE(o.option + std::string(" ") + o.ext);
        const QString target = dir.filePath(Name("lesson", o));
        // A work file is named after its target and its process: for lesson.wav and id 4711 it is
        // .lesson.wav.4711.part. The running one differs from this only in the id, the foreign one
        // only in the target's name, so each tests one condition for removal.
        const QString stale = dir.filePath("." + Name("lesson", o) + "." + gone + ".part");
        const QString running = dir.filePath("." + Name("lesson", o) + "." + alive + ".part");
        const QString foreign = dir.filePath(".notes.txt." + gone + ".part");
        for (const QString &path : {stale, running, foreign}) {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("part of a killed run");
        }
        const ToolRun run = Run(Args(o, target));
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
        EXPECT_FALSE(QFile::exists(stale));
        EXPECT_TRUE(QFile::exists(running)) << "the work file of a running process stays";
        EXPECT_TRUE(QFile::exists(foreign)) << "a part of another name is not ours";
        // The target goes as well, so the next row with the same extension starts without one.
        QFile::remove(running);
        QFile::remove(foreign);
        QFile::remove(target);
    }
}
