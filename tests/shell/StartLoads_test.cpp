// The real program at start maps only what a first start uses: neither the
// progress store's SQLite nor the listening files' module (speech, loudness
// measure) is loaded until something needs it. The window runs on Qt's offscreen
// platform in a home of its own, from the sample material's folder as the
// desktop entry starts it; what it mapped is read from /proc.

#include "support/TestEnvironment.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

namespace {
// The names of the threads the process runs.
QStringList Threads(qint64 pid)
{
    QStringList names;
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    for (const QString &task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks.filePath(task + QStringLiteral("/comm")));
        if (comm.open(QIODevice::ReadOnly))
            names << QString::fromLocal8Bit(comm.readAll()).trimmed();
    }
    return names;
}

QString Maps(qint64 pid)
{
    QFile maps(QStringLiteral("/proc/%1/maps").arg(pid));
    return maps.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(maps.readAll()) : QString();
}

TEST(StartLoads, AFirstStartMapsNeitherTheStoreNorTheSpeechAndEncoders)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    QProcess telvaro;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    telvaro.setProcessEnvironment(env);
    const QString data = testenv::SourceDir() + QStringLiteral("/data");
    if (QDir(data).exists())
        telvaro.setWorkingDirectory(data);
    // The program built beside this test.
    const QString here = QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget()).absolutePath();
    telvaro.start(QDir(here).filePath(QStringLiteral("telvaro")), {});
    ASSERT_TRUE(telvaro.waitForStarted(10000)) << telvaro.errorString().toStdString();
    const qint64 pid = telvaro.processId();

    // The practice's store thread starts as the window is built; what the
    // start queues there runs right after.
    QElapsedTimer wait;
    wait.start();
    while (!Threads(pid).contains(QStringLiteral("progress")) && wait.elapsed() < 20000 &&
           telvaro.state() == QProcess::Running)
        QThread::msleep(20);
    ASSERT_TRUE(Threads(pid).contains(QStringLiteral("progress")))
        << "the window did not come up: " << telvaro.readAllStandardError().toStdString();
    QThread::msleep(1500);
    ASSERT_EQ(telvaro.state(), QProcess::Running) << telvaro.readAllStandardError().toStdString();

    const QString maps = Maps(pid);
    ASSERT_TRUE(maps.contains(QStringLiteral("libQt6Widgets"))) << "not the window's maps";
    // libsndfile (with its codecs and LAME) and libsamplerate are not asked
    // about: the sound server's client library and SDL map them anyway.
    for (const char *library : {"libsqlite3", "libespeak-ng", "libebur128", "telvaro-listening"})
        EXPECT_FALSE(maps.contains(QLatin1String(library))) << library << " is mapped at start";
    EXPECT_FALSE(QFile::exists(home.filePath(QStringLiteral("data/Marlund/Telvaro/progress.sqlite"))))
        << "the progress store was opened at start";

    telvaro.terminate();
    if (!telvaro.waitForFinished(10000)) {
        telvaro.kill();
        telvaro.waitForFinished(5000);
    }
}
}  // namespace
