// OutputFile's sweep of work files left by killed runs: only this program's
// part names, only regular files of this user, only when the process that
// wrote them is gone; a running process keeps its work file, and files of
// other names are never touched.

#include "engine/OutputFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {
// The id of a process that has ended (and been reaped).
long GonePid()
{
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    int status = 0;
    ::waitpid(child, &status, 0);
    return static_cast<long>(child);
}

void Touch(const QString &path)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("part");
}

QStringList Names(const QString &dir)
{
    QStringList names = QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    names.sort();
    return names;
}
}  // namespace

TEST(OutputFile, RemovesOnlyItsOwnPartsOfProcessesThatAreGone)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString gone = QString::number(GonePid());
    const QString alive = QString::number(static_cast<long>(::getppid()));
    const struct {
        QString name;
        bool removed;
    } parts[] = {
        {".lesson.mp3." + gone + ".part", true},  // this target's, killed
        {".other.wav." + gone + ".part", true},   // another listening file of this program, killed
        {".export.csv." + gone + ".part", true},
        {".lesson.mp3." + alive + ".part", false},  // a run still going
        {".notes.txt." + gone + ".part", false},    // not a name this program writes
        {"telvaro-cw." + gone + ".part", false},    // the temporary folder's form, not a target's
        {".lesson.mp3.12ab.part", false},
        {"lesson.mp3." + gone + ".part", false},  // not hidden
        {".lesson.mp3." + gone + ".partial", false},
    };
    for (const auto &p : parts)
        Touch(dir.filePath(p.name));
    // A link of the pattern is not a work file: neither it nor what it names goes.
    Touch(dir.filePath(QStringLiteral("kept.wav")));
    ASSERT_EQ(::symlink("kept.wav", QFile::encodeName(dir.filePath(".linked.wav." + gone + ".part")).constData()), 0);

    OutputFile output;
    std::string error;
    ASSERT_TRUE(output.Resolve(dir.filePath(QStringLiteral("lesson.mp3")).toStdString(), error)) << error;
    EXPECT_EQ(output.RemoveStaleParts(), 3);

    QStringList expected{QStringLiteral("kept.wav"), ".linked.wav." + gone + ".part"};
    for (const auto &p : parts)
        if (!p.removed)
            expected << p.name;
    expected.sort();
    EXPECT_EQ(Names(dir.path()), expected);
}

TEST(OutputFile, ResolvingAloneRemovesNothing)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString stale = dir.filePath(".lesson.mp3." + QString::number(GonePid()) + ".part");
    Touch(stale);
    OutputFile output;
    std::string error;
    ASSERT_TRUE(output.Resolve(dir.filePath(QStringLiteral("lesson.mp3")).toStdString(), error)) << error;
    EXPECT_TRUE(QFile::exists(stale));
}

TEST(OutputFile, ADeviceSweepsOnlyTheTemporaryFolderForm)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString gone = QString::number(GonePid());
    qputenv("TMPDIR", QFile::encodeName(dir.path()));
    Touch(dir.filePath("telvaro-cw." + gone + ".part"));
    Touch(dir.filePath(".lesson.mp3." + gone + ".part"));
    OutputFile output;
    std::string error;
    ASSERT_TRUE(output.Resolve("/dev/null", error)) << error;
    EXPECT_EQ(QFileInfo(output.WorkPath()).absolutePath(), QFileInfo(dir.path()).absoluteFilePath());
    EXPECT_EQ(output.RemoveStaleParts(), 1);
    EXPECT_EQ(Names(dir.path()), QStringList{".lesson.mp3." + gone + ".part"});
    qunsetenv("TMPDIR");
}
