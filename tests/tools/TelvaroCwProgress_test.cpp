// telvaro-cw --progress and --export-progress over a progress file made here,
// in a data folder of the test's own (XDG_DATA_HOME).

#include "support/TestEnvironment.h"
#include "training/AlignedComparison.h"
#include "training/progress/SqliteProgressStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
struct ToolRun {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

void EnsureApplication()
{
    static int argc = 1;
    static char name[] = "TelvaroCwProgress_test";
    static char *argv[] = {name, nullptr};
    if (!QCoreApplication::instance())
        new QCoreApplication(argc, argv);
    testenv::EnterTestMode();
}

class TelvaroCwProgressTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        EnsureApplication();
        ASSERT_TRUE(dir.isValid());
    }
    QString StorePath() const { return dir.filePath(QStringLiteral("data/Marlund/Telvaro/progress.sqlite")); }

    ToolRun Run(const QStringList &args)
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_DATA_HOME"), dir.filePath(QStringLiteral("data")));
        env.insert(QStringLiteral("HOME"), dir.path());
        p.setProcessEnvironment(env);
        p.start(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("telvaro-cw")), args);
        if (!p.waitForStarted(30000) || !p.waitForFinished(120000))
            return {};
        return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAllStandardOutput(),
                p.readAllStandardError()};
    }

    void Keep(int64_t at, const ProgressSource &source, const QString &sent, const QString &typed, int errors,
              int pct)
    {
        SqliteProgressStore store(StorePath());
        ASSERT_EQ(store.Open(), IProgressStore::State::Ready);
        SessionRecord r;
        r.startedAtSec = at;
        r.source = source;
        r.speedWpm = 20;
        r.effWpm = 10;
        r.toneHz = 600;
        r.seconds = 300;
        r.sentChars = int(typed.size());
        r.errors = errors;
        r.accuracyPct = pct;
        r.sentAligned = sent;
        r.typedAligned = typed;
        r.SetAligned(AlignedComparison::Compare(sent, typed));
        ASSERT_TRUE(store.Record(r));
    }

    QTemporaryDir dir;
};
}  // namespace

TEST_F(TelvaroCwProgressTest, ExportWritesOneRowPerSessionInTimeOrder)
{
    Keep(1765800100, ProgressSource::Calls(), QStringLiteral("W1AW"), QStringLiteral("W1AW"), 0, 100);
    Keep(1765800000, ProgressSource::Lesson(1, 0), QStringLiteral("KMR"), QStringLiteral("KMM"), 1, 67);
    const QByteArray expected = "started_at,source,lesson,char_mode,speed_wpm,eff_wpm,tone_hz,seconds,sent_chars,"
                                "errors,accuracy_pct,sent_wpm,decoded_chars\n"
                                "2025-12-15T12:00:00Z,lesson,2,KOCH,20,10,600,300,3,1,67,,\n"
                                "2025-12-15T12:01:40Z,calls,,,20,10,600,300,4,0,100,,\n";

    const ToolRun toStdout = Run({QStringLiteral("--export-progress"), QStringLiteral("-")});
    EXPECT_EQ(toStdout.exitCode, 0) << toStdout.err.toStdString();
    EXPECT_EQ(toStdout.out, expected);

    const QString file = dir.filePath(QStringLiteral("out.csv"));
    const ToolRun toFile = Run({QStringLiteral("--export-progress"), file});
    EXPECT_EQ(toFile.exitCode, 0) << toFile.err.toStdString();
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), expected);
}

TEST_F(TelvaroCwProgressTest, ProgressPrintsTheSourceAndCharacterTables)
{
    Keep(100, ProgressSource::Lesson(4, 0), QStringLiteral("HHHH"), QStringLiteral("H5H5"), 2, 50);
    Keep(200, ProgressSource::Lesson(4, 0), QStringLiteral("KKKK"), QStringLiteral("KKKK"), 0, 100);
    const ToolRun run = Run({QStringLiteral("--progress")});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QString out = QString::fromLocal8Bit(run.out);
    EXPECT_TRUE(out.contains(QStringLiteral("Lesson 5 (KOCH)                 2         100     100\n")))
        << run.out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("H     50.0        4       typed 5 (2x)\n"))) << run.out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("K     100.0       4       -\n"))) << run.out.toStdString();
    // H (50 %) comes before K (100 %).
    EXPECT_LT(out.indexOf(QStringLiteral("\nH ")), out.indexOf(QStringLiteral("\nK ")));
}

TEST_F(TelvaroCwProgressTest, NoFileMeansNoHistoryAndNoFileIsMade)
{
    const ToolRun run = Run({QStringLiteral("--progress")});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, QByteArray("No compared sessions recorded yet.\n"));
    const ToolRun csv = Run({QStringLiteral("--export-progress"), QStringLiteral("-")});
    EXPECT_EQ(csv.out, QByteArray("started_at,source,lesson,char_mode,speed_wpm,eff_wpm,tone_hz,seconds,sent_chars,"
                                  "errors,accuracy_pct,sent_wpm,decoded_chars\n"));
    EXPECT_FALSE(QFile::exists(StorePath()));
}

TEST_F(TelvaroCwProgressTest, ProgressOptionsTakeNoSource)
{
    const ToolRun run = Run({QStringLiteral("--progress"), QStringLiteral("--lesson"), QStringLiteral("3")});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_TRUE(run.err.contains("--progress")) << run.err.toStdString();
    const ToolRun help = Run({QStringLiteral("--help")});
    EXPECT_TRUE(help.out.contains("--export-progress FILE"));
    EXPECT_TRUE(help.out.contains("--progress"));
}
