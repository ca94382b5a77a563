// Hostile command lines of telvaro-cw, one row each: the folder it is given
// (read-only files, links to a full device, FIFOs, folders where a file is
// asked for), a full disk, sources with nothing to send, numbers that are not
// decimal, outputs too long for their format. Every row gives the exit status
// (2 for what is refused before any work begins, 1 for a failure once work
// has begun), a part of the message, and what the folder holds afterwards:
// exactly what was put there, untouched, plus the files the row names as
// made. The run's temporary folder lies inside that folder, so no work file
// can be left anywhere unseen.
//
// A row is added by adding a line to Rows(); "@/" in an argument is the
// folder.

#include "support/ToolRun.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <map>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {
// What one entry of the folder is: its kind, mode, size, contents, link.
struct Entry {
    mode_t mode = 0;
    qint64 size = 0;
    QByteArray digest;  // regular files
    QString link;       // symbolic links
    bool operator==(const Entry &o) const
    {
        return mode == o.mode && size == o.size && digest == o.digest && link == o.link;
    }
};
using Snapshot = std::map<QString, Entry>;

Snapshot Take(const QString &root)
{
    Snapshot snapshot;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        struct stat st {};
        if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
            continue;
        Entry e;
        e.mode = st.st_mode;
        e.size = S_ISREG(st.st_mode) ? qint64(st.st_size) : 0;
        if (S_ISREG(st.st_mode)) {
            QFile f(path);
            if (f.open(QIODevice::ReadOnly))
                e.digest = QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha1);
        }
        if (S_ISLNK(st.st_mode))
            e.link = QFileInfo(path).symLinkTarget();
        snapshot[QDir(root).relativeFilePath(path)] = e;
    }
    return snapshot;
}

std::string Describe(const Snapshot &s)
{
    std::string text;
    for (const auto &[name, e] : s)
        text += name.toStdString() + " (mode " + std::to_string(e.mode) + ", " + std::to_string(e.size) + " bytes" +
                (e.link.isEmpty() ? "" : " -> " + e.link.toStdString()) + ")\n";
    return text;
}

void Write(const QString &path, const QByteArray &bytes, mode_t mode = 0644)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    f.close();
    ::chmod(QFile::encodeName(path).constData(), mode);
}

void Link(const QString &target, const QString &link)
{
    ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(link).constData()), 0);
}

void LimitFileBytes(rlim_t bytes)
{
    ::signal(SIGXFSZ, SIG_IGN);
    const rlimit size{bytes, bytes};
    ::setrlimit(RLIMIT_FSIZE, &size);
}

// Writes past 200 kB fail as on a full disk.
void FullDisk()
{
    LimitFileBytes(200000);
}

// Every row runs under this limit, so that a case that should be refused but
// is not (a lesson too long for a WAV file, say) cannot fill the disk.
constexpr rlim_t kSafetyBytes = 64 * 1024 * 1024;

struct Row {
    const char *name;
    std::function<void(const QString &dir)> setup;  // puts the row's files into the folder
    QStringList args;
    int exitCode;
    const char *message;    // a part of stderr
    QStringList made = {};  // regular files the run must make
    std::function<void()> inChild = {};
    const char *fifo = nullptr;    // a FIFO of the folder that a reader drains while the program runs
    QByteArray progressFile = {};  // the learner's progress file, when the row needs one
};

const auto kNothing = [](const QString &) {};

QStringList Text(const char *text = "PARIS")
{
    return {QStringLiteral("--text"), QString::fromUtf8(text)};
}

std::vector<Row> Rows()
{
    const QString out = QStringLiteral("--out");
    const QString wav = QStringLiteral("--wav");
    const auto readOnly = [](const char *name) {
        return [name](const QString &dir) { Write(dir + "/" + name, "keep me", 0444); };
    };
    const auto toFull = [](const char *name) {
        return [name](const QString &dir) { Link(QStringLiteral("/dev/full"), dir + "/" + name); };
    };
    return {
        // One set of target rules for every output.
        {"--out over a read-only file", readOnly("ro.mp3"), Text() + QStringList{out, "@/ro.mp3"}, 2, "read-only"},
        {"--out over a read-only WAV file", readOnly("ro.wav"), Text() + QStringList{out, "@/ro.wav"}, 2, "read-only"},
        {"--wav over a read-only file", readOnly("ro.wav"), Text() + QStringList{wav, "@/ro.wav"}, 2, "read-only"},
        {"--pileup-demo over a read-only file", readOnly("ro.wav"), {"--pileup-demo", "@/ro.wav"}, 2, "read-only"},
        {"--export-progress over a read-only file",
         readOnly("ro.csv"),
         {"--export-progress", "@/ro.csv"},
         2,
         "read-only"},
        {"--out into a link to /dev/full", toFull("full.mp3"), Text() + QStringList{out, "@/full.mp3"}, 1,
         "No space left on device"},
        {"--out WAV into a link to /dev/full", toFull("full.wav"), Text() + QStringList{out, "@/full.wav"}, 1,
         "No space left on device"},
        {"--wav into a link to /dev/full", toFull("full.wav"), Text() + QStringList{wav, "@/full.wav"}, 1,
         "No space left on device"},
        {"--out through a dangling link writes the file it names",
         [](const QString &dir) { Link(dir + "/named.mp3", dir + "/link.mp3"); },
         Text() + QStringList{out, "@/link.mp3"},
         0,
         "",
         {"named.mp3"}},
        {"--out into a FIFO",
         [](const QString &dir) { ::mkfifo(QFile::encodeName(dir + "/pipe.wav").constData(), 0644); },
         Text() + QStringList{out, "@/pipe.wav"},
         0,
         "",
         {},
         {},
         "pipe.wav"},
        {"--out onto a folder", [](const QString &dir) { QDir(dir).mkdir(QStringLiteral("sub.mp3")); },
         Text() + QStringList{out, "@/sub.mp3"}, 2, "folder"},
        {"--out into a missing folder", kNothing, Text() + QStringList{out, "@/none/x.mp3"}, 2,
         "cannot write in the folder"},

        // A full disk once writing has begun: status 1, nothing left.
        {"--out WAV on a full disk",
         kNothing,
         {"--lesson", "1", "--minutes", "2", "--out", "@/big.wav"},
         1,
         "failed",
         {},
         FullDisk},
        {"--out MP3 on a full disk",
         kNothing,
         {"--lesson", "1", "--minutes", "2", "--out", "@/big.mp3"},
         1,
         "failed",
         {},
         FullDisk},
        {"--out WAV parts on a full disk",
         kNothing,
         {"--lesson", "1", "--minutes", "3", "--split-minutes", "1", "--out", "@/part.wav"},
         1,
         "failed",
         {},
         FullDisk},
        {"--out parts whose second cannot be written takes back the first",
         toFull("part-02.wav"),
         {"--lesson", "1", "--minutes", "3", "--split-minutes", "1", "--rate", "8000", "--out", "@/part.wav"},
         1,
         "No space left on device"},
        {"--wav on a full disk",
         kNothing,
         {"--lesson", "1", "--minutes", "2", "--wav", "@/big.wav"},
         1,
         "failed",
         {},
         FullDisk},

        // A WAV file's sizes are 32 bits: a lesson that cannot fit is refused.
        {"--out WAV lesson longer than 4 GiB",
         kNothing,
         {"--lesson", "1", "--minutes", "600", "--rate", "192000", "--out", "@/long.wav"},
         2,
         "too long for one WAV file"},
        {"--out WAV parts each longer than 4 GiB",
         kNothing,
         {"--lesson", "1", "--minutes", "600", "--split-minutes", "120", "--rate", "192000", "--out", "@/long.wav"},
         2,
         "too long for one WAV file"},

        // Nothing to render or send.
        {"--out a lesson of 0 minutes",
         kNothing,
         {"--lesson", "1", "--minutes", "0", "--out", "@/x.mp3"},
         2,
         "nothing to render"},
        {"--out an empty text", kNothing, Text("") + QStringList{out, "@/x.mp3"}, 2, "nothing to render"},
        {"--out an empty file",
         [](const QString &dir) { Write(dir + "/empty.txt", ""); },
         {"@/empty.txt", "--out", "@/x.mp3"},
         2,
         "nothing to render"},
        {"--out a text without a Morse character", kNothing, Text("\x01\x02 \x03") + QStringList{out, "@/x.wav"}, 2,
         "nothing to render"},
        {"--out an empty word list",
         [](const QString &dir) { Write(dir + "/list.txt", "\n  \n"); },
         {"--word-list", "@/list.txt", "--out", "@/x.mp3"},
         2,
         "nothing to render"},
        {"--wav a lesson of 0 minutes",
         kNothing,
         {"--lesson", "1", "--minutes", "0", "--wav", "@/x.wav"},
         2,
         "nothing to send"},
        {"--wav an empty word file",
         [](const QString &dir) { Write(dir + "/words.txt", "\n"); },
         {"--words", "@/words.txt", "--wav", "@/x.wav"},
         2,
         "nothing to send"},
        {"--serial an empty text", kNothing, Text("") + QStringList{"--serial", "No TRX CW"}, 2, "nothing to send"},
        {"--wav an empty text", kNothing, Text("") + QStringList{wav, "@/x.wav"}, 2, "nothing to send"},
        {"--wav a text without a Morse character", kNothing, Text("\x01\x02 \x03") + QStringList{wav, "@/x.wav"}, 2,
         "nothing to send"},

        // Numbers are decimal.
        {"--answer-delay in hexadecimal", kNothing,
         Text() + QStringList{"--answers", "repeat", "--answer-delay", "0x10", out, "@/x.mp3"}, 2,
         "--answer-delay must be"},
        {"--wpm in hexadecimal", kNothing, Text() + QStringList{"--wpm", "0x10", wav, "@/x.wav"}, 2, "--wpm must be"},
        {"--qsb in hexadecimal", kNothing, Text() + QStringList{"--qsb", "0x10", wav, "@/x.wav"}, 2, "--qsb must be"},
        {"--snr with an exponent", kNothing, Text() + QStringList{"--snr", "1e1", wav, "@/x.wav"}, 2, "--snr must be"},
        {"--jitter after a blank", kNothing, Text() + QStringList{"--jitter", " 5", wav, "@/x.wav"}, 2,
         "--jitter must be"},

        // A rate asked for that the format cannot carry.
        {"--out Opus at 44100 Hz", kNothing, Text() + QStringList{"--rate", "44100", out, "@/x.opus"}, 2,
         "Opus files cannot be written at 44100 Hz"},
        {"--word-list without --out",
         [](const QString &dir) { Write(dir + "/list.txt", "CAT\n"); },
         {"--word-list", "@/list.txt", "--wav", "@/x.wav"},
         2,
         "--word-list belongs to --out"},

        // A data file that cannot be used is refused before anything is written.
        {"--export-progress of a damaged progress file",
         kNothing,
         {"--export-progress", "@/p.csv"},
         2,
         "cannot be read",
         {},
         {},
         nullptr,
         QByteArray(8192, 'x')},
        {"--progress of a damaged progress file",
         kNothing,
         {"--progress"},
         2,
         "cannot be read",
         {},
         {},
         nullptr,
         QByteArray("SQLite format 3") + QByteArray(8192, '\xff')},
    };
}

class TelvaroCwHostileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        static int argc = 1;
        static char name[] = "TelvaroCwHostile_test";
        static char *argv[] = {name, nullptr};
        if (!QCoreApplication::instance())
            new QCoreApplication(argc, argv);
    }
};
}  // namespace

TEST_F(TelvaroCwHostileTest, EveryCaseExitsWithItsStatusAndLeavesNoOutput)
{
    for (const Row &row : Rows()) {
        SCOPED_TRACE(row.name);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("tmp")));
        row.setup(dir.path());
        const Snapshot before = Take(dir.path());

        QStringList args;
        for (QString arg : row.args)
            args << arg.replace(QStringLiteral("@/"), dir.path() + QLatin1Char('/'));

        // A FIFO's reader, so that the program can write into it.
        std::atomic<bool> finished{false};
        qint64 drained = 0;
        std::thread reader;
        int fd = -1;
        if (row.fifo) {
            fd = ::open(QFile::encodeName(dir.filePath(QString::fromLatin1(row.fifo))).constData(),
                        O_RDONLY | O_NONBLOCK);
            ASSERT_GE(fd, 0);
            reader = std::thread([&] {
                char buffer[65536];
                for (;;) {
                    const ssize_t n = ::read(fd, buffer, sizeof buffer);
                    if (n > 0)
                        drained += n;
                    else if (n == 0 && finished)
                        break;
                    else
                        ::usleep(2000);
                }
            });
        }
        QTemporaryDir home;  // the row's own data folder
        ASSERT_TRUE(home.isValid());
        if (!row.progressFile.isNull()) {
            const QString data = home.filePath(QStringLiteral("data/Marlund/Telvaro"));
            ASSERT_TRUE(QDir().mkpath(data));
            Write(data + QStringLiteral("/progress.sqlite"), row.progressFile);
        }
        const std::function<void()> inChild = [&row] {
            LimitFileBytes(kSafetyBytes);
            if (row.inChild)
                row.inChild();
        };
        const ToolRun run = toolrun::RunTelvaroCwWith(
            home.path(), args, {{QStringLiteral("TMPDIR"), dir.filePath(QStringLiteral("tmp"))}}, inChild);
        if (row.fifo) {
            finished = true;
            reader.join();
            ::close(fd);
            EXPECT_GT(drained, 44) << "the FIFO got the whole file";
        }

        EXPECT_EQ(run.exitCode, row.exitCode) << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(row.message)) << run.err.toStdString();
        Snapshot after = Take(dir.path());
        for (const QString &name : row.made) {
            const auto made = after.find(name);
            if (made == after.end()) {
                ADD_FAILURE() << name.toStdString() << " was not made";
                continue;
            }
            EXPECT_TRUE(S_ISREG(made->second.mode));
            EXPECT_GT(made->second.size, 0);
            after.erase(made);
        }
        EXPECT_TRUE(after == before) << "before:\n" << Describe(before) << "after:\n" << Describe(after);
    }
}
