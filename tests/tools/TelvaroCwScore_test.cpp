// telvaro-cw --score SENT_FILE COPY_FILE: both scores and the verdicts of a
// copy made elsewhere, files read as the panes hold text.

#include "support/TestEnvironment.h"
#include "support/ToolRun.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
class TelvaroCwScoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        static int argc = 1;
        static char name[] = "TelvaroCwScore_test";
        static char *argv[] = {name, nullptr};
        if (!QCoreApplication::instance())
            new QCoreApplication(argc, argv);
        testenv::EnterTestMode();
        ASSERT_TRUE(dir.isValid());
    }

    QString File(const char *name, const QByteArray &content)
    {
        const QString path = dir.filePath(QString::fromLatin1(name));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
        return path;
    }

    ToolRun Run(const QStringList &args) { return toolrun::RunTelvaroCwIn(dir.path(), args); }

    ToolRun Score(const QByteArray &sent, const QByteArray &copy)
    {
        return Run({QStringLiteral("--score"), File("sent.txt", sent), File("copy.txt", copy)});
    }

    QTemporaryDir dir;
};
}  // namespace

TEST_F(TelvaroCwScoreTest, PrintsBothScoresThenTheVerdicts)
{
    const ToolRun run = Score("PARIS CQ TEST DE\n", "pris cq test dx\r\n");
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(run.out, QByteArray("positional: 11 Errors of 15 Chars 27% Correct\n"
                                  "aligned: 2 Errors of 16 Chars 87% Correct\n"
                                  "P right\n"
                                  "A missed\n"
                                  "R right\n"
                                  "I right\n"
                                  "S right\n"
                                  "C right\n"
                                  "Q right\n"
                                  "T right\n"
                                  "E right\n"
                                  "S right\n"
                                  "T right\n"
                                  "D right\n"
                                  "E wrong, typed X\n"));
}

TEST_F(TelvaroCwScoreTest, UntypedRestProsignsAndExtrasReadAsTheLearnerHeardThem)
{
    // The copy stops after the fourth group: the fifth is missed, the last not reached.
    const ToolRun run = Score("CQ ^K ^AR KMR KRM MKR UUU", "cq k + kmxr krm");
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QList<QByteArray> lines = run.out.split('\n');
    ASSERT_GE(lines.size(), 2);
    EXPECT_TRUE(lines[0].startsWith("positional: ")) << run.out.toStdString();
    EXPECT_EQ(run.out.mid(lines[0].size() + 1),
              QByteArray("aligned: 4 Errors of 18 Chars 77% Correct\n"
                         "C right\nQ right\n^K right\n^AR right\nK right\nM right\nextra X\nR right\n"
                         "K right\nR right\nM right\nM missed\nK missed\nR missed\n"
                         "U not reached\nU not reached\nU not reached\n"));
}

TEST_F(TelvaroCwScoreTest, EmptyCopyIsNotScoredAndUnreadableFilesFail)
{
    const ToolRun empty = Score("KMR\n", "\n");
    EXPECT_EQ(empty.exitCode, 0);
    EXPECT_EQ(empty.out, QByteArray("positional: not scored (nothing typed or nothing sent)\n"
                                    "aligned: not scored (nothing typed or nothing sent)\n"));

    const ToolRun missing = Run({QStringLiteral("--score"), dir.filePath(QStringLiteral("none.txt")),
                                 File("copy.txt", "KMR")});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_TRUE(missing.err.contains("none.txt")) << missing.err.toStdString();

    const ToolRun oneFile = Run({QStringLiteral("--score"), File("copy.txt", "KMR")});
    EXPECT_EQ(oneFile.exitCode, 2);
    EXPECT_TRUE(oneFile.err.contains("--score")) << oneFile.err.toStdString();
}

TEST_F(TelvaroCwScoreTest, Utf8AndControlCharactersAreRead)
{
    const ToolRun run = Score("\xC3\x84" "B CD", "\xC3\xA4" "b\x01" "cd");
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.out.startsWith("positional: ")) << run.out.toStdString();
    EXPECT_TRUE(run.out.contains("aligned: 0 Errors of 5 Chars 100% Correct\n\xC3\x84 right\n"))
        << run.out.toStdString();
}
