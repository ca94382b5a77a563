// telvaro-cw --score SENT_FILE COPY_FILE: both scores and the verdicts of a
// copy made elsewhere, files read as the panes hold text.

#include "support/TestEnvironment.h"
#include "support/ToolRun.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {
// Runs telvaro-cw with --score on small text files and holds its exit code, output and error text
// against fixed expectations. Each test writes its texts through File or Score into a temporary
// folder of its own, starts the program through Run and reads the outcome from a ToolRun. SetUp
// comes first: it provides the application object that the tests share and stops a test whose
// folder could not be made. Status 0 covers a copy too empty to score, 1 a file that does not
// exist, 2 a missing argument or a text over the length bound.
class TelvaroCwScoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // QCoreApplication keeps a reference to argc and uses argv for as long as it lives, so
        // these must outlast SetUp.
        static int argc = 1;
        static char name[] = "TelvaroCwScore_test";
        static char *argv[] = {name, nullptr};
        // SetUp runs again for each test, but a process may hold only one application object;
        // later tests find the first one.
        if (!QCoreApplication::instance())
            new QCoreApplication(argc, argv);
        testenv::EnterTestMode();
        ASSERT_TRUE(dir.isValid());
    }

    // Opening for writing truncates, so calling again with the same name replaces the text. The
    // QFile closes on return, which flushes the content before the program reads it.
    QString File(const char *name, const QByteArray &content)
    {
        const QString path = dir.filePath(QString::fromLatin1(name));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
        return path;
    }

    ToolRun Run(const QStringList &args, int timeoutMs = 120000)
    {
        return toolrun::RunTelvaroCwIn(dir.path(), args, timeoutMs);
    }

    // Sent goes first on the command line, copy second. The fixed names let a test tell from the
    // error text which of the two was refused.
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
    // The A left out shifts the rest of the copy, yet costs one error when aligned; X for E is the
    // other. The 16 characters are 13 letters and 3 spaces, while verdicts are given for letters
    // only. The percentages do not round alike: 4 of 15 (26.7) prints as 27, 14 of 16 (87.5) as
    // 87.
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
    // The four errors are the extra X and the missed M, K and R; the three U after the end of the
    // copy add none. A prosign gets one verdict, and ^AR is matched by a typed +. 14 of 18 is 77.8
    // and prints as 77. The offset skips the first line and its line end.
    EXPECT_EQ(run.out.mid(lines[0].size() + 1),
              QByteArray("aligned: 4 Errors of 18 Chars 77% Correct\n"
                         "C right\nQ right\n^K right\n^AR right\nK right\nM right\nextra X\nR right\n"
                         "K right\nR right\nM right\nM missed\nK missed\nR missed\n"
                         "U not reached\nU not reached\nU not reached\n"));
}

TEST_F(TelvaroCwScoreTest, EmptyCopyIsNotScoredAndUnreadableFilesFail)
{
    // A copy of nothing but a line end counts as empty, which is a normal outcome and no failure.
    const ToolRun empty = Score("KMR\n", "\n");
    EXPECT_EQ(empty.exitCode, 0);
    EXPECT_EQ(empty.out, QByteArray("positional: not scored (nothing typed or nothing sent)\n"
                                    "aligned: not scored (nothing typed or nothing sent)\n"));

    const ToolRun missing =
        Run({QStringLiteral("--score"), dir.filePath(QStringLiteral("none.txt")), File("copy.txt", "KMR")});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_TRUE(missing.err.contains("none.txt")) << missing.err.toStdString();

    // One file short is an error of usage, hence 2 and not the 1 of a file that cannot be read.
    const ToolRun oneFile = Run({QStringLiteral("--score"), File("copy.txt", "KMR")});
    EXPECT_EQ(oneFile.exitCode, 2);
    EXPECT_TRUE(oneFile.err.contains("--score")) << oneFile.err.toStdString();
}

TEST_F(TelvaroCwScoreTest, Utf8AndControlCharactersAreRead)
{
    // The literals are split because a \x escape takes in every hex digit after it: B, b and c
    // would be swallowed. The \x01 stands where the sent text has its space, and 0 errors of 5
    // shows that it costs nothing there.
    const ToolRun run = Score("\xC3\x84"
                              "B CD",
                              "\xC3\xA4"
                              "b\x01"
                              "cd");
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.out.startsWith("positional: ")) << run.out.toStdString();
    EXPECT_TRUE(run.out.contains("aligned: 0 Errors of 5 Chars 100% Correct\n\xC3\x84 right\n"))
        << run.out.toStdString();
}

// Each file is read up to 1,000,000 characters (not bytes: "Ä" is two); one
// more, or a device without end, is refused with status 2 before any score.
TEST_F(TelvaroCwScoreTest, EachFileIsReadUpToOneMillionCharacters)
{
    // Two million bytes but one million characters, so a bound counted in bytes would refuse it.
    const QByteArray million = QByteArray("\xC3\x84").repeated(1000000);
    const ToolRun atBound = Score(million, "\xC3\x84");
    EXPECT_EQ(atBound.exitCode, 0) << atBound.err.toStdString();
    EXPECT_TRUE(atBound.out.startsWith("positional: ")) << atBound.out.left(200).toStdString();

    const struct {
        const char *name;
        QByteArray sent, copy;
        const char *refused;  // the file named in the message
    } over[] = {
        {"sent one character over", million + "A", "A", "sent.txt"},
        {"copy one character over", "A", million + "\xC3\x84", "copy.txt"},
        {"a four-byte sign over", "A", QByteArray("\xF0\x9F\x98\x80").repeated(1000001), "copy.txt"},
    };
    for (const auto &c : over) {
        SCOPED_TRACE(c.name);
        const ToolRun run = Score(c.sent, c.copy);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_TRUE(run.out.isEmpty());
        EXPECT_TRUE(run.err.contains(c.refused)) << run.err.toStdString();
        EXPECT_TRUE(run.err.contains("longer than 1000000 characters")) << run.err.toStdString();
    }

    // /dev/zero never reports an end, so the program has to stop by its own count; reading to the
    // end first would run into the timeout.
    const ToolRun zero = Run({QStringLiteral("--score"), File("sent.txt", "KMR"), QStringLiteral("/dev/zero")}, 60000);
    EXPECT_EQ(zero.exitCode, 2) << "refused at the bound, within the time given";
    EXPECT_TRUE(zero.err.contains("/dev/zero is longer than 1000000 characters")) << zero.err.toStdString();
}

// A FIFO is read as its writer writes; one without a writer is empty at once.
TEST_F(TelvaroCwScoreTest, AFifoIsReadAsItComesAndNeverHangs)
{
    const QString fifo = dir.filePath(QStringLiteral("copy.fifo"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString sent = File("sent.txt", "KMR");

    const ToolRun alone = Run({QStringLiteral("--score"), sent, fifo}, 30000);
    EXPECT_EQ(alone.exitCode, 0) << "no writer: an empty copy, not a wait";
    EXPECT_TRUE(alone.out.startsWith("positional: not scored")) << alone.out.toStdString();

    // The writer waits in open until the reader comes, then writes in two pieces.
    std::thread writer([&] {
        const int fd = ::open(QFile::encodeName(fifo).constData(), O_WRONLY);
        if (fd < 0)
            return;
        EXPECT_EQ(::write(fd, "km", 2), 2);
        // The pause parts the two writes. A reader content with the first piece would score "km"
        // against KMR and miss the R.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        EXPECT_EQ(::write(fd, "r\n", 2), 2);
        ::close(fd);
    });
    // Gives the writer time to be waiting in open before the program starts; otherwise the FIFO
    // could pass for one without a writer and be read as empty.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const ToolRun fed = Run({QStringLiteral("--score"), sent, fifo}, 30000);
    // A std::thread destroyed while still joinable ends the whole process, so the join comes
    // before the checks.
    writer.join();
    EXPECT_EQ(fed.exitCode, 0) << fed.err.toStdString();
    EXPECT_TRUE(fed.out.startsWith("positional: 0 Errors of 3 Chars 100% Correct\n")) << fed.out.toStdString();
}
