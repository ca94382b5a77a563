// telvaro-cw --progress and --export-progress over a progress file made here,
// in a data folder of the test's own (XDG_DATA_HOME).

#include "support/TestEnvironment.h"
#include "training/AlignedComparison.h"
#include "training/progress/SqliteProgressStore.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace {
// Runs the built telvaro-cw as a child process and checks its exit status, its output and what it
// does to the data folder when it prints or exports practice history. A test first fills the
// progress file through SqliteProgressStore, plain SQL or raw bytes, then calls Run, which points
// the child at the same temporary folder and returns a ToolRun to compare with literal text.
// Stores and SQL connections live in inner scopes or helpers, so they are closed before the child
// reads the file or a test patches its bytes. An exitCode of -1 stands for a child that did not
// start, ran too long or crashed.
struct ToolRun {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// Called from SetUp before every test. Run needs the application object for applicationDirPath, so
// it has to exist before the first child is started.
void EnsureApplication()
{
    // QCoreApplication keeps a reference to argc and uses argv for as long as it lives, so these
    // are static; plain locals would dangle once this function returns.
    static int argc = 1;
    static char name[] = "TelvaroCwProgress_test";
    static char *argv[] = {name, nullptr};
    // Qt allows one application object per process, so the first test makes it and later tests
    // find it here.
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
    // The "data" part must match the XDG_DATA_HOME that Run sets. If the two drift apart, the
    // tests write one file and the tool looks for another.
    QString StorePath() const { return dir.filePath(QStringLiteral("data/Marlund/Telvaro/progress.sqlite")); }

    // prefix: a command to run the tool under (setpriv for another user).
    ToolRun Run(const QStringList &args, const QStringList &prefix = {})
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The rest of the environment is inherited; these two variables move the data folder and
        // the home folder into the temporary directory, so the real user's history is neither read
        // nor touched.
        env.insert(QStringLiteral("XDG_DATA_HOME"), dir.filePath(QStringLiteral("data")));
        env.insert(QStringLiteral("HOME"), dir.path());
        p.setProcessEnvironment(env);
        // The tool is looked for beside the test executable, so both have to be built into the
        // same folder.
        const QString tool = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("telvaro-cw"));
        // With a prefix, its first word becomes the program and the tool's path moves among the
        // arguments: {setpriv, --} with {--progress} starts setpriv with "--", the path of
        // telvaro-cw and "--progress".
        if (prefix.isEmpty())
            p.start(tool, args);
        else
            p.start(prefix.first(), prefix.mid(1) + QStringList{tool} + args);
        // A child that cannot start within 30 s or finish within 120 s gives the default ToolRun:
        // exitCode -1 and no output, which meets no expected status of 0 or 2.
        if (!p.waitForStarted(30000) || !p.waitForFinished(120000))
            return {};
        // After a crash exitCode() has no meaning, so -1 takes its place and a crash cannot pass
        // for a status of the tool.
        return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAllStandardOutput(),
                p.readAllStandardError()};
    }

    // Records one session and closes the store again on return. The errors and pct given here are
    // stored as they are, while the aligned figures are computed from the two texts, so the two
    // sets may differ: KMR typed as KMM with 1 and 67 is exported as 3,1,67 and, for the aligned
    // part, 3,1,66. The function returns void because the ASSERT macros need that.
    void Keep(int64_t at, const ProgressSource &source, const QString &sent, const QString &typed, int errors, int pct)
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
        // Counted from typed, so callers pass two texts of equal length.
        r.sentChars = int(typed.size());
        r.errors = errors;
        r.accuracyPct = pct;
        r.sentAligned = sent;
        r.typedAligned = typed;
        r.SetAligned(AlignedComparison::Compare(sent, typed));
        ASSERT_TRUE(store.Record(r));
    }

    // Records one answer. A responseMs of -1 means that no answer came in time and is exported as
    // an empty field; lesson 0 is exported empty as well. Unlike the index given to
    // ProgressSource::Lesson, the lesson here is the number that the export shows.
    void KeepAnswer(int64_t atMs, const QString &source, int lesson, const QString &item, const QString &typed,
                    int responseMs)
    {
        SqliteProgressStore store(StorePath());
        ASSERT_EQ(store.Open(), IProgressStore::State::Ready);
        AnswerRecord a;
        a.answeredAtMs = atMs;
        // One run start for all the answers, 2025-12-15T12:00:00Z in milliseconds; the answers of
        // KeepAnswers follow it by 1.25 to 5 s.
        a.runStartedAtMs = 1765800000000;
        a.source = source;
        a.lesson = lesson;
        a.item = item;
        a.typed = typed;
        // Right needs both a match and an answer in time. K typed as K in 900 ms is right, K typed
        // as R in 300 ms is wrong, and M with nothing typed and -1 is wrong on both counts.
        a.correct = item == typed && responseMs >= 0;
        a.responseMs = responseMs;
        ASSERT_TRUE(store.RecordAnswer(a));
    }
    // Three answers to K (900, 300, 500 ms), one late answer to M, one call.
    void KeepAnswers()
    {
        // The times of K are recorded out of order (900, 300, 500), so the median comes out as 500
        // only if they are sorted first; their mean would be about 567. The 300 ms belong to a
        // wrong answer and count all the same.
        KeepAnswer(1765800001250, QStringLiteral("lesson"), 2, QStringLiteral("K"), QStringLiteral("K"), 900);
        KeepAnswer(1765800002000, QStringLiteral("lesson"), 2, QStringLiteral("M"), QString(), -1);
        KeepAnswer(1765800003007, QStringLiteral("lesson"), 2, QStringLiteral("K"), QStringLiteral("R"), 300);
        KeepAnswer(1765800004000, QStringLiteral("lesson"), 2, QStringLiteral("K"), QStringLiteral("K"), 500);
        KeepAnswer(1765800005000, QStringLiteral("calls"), 0, QStringLiteral("W1AW"), QStringLiteral("W1AW"), 1200);
    }
    // The export expected after KeepAnswers, row for row; change the two together. The third time
    // ends in 007 ms, so milliseconds written without leading zeros would show up as a difference.
    static constexpr const char *kAnswersCsv = "answered_at,source,lesson,item,typed,correct,response_ms\n"
                                               "2025-12-15T12:00:01.250Z,lesson,2,K,K,1,900\n"
                                               "2025-12-15T12:00:02.000Z,lesson,2,M,,0,\n"
                                               "2025-12-15T12:00:03.007Z,lesson,2,K,R,0,300\n"
                                               "2025-12-15T12:00:04.000Z,lesson,2,K,K,1,500\n"
                                               "2025-12-15T12:00:05.000Z,calls,,W1AW,W1AW,1,1200\n";

    QTemporaryDir dir;
};
}  // namespace

TEST_F(TelvaroCwProgressTest, ExportAnswersWritesOneRowPerAnswerBesideTheSessions)
{
    // ProgressSource::Lesson takes an index from 0, while the export shows the lesson number:
    // Lesson(1, 0) becomes "lesson,2,KOCH".
    Keep(1765800000, ProgressSource::Lesson(1, 0), QStringLiteral("KMR"), QStringLiteral("KMM"), 1, 67);
    KeepAnswers();

    const ToolRun toStdout = Run({QStringLiteral("--export-answers"), QStringLiteral("-")});
    EXPECT_EQ(toStdout.exitCode, 0) << toStdout.err.toStdString();
    EXPECT_EQ(toStdout.out, QByteArray(kAnswersCsv));

    // With --export-progress: the sessions to one file, the answers to another.
    const QString sessions = dir.filePath(QStringLiteral("sessions.csv"));
    const QString answers = dir.filePath(QStringLiteral("answers.csv"));
    const ToolRun both =
        Run({QStringLiteral("--export-progress"), sessions, QStringLiteral("--export-answers"), answers});
    EXPECT_EQ(both.exitCode, 0) << both.err.toStdString();
    QFile a(answers);
    ASSERT_TRUE(a.open(QIODevice::ReadOnly));
    EXPECT_EQ(a.readAll(), QByteArray(kAnswersCsv));
    QFile s(sessions);
    ASSERT_TRUE(s.open(QIODevice::ReadOnly));
    // Only the end is compared, as the header comes first. After the recorded 3,1,67 come two
    // empty fields, sent_wpm and decoded_chars, then the aligned figures: 2 of 3 characters right
    // is 66.7 %, written as 66 where the recorded value says 67.
    EXPECT_TRUE(s.readAll().endsWith("2025-12-15T12:00:00Z,lesson,2,KOCH,20,10,600,300,3,1,67,,,3,1,66\n"));

    // One of them to standard output, the other to a file.
    QFile::remove(answers);
    const ToolRun mixed =
        Run({QStringLiteral("--export-progress"), QStringLiteral("-"), QStringLiteral("--export-answers"), answers});
    EXPECT_EQ(mixed.exitCode, 0) << mixed.err.toStdString();
    EXPECT_TRUE(mixed.out.startsWith("started_at,")) << mixed.out.toStdString();
    EXPECT_TRUE(QFile::exists(answers));
}

TEST_F(TelvaroCwProgressTest, ExportAnswersRefusesBadUseAndUnwritablePlaces)
{
    KeepAnswers();
    // Two tables on one stream could not be told apart, so the tool must refuse with status 2
    // before it prints either of them.
    const ToolRun twice = Run({QStringLiteral("--export-progress"), QStringLiteral("-"),
                               QStringLiteral("--export-answers"), QStringLiteral("-")});
    EXPECT_EQ(twice.exitCode, 2);
    EXPECT_TRUE(twice.err.contains("standard output")) << twice.err.toStdString();
    EXPECT_TRUE(twice.out.isEmpty());

    // An export reads the history and does not practise, so a practice source beside it is a usage
    // error, and the message has to name the export option.
    const ToolRun withSource =
        Run({QStringLiteral("--export-answers"), QStringLiteral("-"), QStringLiteral("--lesson"), QStringLiteral("2")});
    EXPECT_EQ(withSource.exitCode, 2);
    EXPECT_TRUE(withSource.err.contains("--export-answers")) << withSource.err.toStdString();

    const ToolRun noName = Run({QStringLiteral("--export-answers=")});
    EXPECT_EQ(noName.exitCode, 2);

    // The parent folders do not exist. The tool must say so and fail, and must not create them to
    // make the export work.
    const QString nowhere = dir.filePath(QStringLiteral("no/such/folder/answers.csv"));
    const ToolRun missing = Run({QStringLiteral("--export-answers"), nowhere});
    EXPECT_NE(missing.exitCode, 0);
    EXPECT_FALSE(missing.err.isEmpty());
    EXPECT_FALSE(QFile::exists(nowhere));

    const ToolRun help = Run({QStringLiteral("--help")});
    EXPECT_TRUE(help.out.contains("--export-answers FILE"));
}

TEST_F(TelvaroCwProgressTest, ProgressPrintsEachCharactersMedianResponseTime)
{
    KeepAnswers();
    const ToolRun run = Run({QStringLiteral("--progress")});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QString out = QString::fromLocal8Bit(run.out);
    // No sessions: said, and the answers follow. K: 300 500 900 -> 500; M never in time.
    EXPECT_TRUE(out.startsWith(QStringLiteral("No compared sessions recorded yet.\n"))) << run.out.toStdString();
    // K has 2 right of 3 answers, 66.7 %. M has one answer, which came too late, so it has no
    // median ("-") and 0.0 % right, but still gets its row.
    EXPECT_TRUE(out.contains(QStringLiteral("Char  Median ms  Answers  Right %  Mastered\n"
                                            "K     500        3        66.7     no\n"
                                            "M     -          1        0.0      no\n")))
        << run.out.toStdString();
    // The answer to a whole call is in the same file but is no answer to a single character, so it
    // must stay out of this table.
    EXPECT_FALSE(out.contains(QStringLiteral("W1AW")));

    // No answers: no table of times.
    QFile::remove(StorePath());
    Keep(100, ProgressSource::Lesson(4, 0), QStringLiteral("KKKK"), QStringLiteral("KKKK"), 0, 100);
    const ToolRun plain = Run({QStringLiteral("--progress")});
    EXPECT_EQ(plain.exitCode, 0) << plain.err.toStdString();
    EXPECT_FALSE(plain.out.contains("Median ms")) << plain.out.toStdString();
}

TEST_F(TelvaroCwProgressTest, ExportWritesOneRowPerSessionInTimeOrder)
{
    // The later session is recorded first, so the expected order can come only from the start time
    // and not from the order of recording. It starts 100 s after the other, hence 12:01:40. Calls
    // have no lesson or character mode, so both fields are empty.
    Keep(1765800100, ProgressSource::Calls(), QStringLiteral("W1AW"), QStringLiteral("W1AW"), 0, 100);
    Keep(1765800000, ProgressSource::Lesson(1, 0), QStringLiteral("KMR"), QStringLiteral("KMM"), 1, 67);
    const QByteArray expected = "started_at,source,lesson,char_mode,speed_wpm,eff_wpm,tone_hz,seconds,sent_chars,"
                                "errors,accuracy_pct,sent_wpm,decoded_chars,aligned_chars,aligned_errors,aligned_pct\n"
                                "2025-12-15T12:00:00Z,lesson,2,KOCH,20,10,600,300,3,1,67,,,3,1,66\n"
                                "2025-12-15T12:01:40Z,calls,,,20,10,600,300,4,0,100,,,4,0,100\n";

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
    // H5H5 against HHHH has 2 of 4 characters right: 50.0 %, with 5 typed for H twice. Both
    // sessions use lesson index 4, so they share the one row "Lesson 5 (KOCH)".
    Keep(100, ProgressSource::Lesson(4, 0), QStringLiteral("HHHH"), QStringLiteral("H5H5"), 2, 50);
    Keep(200, ProgressSource::Lesson(4, 0), QStringLiteral("KKKK"), QStringLiteral("KKKK"), 0, 100);
    const ToolRun run = Run({QStringLiteral("--progress")});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QString out = QString::fromLocal8Bit(run.out);
    EXPECT_TRUE(out.contains(
        QStringLiteral("Lesson 5 (KOCH)                 2         100     100     100                100\n")))
        << run.out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("H     50.0        4       typed 5 (2 times)\n"))) << run.out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("K     100.0       4       -\n"))) << run.out.toStdString();
    // H (50 %) comes before K (100 %).
    EXPECT_LT(out.indexOf(QStringLiteral("\nH ")), out.indexOf(QStringLiteral("\nK ")));
}

TEST_F(TelvaroCwProgressTest, NoFileMeansNoHistoryAndNoFileIsMade)
{
    // A learner who has not practised yet is no error: the status is 0, and the export below still
    // writes its header.
    const ToolRun run = Run({QStringLiteral("--progress")});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, QByteArray("No compared sessions recorded yet.\n"));
    const ToolRun csv = Run({QStringLiteral("--export-progress"), QStringLiteral("-")});
    EXPECT_EQ(csv.out, QByteArray("started_at,source,lesson,char_mode,speed_wpm,eff_wpm,tone_hz,seconds,sent_chars,"
                                  "errors,accuracy_pct,sent_wpm,decoded_chars,aligned_chars,aligned_errors,"
                                  "aligned_pct\n"));
    // Opening a missing SQLite file for writing would create it, so this shows that neither
    // command did so.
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

namespace {
// Equal hashes before and after a run show that no byte of the file changed; its timestamps are
// not covered.
QByteArray FileHash(const QString &path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// Statements run on a file of the test's own making.
void Prepare(const QString &path, const QStringList &statements)
{
    // SQLite creates a missing database file but not the folders above it.
    QDir().mkpath(QFileInfo(path).absolutePath());
    {
        // The connection and the query live in this inner scope because removeDatabase below
        // expects that nothing uses the connection any more; Qt warns otherwise. A name of its own
        // keeps it apart from other connections in this process.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("prepare"));
        db.setDatabaseName(path);
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        for (const QString &sql : statements)
            ASSERT_TRUE(q.exec(sql)) << sql.toStdString();
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("prepare"));
}

// This layout has no columns for sent_wpm, decoded_chars or the aligned figures. The INSERT in
// ReadingCommandsChangeNothing names no columns, so its 13 values depend on the order here.
const QString kFirstVersionSession = QStringLiteral(
    "CREATE TABLE session (id INTEGER PRIMARY KEY, started_at INTEGER NOT NULL, source TEXT NOT NULL,"
    " lesson INTEGER, char_mode INTEGER, file_name TEXT, speed_wpm INTEGER NOT NULL, eff_wpm INTEGER NOT NULL,"
    " tone_hz INTEGER NOT NULL, seconds INTEGER NOT NULL, sent_chars INTEGER NOT NULL, errors INTEGER NOT NULL,"
    " accuracy_pct INTEGER NOT NULL)");
const QString kText = QStringLiteral(
    "CREATE TABLE session_text (session_id INTEGER PRIMARY KEY, sent_aligned TEXT NOT NULL, typed_aligned TEXT"
    " NOT NULL)");
const QString kTally = QStringLiteral(
    "CREATE TABLE char_tally (source_key TEXT NOT NULL, sent INTEGER NOT NULL, typed INTEGER NOT NULL, count"
    " INTEGER NOT NULL, PRIMARY KEY (source_key, sent, typed)) WITHOUT ROWID");
}  // namespace

// A file that is not a progress file fails both commands, names the file and
// what is wrong with it, and is left as it was.
TEST_F(TelvaroCwProgressTest, AFileOfTheWrongFormatFailsNamingTheFileAndItsFault)
{
    struct Case {
        const char *what;
        QStringList statements;
        const char *fault;
    };
    // In the second case the other two tables and the version number are present, so the short
    // session table is the one thing left to complain about. The fault texts must appear word for
    // word in the tool's message.
    const Case cases[] = {
        {"other tables", {QStringLiteral("CREATE TABLE notes (body TEXT)")}, "other tables (notes)"},
        {"a missing column",
         {QStringLiteral("CREATE TABLE session (id INTEGER PRIMARY KEY, started_at INTEGER, source TEXT)"), kText,
          kTally, QStringLiteral("PRAGMA user_version=1")},
         "no column 'accuracy_pct'"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The case before has left its file here, and its tables would mix with those of the next
        // case.
        QFile::remove(StorePath());
        Prepare(StorePath(), c.statements);
        const QByteArray before = FileHash(StorePath());
        for (const QStringList &args : {QStringList{QStringLiteral("--progress")},
                                        QStringList{QStringLiteral("--export-progress"), QStringLiteral("-")}}) {
            const ToolRun run = Run(args);
            EXPECT_NE(run.exitCode, 0) << args.join(' ').toStdString();
            EXPECT_TRUE(run.err.contains(StorePath().toLocal8Bit())) << run.err.toStdString();
            EXPECT_TRUE(run.err.contains(c.fault)) << run.err.toStdString();
            // Whatever reads the output through a pipe must not mistake a failed run for an empty
            // history, so not even a header may appear.
            EXPECT_TRUE(run.out.isEmpty()) << run.out.toStdString();
        }
        EXPECT_EQ(FileHash(StorePath()), before);
    }
}

// Reading is only reading: an older file is not migrated or switched to
// another journal, and a damaged one is not moved aside or replaced.
TEST_F(TelvaroCwProgressTest, ReadingCommandsChangeNothing)
{
    // A file of user_version 1 with one session. The lesson column already holds the number shown,
    // so 1 is exported as 1 and not as 2.
    Prepare(StorePath(), {kFirstVersionSession, kText, kTally,
                          QStringLiteral("INSERT INTO session VALUES (1, 1765800000, 'lesson', 1, 0, NULL, 20, 10,"
                                         " 600, 300, 3, 1, 67)"),
                          QStringLiteral("PRAGMA user_version=1")});
    const QByteArray before = FileHash(StorePath());
    const QDir folder = QFileInfo(StorePath()).dir();
    // Taken before the tool runs: a log, a journal or a copy put aside would appear as an extra
    // name in the later listing.
    const QStringList files = folder.entryList(QDir::Files);

    const ToolRun csv = Run({QStringLiteral("--export-progress"), QStringLiteral("-")});
    EXPECT_EQ(csv.exitCode, 0) << csv.err.toStdString();
    // The five empty fields at the end are the columns this older layout lacks; they are left
    // empty rather than filled with 0.
    EXPECT_TRUE(csv.out.endsWith("2025-12-15T12:00:00Z,lesson,1,KOCH,20,10,600,300,3,1,67,,,,,\n"))
        << csv.out.toStdString();
    const ToolRun tables = Run({QStringLiteral("--progress")});
    EXPECT_EQ(tables.exitCode, 0) << tables.err.toStdString();
    EXPECT_EQ(FileHash(StorePath()), before);
    EXPECT_EQ(folder.entryList(QDir::Files), files) << "no log, no side file, nothing set aside";

    // A damaged file: the commands fail, and the file stays where and as it is.
    QFile::remove(StorePath());
    {
        QFile f(StorePath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // 8192 bytes without the header that a SQLite file begins with, so it cannot be taken for
        // a database at all.
        f.write(QByteArray(8192, 'x'));
    }
    const QByteArray damaged = FileHash(StorePath());
    const ToolRun broken = Run({QStringLiteral("--export-progress"), QStringLiteral("-")});
    EXPECT_NE(broken.exitCode, 0);
    EXPECT_TRUE(broken.err.contains("damaged")) << broken.err.toStdString();
    EXPECT_TRUE(broken.out.isEmpty()) << "not even a header: " << broken.out.toStdString();
    EXPECT_EQ(FileHash(StorePath()), damaged);
    EXPECT_EQ(folder.entryList(QDir::Files), QStringList{QStringLiteral("progress.sqlite")});
}

// One damaged page in the middle of a long history: no partial export.
TEST_F(TelvaroCwProgressTest, ADamagedPageFailsTheExportInsteadOfExportingPartOfTheHistory)
{
    {
        // The store is closed at the end of this block, before the file is overwritten below.
        // Otherwise it could still write to the file or hold pages of it.
        SqliteProgressStore store(StorePath());
        ASSERT_EQ(store.Open(), IProgressStore::State::Ready);
        const QString text(40, QLatin1Char('K'));
        // 2000 sessions with 40 characters of text on both sides spread the history over many
        // pages, so the page hit below lies well away from the start of the file.
        for (int n = 0; n < 2000; ++n) {
            SessionRecord r;
            r.startedAtSec = 1765800000 + n;
            r.source = ProgressSource::Lesson(1, 0);
            r.speedWpm = 20;
            r.effWpm = 10;
            r.toneHz = 600;
            r.seconds = 300;
            r.sentChars = 40;
            r.accuracyPct = 100;
            r.sentAligned = text;
            r.typedAligned = text;
            ASSERT_TRUE(store.Record(r));
        }
    }
    {
        QFile f(StorePath());
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        // Overwrites one whole page of 4096 bytes in the middle: with 400 pages, the bytes from
        // 200 * 4096 = 819200 on. The first page, with the database header, stays intact, so the
        // fault is not as plain as in a file that is no database.
        const qint64 pages = f.size() / 4096;
        ASSERT_TRUE(f.seek((pages / 2) * 4096));
        f.write(QByteArray(4096, '\x5a'));
    }
    const QString out = dir.filePath(QStringLiteral("history.csv"));
    const ToolRun run = Run({QStringLiteral("--export-progress"), out});
    EXPECT_NE(run.exitCode, 0);
    EXPECT_TRUE(run.err.contains("damaged")) << run.err.toStdString();
    // Rows before the damaged page may well be readable, so a file left here could pass for the
    // complete history.
    EXPECT_FALSE(QFile::exists(out));
    const ToolRun tables = Run({QStringLiteral("--progress")});
    EXPECT_NE(tables.exitCode, 0);
}

// The history in a folder the learner may not write still shows. Run as an
// ordinary user, since the super-user may write anywhere.
TEST_F(TelvaroCwProgressTest, AReadOnlyFolderStillGivesTheHistory)
{
    // Without setpriv the child would run as the test's own user, so the test is skipped rather
    // than failed.
    if (QProcess::execute(QStringLiteral("setpriv"), {QStringLiteral("--version")}) != 0)
        GTEST_SKIP() << "setpriv is not installed: no other user to run as";
    for (int n = 0; n < 3; ++n)
        Keep(1765800000 + n, ProgressSource::Lesson(1, 0), QStringLiteral("KM"), QStringLiteral("KM"), 0, 100);
    // Read and enter for everyone, write for nobody. The execute bit is what lets another user
    // pass through a folder, and a QTemporaryDir is otherwise open to its owner alone.
    const auto readable = QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup |
                          QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::ExeOther;
    // Walks from the folder of the progress file up to and including the temporary directory, and
    // stops at the first path outside it.
    for (QString p = QFileInfo(StorePath()).absolutePath(); p.startsWith(dir.path()); p = QFileInfo(p).absolutePath())
        QFile::setPermissions(p, readable);
    // The loop has also taken the write right from the temporary directory itself; its owner gets
    // it back here, while the folders below stay read-only.
    QFile::setPermissions(dir.path(), readable | QFileDevice::WriteOwner);
    // The closing "--" ends setpriv's own options, so that what follows is taken as the command to
    // run and its arguments.
    const QStringList asNobody = {QStringLiteral("setpriv"), QStringLiteral("--reuid=65534"),
                                  QStringLiteral("--regid=65534"), QStringLiteral("--clear-groups"),
                                  QStringLiteral("--")};
    const ToolRun csv = Run({QStringLiteral("--export-progress"), QStringLiteral("-")}, asNobody);
    EXPECT_EQ(csv.exitCode, 0) << csv.err.toStdString();
    // The header and the three sessions make 4 lines.
    EXPECT_EQ(csv.out.count('\n'), 4) << csv.out.toStdString();
    const ToolRun tables = Run({QStringLiteral("--progress")}, asNobody);
    EXPECT_EQ(tables.exitCode, 0) << tables.err.toStdString();
    EXPECT_TRUE(tables.out.contains("Lesson 2 (KOCH)")) << tables.out.toStdString();
    // Gives the owner the write right back, without which QTemporaryDir could not delete the tree.
    // The checks above are EXPECT and do not leave the test, so this is reached even when they
    // fail.
    for (QString p = QFileInfo(StorePath()).absolutePath(); p.startsWith(dir.path()); p = QFileInfo(p).absolutePath())
        QFile::setPermissions(p, readable | QFileDevice::WriteOwner);
}

// A writer killed in the middle of a transaction left a hot rollback journal
// and its uncommitted rows in the file: the export is refused and names the
// journal (status 2, a bad data file), and no CSV is left, where reading the file as it lies would export
// 5000 sessions at 0 % that were never committed.
TEST_F(TelvaroCwProgressTest, AHotJournalFailsTheExportAndIsNamed)
{
    Keep(1765800000, ProgressSource::Lesson(1, 0), QStringLiteral("KMR"), QStringLiteral("KMR"), 0, 100);
    // The writer has to die for real with its transaction open; in this process, closing the
    // connection would roll the transaction back and remove the journal.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("writer"));
            db.setDatabaseName(StorePath());
            QSqlQuery q(db);
            // DELETE mode gives a rollback journal instead of a write-ahead log. A cache of 4
            // pages makes SQLite write changed pages to the database file before the commit, which
            // is what puts uncommitted rows there.
            if (!db.open() || !q.exec(QStringLiteral("PRAGMA journal_mode=DELETE")) ||
                !q.exec(QStringLiteral("PRAGMA cache_size=4")) || !q.exec(QStringLiteral("BEGIN")))
                _exit(2);
            for (int n = 0; n < 5000; ++n)
                if (!q.exec(QStringLiteral("INSERT INTO session (started_at, source, lesson, char_mode, speed_wpm,"
                                           " eff_wpm, tone_hz, seconds, sent_chars, errors, accuracy_pct)"
                                           " VALUES (%1, 'lesson', 2, 0, 20, 10, 600, 300, 100, 100, 0)")
                                .arg(1765900000 + n)))
                    _exit(3);
            // SIGKILL cannot be caught and runs no destructors, so nothing gets a chance to roll
            // back.
            raise(SIGKILL);  // cut off with the transaction open
        }
        _exit(4);
    }
    int status = 0;
    waitpid(child, &status, 0);
    // Any normal end means that the scene was not set up, and the exit code in the message says
    // which step failed.
    ASSERT_TRUE(WIFSIGNALED(status)) << "the writer ended with " << WEXITSTATUS(status);
    // A journal with content is what makes it hot; without one, the tool would have nothing to
    // refuse.
    ASSERT_GT(QFileInfo(StorePath() + QStringLiteral("-journal")).size(), 0);

    const QString out = dir.filePath(QStringLiteral("history.csv"));
    const ToolRun run = Run({QStringLiteral("--export-progress"), out});
    EXPECT_EQ(run.exitCode, 2) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains("progress.sqlite-journal")) << run.err.toStdString();
    EXPECT_FALSE(QFile::exists(out));
    EXPECT_EQ(Run({QStringLiteral("--progress")}).exitCode, 2);

    // Once the window's store has rolled it back, the committed session alone is there.
    {
        // Opening the store for writing lets SQLite play the journal back, which takes out the
        // 5000 rows. The export then has 2 lines, the header and the session from Keep.
        SqliteProgressStore store(StorePath());
        ASSERT_EQ(store.Open(), IProgressStore::State::Ready);
    }
    const ToolRun after = Run({QStringLiteral("--export-progress"), QStringLiteral("-")});
    EXPECT_EQ(after.exitCode, 0) << after.err.toStdString();
    EXPECT_EQ(after.out.count('\n'), 2) << after.out.toStdString();
}

// A lost write: one leaf page of session_by_time written back as it was ten
// sessions earlier. quick_check passes and the index misses ten sessions; the
// export is refused as damaged (never 20 of 30 rows), and once the window's
// store has rebuilt the index every session is exported.
TEST_F(TelvaroCwProgressTest, AnIndexPageFromBeforeFailsTheExportInsteadOfDroppingRows)
{
    for (int n = 0; n < 20; ++n)
        Keep(1765800000 + n, ProgressSource::Lesson(1, 0), QStringLiteral("KMR"), QStringLiteral("KMR"), 0, 100);
    qint64 pageSize = 0;
    qint64 root = 0;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("look"));
        db.setDatabaseName(StorePath());
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        // Page size and root page are asked of the file itself, so the offsets below hold whatever
        // layout the store has chosen.
        ASSERT_TRUE(q.exec(QStringLiteral("PRAGMA page_size")) && q.next());
        pageSize = q.value(0).toLongLong();
        ASSERT_TRUE(q.exec(QStringLiteral("SELECT rootpage FROM sqlite_master WHERE name = 'session_by_time'")) &&
                    q.next());
        root = q.value(0).toLongLong();
        q.finish();
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("look"));
    ASSERT_GT(pageSize, 0);
    ASSERT_GT(root, 0);
    QByteArray oldPage;
    {
        QFile f(StorePath());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        // SQLite numbers pages from 1, so page 7 of a file with 4096-byte pages starts at 6 * 4096
        // = 24576. With so few sessions the index fits into its root page, which is then also its
        // only leaf.
        ASSERT_TRUE(f.seek((root - 1) * pageSize));
        oldPage = f.read(pageSize);
    }
    for (int n = 20; n < 30; ++n)
        Keep(1765800000 + n, ProgressSource::Lesson(1, 0), QStringLiteral("KMR"), QStringLiteral("KMR"), 0, 100);
    // With a write-ahead log still present, newer copies of pages could lie there and hide the
    // page written below.
    ASSERT_FALSE(QFile::exists(StorePath() + QStringLiteral("-wal")));
    {
        QFile f(StorePath());
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.seek((root - 1) * pageSize));
        // Puts back the index page as it was after 20 sessions, while the table keeps its 30 rows.
        // The page is well formed in itself, so only a comparison of index and table can show the
        // loss.
        ASSERT_EQ(f.write(oldPage), pageSize);
    }

    const QString out = dir.filePath(QStringLiteral("history.csv"));
    const ToolRun run = Run({QStringLiteral("--export-progress"), out});
    EXPECT_EQ(run.exitCode, 2) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains("session_by_time")) << run.err.toStdString();
    EXPECT_FALSE(QFile::exists(out));

    {
        SqliteProgressStore store(StorePath());
        // Opening the store is enough to have the index rebuilt from the table, which never lost a
        // row; hence the 31 lines below, the header and 30 sessions.
        ASSERT_EQ(store.Open(), IProgressStore::State::Ready);
    }
    const ToolRun after = Run({QStringLiteral("--export-progress"), QStringLiteral("-")});
    EXPECT_EQ(after.exitCode, 0) << after.err.toStdString();
    EXPECT_EQ(after.out.count('\n'), 31) << "the header and every session";
}
