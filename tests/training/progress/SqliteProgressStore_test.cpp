/*
 * Exercises the SQLite store of practice results on real files in a temporary folder. A typical
 * test prepares a file through the store, through a raw connection or by writing bytes, then opens
 * a store on it and checks the state, the records read back and the bytes left on disk. Open comes
 * first, and its state tells what the store can do with the file. Several tests fork a second
 * process to get locks, races and killed writers; the children report through pipes and exit codes
 * and end without running destructors, since the fixture they copied still belongs to the parent.
 */
#include "training/progress/SqliteProgressStore.h"

#include "support/TestEnvironment.h"
#include "training/AlignedComparison.h"
#include "training/AnswerComparison.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QVariant>
#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <set>
#include <sys/wait.h>
#include <unistd.h>

namespace {
// One application object serves the whole test program, since Qt loads its SQL drivers through it;
// later calls find it by instance(). Test mode is entered on each call, before a store is made, so
// that default paths lead away from the user's own data.
void EnsureApplication()
{
    // QCoreApplication keeps a reference to argc and uses argv for as long as it lives, so these
    // must be static; locals would be gone when this function returns.
    static int argc = 1;
    static char name[] = "SqliteProgressStore_test";
    static char *argv[] = {name, nullptr};
    if (!QCoreApplication::instance())
        new QCoreApplication(argc, argv);
    testenv::EnterTestMode();
}

// Builds a receiving session. lesson counts from 1 and is turned into the index ProgressSource
// wants. sentChars is the length of the typed text with its spaces, while errors stays 0 and pct
// is taken as given, so these figures need not fit the texts. The tallies the tests count come
// from the two texts.
SessionRecord Lesson(int64_t at, int lesson, int mode, const QString &sent, const QString &typed, int pct)
{
    SessionRecord r;
    r.startedAtSec = at;
    r.source = ProgressSource::Lesson(lesson - 1, mode);
    r.speedWpm = 20;
    r.effWpm = 12;
    r.toneHz = 700;
    r.seconds = 300;
    r.sentChars = int(typed.size());
    r.errors = 0;
    r.accuracyPct = pct;
    r.sentAligned = sent;
    r.typedAligned = typed;
    return r;
}

// A plain connection of the test's own, to look at or prepare a file.
class RawFile {
public:
    // Qt keeps connections in a table by name. The number gives each object a name of its own, so
    // a RawFile can be open beside a store or another RawFile without taking over its connection.
    explicit RawFile(const QString &path) : _name(QStringLiteral("raw-%1").arg(++_count))
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), _name);
        db.setDatabaseName(path);
        db.open();
    }
    ~RawFile()
    {
        // The false asks for the handle without opening it again. It is a temporary that is gone
        // before removeDatabase runs; Qt warns if a handle is still held at that point. Closing
        // also gives up the locks, so tests end a block to release the file.
        QSqlDatabase::database(_name, false).close();
        QSqlDatabase::removeDatabase(_name);
    }
    // Gives the first column of the first row. A failed statement and an empty result both come
    // back as an invalid QVariant, which toInt and toLongLong turn into 0. The query is local, so
    // no open read statement remains to hold the file.
    QVariant Value(const QString &sql)
    {
        QSqlQuery q(QSqlDatabase::database(_name, false));
        if (!q.exec(sql) || !q.next())
            return {};
        return q.value(0);
    }
    bool Exec(const QString &sql)
    {
        QSqlQuery q(QSqlDatabase::database(_name, false));
        return q.exec(sql);
    }

private:
    static inline int _count = 0;
    QString _name;
};

// Hashes the main file alone. SQLite may keep changes in a -wal or -journal file beside it, so
// those need a check of their own, and the hash is taken after the writing connection is gone.
QByteArray FileHash(const QString &path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// Gives each test a new folder, removed afterwards, and a path in a subfolder that does not exist
// yet. A store opened for writing must make that subfolder itself; a test that prepares the file
// by other means has to call mkpath first.
class SqliteProgressStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        EnsureApplication();
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath(QStringLiteral("sub/progress.sqlite"));
    }
    QTemporaryDir dir;
    QString path;
};
}  // namespace

TEST_F(SqliteProgressStoreTest, DefaultPathIsInTheApplicationDataFolderOfTestMode)
{
    const QString p = SqliteProgressStore::DefaultPath();
    EXPECT_TRUE(p.endsWith(QStringLiteral("/progress.sqlite")));
    EXPECT_TRUE(p.contains(QStringLiteral("qttest"))) << p.toStdString();
}

TEST_F(SqliteProgressStoreTest, KeepsSessionsInTimeOrderAndCountsTheirPairs)
{
    {
        SqliteProgressStore store(path);
        ASSERT_EQ(store.Open(), IProgressStore::State::Ready);
        // The record with the later time is stored first, so the order checked below comes from
        // sorting by startedAtSec, not from the order of writing.
        SessionRecord later = Lesson(2000, 5, 1, QStringLiteral("KM RS"), QStringLiteral("KN RS"), 80);
        SessionRecord earlier = Lesson(1000, 5, 1, QStringLiteral("KMK"), QStringLiteral("KMM"), 67);
        SessionRecord words;
        words.startedAtSec = 1500;
        words.source = ProgressSource::File(ProgressSource::kWords, QStringLiteral("/x/Word Files/Common.txt"));
        words.speedWpm = 25;
        words.effWpm = 25;
        words.toneHz = 850;
        words.seconds = 42;
        words.sentChars = 3;
        words.errors = 1;
        words.accuracyPct = 67;
        words.sentAligned = QStringLiteral("KM");
        words.typedAligned = QStringLiteral("KMM");  // the last position is past the sent text
        ASSERT_TRUE(store.Record(later));
        ASSERT_TRUE(store.Record(earlier));
        ASSERT_TRUE(store.Record(words));
        // Record fills in the id, and ids follow the order of recording, not of time: words lies
        // between the other two in time but was stored last.
        EXPECT_GT(words.id, earlier.id);
    }
    // A new store on the same file sees everything.
    SqliteProgressStore store(path);
    ASSERT_EQ(store.Open(), IProgressStore::State::Ready);
    const QList<SessionRecord> sessions = store.Sessions();
    ASSERT_EQ(sessions.size(), 3);
    EXPECT_EQ(sessions[0].startedAtSec, 1000);
    EXPECT_EQ(sessions[1].startedAtSec, 1500);
    EXPECT_EQ(sessions[2].startedAtSec, 2000);
    EXPECT_EQ(sessions[0].source, ProgressSource::Lesson(4, 1));
    EXPECT_EQ(sessions[0].accuracyPct, 67);
    EXPECT_EQ(sessions[1].source.kind, QStringLiteral("words"));
    EXPECT_EQ(sessions[1].source.fileName, QStringLiteral("Common.txt"));
    EXPECT_EQ(sessions[1].seconds, 42);
    EXPECT_EQ(sessions[1].speedWpm, 25);
    EXPECT_EQ(sessions[2].effWpm, 12);
    EXPECT_EQ(sessions[2].toneHz, 700);

    // Lesson 5 MFJ: K/K twice, M/M once, M/N once, K/M once... counted by hand:
    // "KMK" vs "KMM": K/K, M/M, K/M.  "KM RS" vs "KN RS": K/K, M/N, R/R, S/S.
    const QList<CharTally> lesson = store.Tallies(ProgressSource::Lesson(4, 1).Key());
    std::set<std::tuple<char16_t, char16_t, int64_t>> got;
    for (const CharTally &t : lesson)
        got.insert({t.sent, t.typed, t.count});
    const std::set<std::tuple<char16_t, char16_t, int64_t>> expected = {
        {u'K', u'K', 2}, {u'M', u'M', 1}, {u'K', u'M', 1}, {u'M', u'N', 1}, {u'R', u'R', 1}, {u'S', u'S', 1}};
    EXPECT_EQ(got, expected);

    // All sources together add the word file's K/K, M/M and the surplus M.
    got.clear();
    for (const CharTally &t : store.Tallies())
        got.insert({t.sent, t.typed, t.count});
    // Without a key the sources are added up: K/K is 2 from the lesson and 1 from the words, M/M 1
    // and 1. The third typed M of KMM stands past the sent KM, so it is stored with sent 0.
    EXPECT_TRUE(got.count({u'K', u'K', 3}));
    EXPECT_TRUE(got.count({u'M', u'M', 2}));
    EXPECT_TRUE(got.count({char16_t(0), u'M', 1}));
}

TEST_F(SqliteProgressStoreTest, NewFileCarriesTheSchemaVersion)
{
    {
        SqliteProgressStore store(path);
        ASSERT_EQ(store.Open(), IProgressStore::State::Ready);
    }
    RawFile raw(path);
    EXPECT_EQ(raw.Value(QStringLiteral("PRAGMA user_version")).toInt(), SqliteProgressStore::kSchemaVersion);
    EXPECT_EQ(raw.Value(QStringLiteral("PRAGMA journal_mode")).toString(), QStringLiteral("wal"));
}

TEST_F(SqliteProgressStoreTest, FileOfANewerVersionIsLeftUntouchedAndNothingIsRecorded)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    {
        RawFile raw(path);
        ASSERT_TRUE(raw.Exec(QStringLiteral("CREATE TABLE future (x INTEGER)")));
        // The number must lie above kSchemaVersion; 7 works as long as the store's own version
        // stays below it. The table gives the file contents to preserve.
        ASSERT_TRUE(raw.Exec(QStringLiteral("PRAGMA user_version=7")));
    }
    const QByteArray before = FileHash(path);
    SqliteProgressStore store(path);
    EXPECT_EQ(store.Open(), IProgressStore::State::NewerSchema);
    EXPECT_FALSE(store.Problem().isEmpty());
    SessionRecord r = Lesson(1, 1, 0, QStringLiteral("KM"), QStringLiteral("KM"), 100);
    EXPECT_FALSE(store.Record(r));
    EXPECT_TRUE(store.Sessions().isEmpty());
    EXPECT_EQ(FileHash(path), before);
    // Switching the file to write-ahead logging would already change it, so the version must be
    // read before any such setup. A -wal file here would show that the order was broken.
    EXPECT_FALSE(QFile::exists(path + QStringLiteral("-wal")));
}

TEST_F(SqliteProgressStoreTest, DamagedFileIsSetAsideAndANewOneStarted)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    const QByteArray garbage(8192, 'x');
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(garbage);
    }
    SqliteProgressStore store(path);
    EXPECT_EQ(store.Open(), IProgressStore::State::Recreated);
    EXPECT_TRUE(store.Problem().contains(QStringLiteral("damaged")));
    // The old bytes stay under a new name that begins with the original one, and the path itself
    // is free for a new database. Recreated therefore still allows recording, unlike NewerSchema.
    const QString aside = store.SetAsidePath();
    ASSERT_FALSE(aside.isEmpty());
    EXPECT_TRUE(QFileInfo(aside).fileName().startsWith(QStringLiteral("progress.sqlite.damaged-")));
    QFile kept(aside);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), garbage);

    SessionRecord r = Lesson(1, 1, 0, QStringLiteral("KM"), QStringLiteral("KM"), 100);
    EXPECT_TRUE(store.Record(r));
    EXPECT_EQ(store.Sessions().size(), 1);
}

TEST_F(SqliteProgressStoreTest, FolderThatCannotBeMadeLeavesTheStoreUnavailable)
{
    // A plain file stands where the folder should be, so making the folder fails even for the
    // super-user, whom missing write permission would not stop.
    const QString blocker = dir.filePath(QStringLiteral("plainfile"));
    {
        QFile f(blocker);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    SqliteProgressStore store(blocker + QStringLiteral("/progress.sqlite"));
    EXPECT_EQ(store.Open(), IProgressStore::State::Unavailable);
    EXPECT_FALSE(store.Problem().isEmpty());
    SessionRecord r = Lesson(1, 1, 0, QStringLiteral("KM"), QStringLiteral("KM"), 100);
    EXPECT_FALSE(store.Record(r));
}

TEST_F(SqliteProgressStoreTest, FileLockedLongerThanTheBusyTimeoutFailsAndRecoversWhenReleased)
{
    SqliteProgressStore store(path, SqliteProgressStore::Access::ReadWrite, 50);
    ASSERT_EQ(store.Open(), IProgressStore::State::Ready);
    RawFile other(path);
    // A second connection in the same process is enough, since SQLite locks between connections
    // and not just between processes. The transaction blocks the store's write until the COMMIT
    // below.
    ASSERT_TRUE(other.Exec(QStringLiteral("BEGIN EXCLUSIVE")));

    SessionRecord r = Lesson(1, 1, 0, QStringLiteral("KM"), QStringLiteral("KM"), 100);
    EXPECT_FALSE(store.Record(r));
    EXPECT_TRUE(store.Problem().contains(QStringLiteral("another copy"))) << store.Problem().toStdString();

    ASSERT_TRUE(other.Exec(QStringLiteral("COMMIT")));
    // The same record and the same open store are used again. One session at the end shows that
    // the failed try left no row behind and that no reopening is needed.
    EXPECT_TRUE(store.Record(r));
    EXPECT_EQ(store.Sessions().size(), 1);
}

// Another program holds the file for a while: opening and recording wait for
// it within the busy timeout instead of giving up.
TEST_F(SqliteProgressStoreTest, ALockHeldForAWhileIsWaitedFor)
{
    {
        SqliteProgressStore first(path);
        ASSERT_EQ(first.Open(), IProgressStore::State::Ready);
    }
    struct Case {
        const char *what;
        bool openFirst;  // the lock comes after the store is open: it meets the Record
    };
    for (const Case &c : {Case{"open", false}, Case{"record", true}}) {
        SCOPED_TRACE(c.what);
        SqliteProgressStore store(path);
        if (c.openFirst) {
            ASSERT_EQ(store.Open(), IProgressStore::State::Ready);
        }
        // A second process holds an exclusive lock for 1.5 s.
        int ready[2];
        // The pipe tells the parent when the lock is really held. Without it the parent could
        // reach the store before the child had locked the file, and the test would pass without a
        // wait.
        ASSERT_EQ(pipe(ready), 0);
        const pid_t holder = fork();
        ASSERT_GE(holder, 0);
        if (holder == 0) {
            close(ready[0]);
            // The child opens its own connection after the fork, because SQLite connections must
            // not be carried across one. It leaves its copy of the parent's store alone.
            RawFile raw(path);
            const bool locked = raw.Exec(QStringLiteral("BEGIN EXCLUSIVE"));
            const char byte = locked ? 1 : 0;
            (void)!write(ready[1], &byte, 1);
            usleep(1500 * 1000);
            raw.Exec(QStringLiteral("COMMIT"));
            // _exit skips destructors. A normal return would destroy the child's copy of the
            // fixture, and its QTemporaryDir would delete the folder the parent is still using.
            _exit(0);
        }
        // With the parent's write end closed, read returns 0 if the child dies early; otherwise it
        // would wait for ever on a pipe the parent itself holds open.
        close(ready[1]);
        char byte = 0;
        ASSERT_EQ(read(ready[0], &byte, 1), 1);
        close(ready[0]);
        ASSERT_EQ(byte, 1) << "the holder could not lock the file";
        if (!c.openFirst) {
            EXPECT_EQ(store.Open(), IProgressStore::State::Ready) << store.Problem().toStdString();
        }
        SessionRecord r = Lesson(10, 1, 0, QStringLiteral("KM"), QStringLiteral("KM"), 100);
        EXPECT_TRUE(store.Record(r)) << store.Problem().toStdString();
        int status = 0;
        waitpid(holder, &status, 0);
    }
    SqliteProgressStore store(path);
    ASSERT_EQ(store.Open(), IProgressStore::State::Ready);
    EXPECT_EQ(store.Sessions().size(), 2);
}

// Two windows start at the same moment on a new file and each record ten
// results as fast as they can: all twenty are kept.
TEST_F(SqliteProgressStoreTest, TwoProcessesStartingTogetherKeepEveryResult)
{
    int go[2];
    // The pipe is a starting gate: both children block in read until the parent writes two bytes,
    // one for each. The store is made after the gate, so making the folder, the file and the
    // schema all fall into the race.
    ASSERT_EQ(pipe(go), 0);
    pid_t children[2];
    for (pid_t &child : children) {
        child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(go[1]);
            char byte = 0;
            if (read(go[0], &byte, 1) != 1)
                _exit(5);
            SqliteProgressStore store(path);
            store.Open();
            for (int n = 0; n < 10; ++n) {
                // Both children use the same times 100 to 109 and the same text, so the 20
                // sessions expected at the end also show that equal results are kept as separate
                // rows.
                SessionRecord r = Lesson(100 + n, 2, 0, QStringLiteral("KMR"), QStringLiteral("KMR"), 100);
                if (!store.Record(r))
                    _exit(3);
            }
            _exit(0);
        }
    }
    close(go[0]);
    const char start[2] = {1, 1};
    ASSERT_EQ(write(go[1], start, 2), 2);  // both at once
    close(go[1]);
    for (pid_t child : children) {
        int status = 0;
        waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a writer lost a result: " << status;
    }
    SqliteProgressStore store(path);
    ASSERT_EQ(store.Open(), IProgressStore::State::Ready);
    EXPECT_EQ(store.Sessions().size(), 20);
}

TEST_F(SqliteProgressStoreTest, ProcessKilledWhileWritingLosesNoCommittedResult)
{
    int ids[2];
    // The child sends an id after Record has returned, so an id that reaches the parent stands for
    // a committed session. The parent kills it after 40 of them, at whatever point of the next
    // write it then is.
    ASSERT_EQ(pipe(ids), 0);
    {
        SqliteProgressStore first(path);  // the file exists before the writer starts
        ASSERT_EQ(first.Open(), IProgressStore::State::Ready);
    }
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(ids[0]);
        SqliteProgressStore store(path);
        if (store.Open() != IProgressStore::State::Ready)
            _exit(2);
        const QString text = QString(600, QLatin1Char('K')) + QString(600, QLatin1Char('M'));
        for (int64_t n = 1;; ++n) {
            SessionRecord r = Lesson(n, 3, 0, text, text, 100);
            if (!store.Record(r))
                _exit(3);
            if (write(ids[1], &r.id, sizeof r.id) != sizeof r.id)
                _exit(4);
        }
    }
    close(ids[1]);
    std::set<int64_t> committed;
    int64_t id = 0;
    while (committed.size() < 40 && read(ids[0], &id, sizeof id) == sizeof id)
        committed.insert(id);
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    close(ids[0]);
    // Ending by signal shows the child was still writing when it was killed; an exit code of 2, 3
    // or 4 means that opening, recording or the pipe failed first.
    ASSERT_TRUE(WIFSIGNALED(status)) << "the writer ended on its own with " << WEXITSTATUS(status);
    ASSERT_EQ(committed.size(), 40u);

    SqliteProgressStore store(path);
    ASSERT_EQ(store.Open(), IProgressStore::State::Ready);
    // More sessions than the 40 may be found, since the child can commit some whose ids were not
    // read. The check therefore runs from the received ids to the stored ones, not the other way.
    std::set<int64_t> kept;
    for (const SessionRecord &s : store.Sessions())
        kept.insert(s.id);
    for (int64_t c : committed)
        EXPECT_TRUE(kept.count(c)) << "committed result " << c << " is missing";
    // Every kept session carries its whole tally: 1200 pairs each.
    int64_t pairs = 0;
    for (const CharTally &t : store.Tallies())
        pairs += t.count;
    // Session and tallies must be written in one transaction. If the kill could fall between them,
    // the last session would lack some or all of its pairs; with 43 kept sessions, for example,
    // the sum has to be 51600.
    EXPECT_EQ(pairs, int64_t(kept.size()) * 1200);
    RawFile raw(path);
    EXPECT_EQ(raw.Value(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
}

// --- sending practice --------------------------------------------------------------

namespace {
SessionRecord Sending(int64_t at, const ProgressSource &text, const QString &given, const QString &decoded,
                      double sentWpm)
{
    // FromSending gets the two texts and the speed and works out the score and the decoded count;
    // source, time and settings are filled in afterwards. The text's source is wrapped, so the
    // result is filed under a sending key and not under the lesson's.
    SessionRecord r = SessionRecord::FromSending(given, decoded, sentWpm);
    r.source = ProgressSource::Sending(text);
    r.startedAtSec = at;
    r.speedWpm = 15;
    r.effWpm = 15;
    r.toneHz = 650;
    r.seconds = 90;
    return r;
}
}  // namespace

TEST_F(SqliteProgressStoreTest, SendingSessionsAreKeptWithTheirSpeedAndCopyButOutOfTheReceivingCounts)
{
    SqliteProgressStore store(path);
    ASSERT_EQ(store.Open(), IProgressStore::State::Ready);
    SessionRecord lesson = Lesson(100, 3, 0, QStringLiteral("KM"), QStringLiteral("KM"), 100);
    ASSERT_TRUE(store.Record(lesson));
    // Keyed "KN" for the lesson's "KM": M/N must not count against receiving.
    SessionRecord keyed = Sending(200, ProgressSource::Lesson(2, 0), QStringLiteral("KM"), QStringLiteral("KN"), 14.25);
    ASSERT_TRUE(store.Record(keyed));
    // Free keying has no given text to compare with, so the session has a speed and a decoded
    // count but no score. Gaps are not counted as decoded: CQ CQ is 4.
    SessionRecord free = Sending(300, ProgressSource(), QString(), QStringLiteral("CQ CQ"), 18.5);
    ASSERT_TRUE(store.Record(free));

    const QList<SessionRecord> sessions = store.Sessions();
    ASSERT_EQ(sessions.size(), 3);
    EXPECT_EQ(sessions[1].source, ProgressSource::Sending(ProgressSource::Lesson(2, 0)));
    EXPECT_EQ(sessions[1].source.Label(), QStringLiteral("Sending: Lesson 3 (KOCH)"));
    EXPECT_DOUBLE_EQ(sessions[1].sentWpm, 14.25);
    EXPECT_EQ(sessions[1].decodedChars, 2);
    EXPECT_EQ(sessions[1].sentChars, 2);
    EXPECT_EQ(sessions[1].errors, 1);
    EXPECT_EQ(sessions[1].accuracyPct, 50);
    EXPECT_EQ(sessions[2].source, ProgressSource::Sending());
    EXPECT_FALSE(sessions[2].IsScored());
    EXPECT_EQ(sessions[2].decodedChars, 4);
    EXPECT_DOUBLE_EQ(sessions[0].sentWpm, 0.0) << "receiving sessions carry no sending figures";
    EXPECT_EQ(sessions[0].decodedChars, 0);

    std::set<std::tuple<char16_t, char16_t, int64_t>> all;
    for (const CharTally &t : store.Tallies())
        all.insert({t.sent, t.typed, t.count});
    // K/K would be 2 if the keyed session were added in. The summary without a key covers
    // receiving; the sending pairs, M/N among them, come out when their own key is asked for.
    EXPECT_EQ(all, (std::set<std::tuple<char16_t, char16_t, int64_t>>{{u'K', u'K', 1}, {u'M', u'M', 1}}));
    std::set<std::tuple<char16_t, char16_t, int64_t>> sent;
    for (const CharTally &t : store.Tallies(keyed.source.Key()))
        sent.insert({t.sent, t.typed, t.count});
    EXPECT_EQ(sent, (std::set<std::tuple<char16_t, char16_t, int64_t>>{{u'K', u'K', 1}, {u'M', u'N', 1}}));
}

TEST_F(SqliteProgressStoreTest, AFileOfTheFirstVersionIsUpdatedAndKeepsItsSessions)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    {
        RawFile raw(path);
        // The tables are spelled out so that they stay at version 1 when the store's own schema
        // moves on. Columns for the sending speed and the decoded count are missing, and the
        // Record below needs them, so Open must add them.
        ASSERT_TRUE(raw.Exec(QStringLiteral(
            "CREATE TABLE session (id INTEGER PRIMARY KEY, started_at INTEGER NOT NULL, source TEXT NOT NULL,"
            " lesson INTEGER, char_mode INTEGER, file_name TEXT, speed_wpm INTEGER NOT NULL,"
            " eff_wpm INTEGER NOT NULL, tone_hz INTEGER NOT NULL, seconds INTEGER NOT NULL,"
            " sent_chars INTEGER NOT NULL, errors INTEGER NOT NULL, accuracy_pct INTEGER NOT NULL)")));
        ASSERT_TRUE(raw.Exec(QStringLiteral("CREATE INDEX session_by_time ON session(started_at, id)")));
        ASSERT_TRUE(raw.Exec(QStringLiteral("CREATE TABLE session_text (session_id INTEGER PRIMARY KEY "
                                            "REFERENCES session(id), sent_aligned TEXT NOT NULL, typed_aligned "
                                            "TEXT NOT NULL)")));
        ASSERT_TRUE(raw.Exec(QStringLiteral("CREATE TABLE char_tally (source_key TEXT NOT NULL, sent INTEGER NOT "
                                            "NULL, typed INTEGER NOT NULL, count INTEGER NOT NULL, PRIMARY KEY "
                                            "(source_key, sent, typed)) WITHOUT ROWID")));
        // Lesson 4 in the table counts from 1 and is read back as index 3. The score fits too: 8
        // of 9 right is 89 percent. There is no session_text row, and the session must still be
        // listed.
        ASSERT_TRUE(raw.Exec(QStringLiteral("INSERT INTO session VALUES (1, 500, 'lesson', 4, 1, NULL, 20, 12, 700,"
                                            " 300, 9, 1, 89)")));
        ASSERT_TRUE(raw.Exec(QStringLiteral("PRAGMA user_version=1")));
    }
    SqliteProgressStore store(path);
    ASSERT_EQ(store.Open(), IProgressStore::State::Ready);
    SessionRecord keyed = Sending(600, ProgressSource(), QString(), QStringLiteral("TEST"), 22.0);
    ASSERT_TRUE(store.Record(keyed));
    const QList<SessionRecord> sessions = store.Sessions();
    ASSERT_EQ(sessions.size(), 2);
    EXPECT_EQ(sessions[0].source, ProgressSource::Lesson(3, 1));
    EXPECT_EQ(sessions[0].accuracyPct, 89);
    EXPECT_DOUBLE_EQ(sessions[1].sentWpm, 22.0);
    EXPECT_EQ(sessions[1].decodedChars, 4);
    RawFile raw(path);
    EXPECT_EQ(raw.Value(QStringLiteral("PRAGMA user_version")).toInt(), SqliteProgressStore::kSchemaVersion);
}

TEST_F(SqliteProgressStoreTest, AFileOfTheSecondVersionKeepsItsSessionsAsPositionalAndGainsAlignedScores)
{
    // A file as the previous version left it: one lesson session with its tally.
    QDir().mkpath(QFileInfo(path).absolutePath());
    {
        RawFile raw(path);
        // Version 2 is version 1 plus the two added columns. In the stored texts P and the three
        // spaces are right, so 4 of 15 gives 27 percent and 11 errors. The tally row uses
        // character codes: 82 and 83 are R and S.
        for (const char *sql :
             {"CREATE TABLE session (id INTEGER PRIMARY KEY, started_at INTEGER NOT NULL, source TEXT NOT NULL,"
              " lesson INTEGER, char_mode INTEGER, file_name TEXT, speed_wpm INTEGER NOT NULL,"
              " eff_wpm INTEGER NOT NULL, tone_hz INTEGER NOT NULL, seconds INTEGER NOT NULL,"
              " sent_chars INTEGER NOT NULL, errors INTEGER NOT NULL, accuracy_pct INTEGER NOT NULL)",
              "CREATE INDEX session_by_time ON session(started_at, id)",
              "CREATE TABLE session_text (session_id INTEGER PRIMARY KEY REFERENCES session(id),"
              " sent_aligned TEXT NOT NULL, typed_aligned TEXT NOT NULL)",
              "CREATE TABLE char_tally (source_key TEXT NOT NULL, sent INTEGER NOT NULL, typed INTEGER NOT NULL,"
              " count INTEGER NOT NULL, PRIMARY KEY (source_key, sent, typed)) WITHOUT ROWID",
              "ALTER TABLE session ADD COLUMN sent_wpm REAL", "ALTER TABLE session ADD COLUMN decoded_chars INTEGER",
              "INSERT INTO session VALUES (1, 500, 'lesson', 2, 0, NULL, 20, 12, 700, 300, 15, 11, 27, NULL, NULL)",
              "INSERT INTO session_text VALUES (1, 'PARIS CQ TEST D', 'PRISC QT ESTD E')",
              "INSERT INTO char_tally VALUES ('lesson/2/0', 82, 83, 4)", "PRAGMA user_version=2"})
            ASSERT_TRUE(raw.Exec(QString::fromLatin1(sql))) << sql;
    }
    SqliteProgressStore store(path);
    ASSERT_EQ(store.Open(), IProgressStore::State::Ready);

    // A new comparison of the same copy: the dropped A is one miss.
    const QString sent = QStringLiteral("PARIS CQ TEST DE");
    const QString typed = QStringLiteral("PRIS CQ TEST DE");
    SessionRecord fresh =
        SessionRecord::FromComparison(AnswerComparison::Compare(sent, typed), AlignedComparison::Compare(sent, typed));
    fresh.startedAtSec = 600;
    fresh.source = ProgressSource::Lesson(1, 0);
    fresh.seconds = 200;
    ASSERT_TRUE(store.Record(fresh));

    const QList<SessionRecord> sessions = store.Sessions();
    ASSERT_EQ(sessions.size(), 2);
    EXPECT_FALSE(sessions[0].aligned) << "kept from before: scored positionally only";
    EXPECT_EQ(sessions[0].accuracyPct, 27);
    EXPECT_EQ(sessions[0].alignedChars, 0);
    EXPECT_TRUE(sessions[1].aligned);
    EXPECT_EQ(sessions[1].accuracyPct, 27) << "the positional score stays beside the aligned one";
    EXPECT_EQ(sessions[1].errors, 11);
    // Sixteen is the whole sent text with its three spaces. Twelve letters and the spaces are
    // right and one A is missed: 15 of 16 is 93.75, cut down to 93. The positional 27 was rounded
    // up from 26.7, so the two percentages are not formed alike.
    EXPECT_EQ(sessions[1].alignedChars, 16);
    EXPECT_EQ(sessions[1].alignedErrors, 1);
    EXPECT_EQ(sessions[1].alignedPct, 93);
    EXPECT_EQ(sessions[1].alignedRight, 12);
    EXPECT_EQ(sessions[1].alignedWrong, 0);
    EXPECT_EQ(sessions[1].alignedMissed, 1);
    EXPECT_EQ(sessions[1].alignedExtra, 0);

    // The aligned tally holds the new session only: no "sent R, typed S".
    std::set<std::tuple<char16_t, char16_t, int64_t>> aligned;
    for (const CharTally &t : store.AlignedTallies(ProgressSource::Lesson(1, 0).Key()))
        aligned.insert({t.sent, t.typed, t.count});
    EXPECT_EQ(aligned, (std::set<std::tuple<char16_t, char16_t, int64_t>>{{u'A', 0, 1},
                                                                          {u'C', u'C', 1},
                                                                          {u'D', u'D', 1},
                                                                          {u'E', u'E', 2},
                                                                          {u'I', u'I', 1},
                                                                          {u'P', u'P', 1},
                                                                          {u'Q', u'Q', 1},
                                                                          {u'R', u'R', 1},
                                                                          {u'S', u'S', 2},
                                                                          {u'T', u'T', 2}}));
    EXPECT_EQ(store.AlignedTallies(), store.AlignedTallies(ProgressSource::Lesson(1, 0).Key()));
    // The positional tally goes on as before, the old count included.
    bool oldCount = false;
    // New positional pairs are added to the migrated table. In the fresh copy the sent R meets a
    // typed I, not an S, so the 4 of the old row has to survive the upgrade by itself.
    for (const CharTally &t : store.Tallies(ProgressSource::Lesson(1, 0).Key()))
        oldCount = oldCount || (t.sent == u'R' && t.typed == u'S' && t.count >= 4);
    EXPECT_TRUE(oldCount);

    // The migrated file keeps answers and pileup runs too, each in its own
    // table, a missing answer time as no time; they survive reopening.
    AnswerRecord late{0, 700'001, 700'000, QStringLiteral("lesson"), 2, QStringLiteral("K"), QString(), false, -1};
    AnswerRecord right{0,    700'500, 700'000, QStringLiteral("lesson"), 2, QStringLiteral("M"), QStringLiteral("M"),
                       true, 412};
    PileupRunRecord run{0, 800, 600, QStringLiteral("RST and serial number"), 3, 25, 12, 10, 1, 1};
    ASSERT_TRUE(store.RecordAnswer(late)) << "nothing typed is kept as empty";
    ASSERT_TRUE(store.RecordAnswer(right));
    ASSERT_TRUE(store.RecordPileupRun(run));
    EXPECT_NE(late.id, right.id);
    {
        SqliteProgressStore reopened(path);
        ASSERT_EQ(reopened.Open(), IProgressStore::State::Ready);
        EXPECT_EQ(reopened.Answers(), (QList<AnswerRecord>{late, right}));
        // The argument is an earliest answer time in milliseconds: 700'002 leaves out the answer
        // at 700'001 and keeps the one at 700'500.
        EXPECT_EQ(reopened.Answers(700'002), QList<AnswerRecord>{right});
        EXPECT_EQ(reopened.PileupRuns(), QList<PileupRunRecord>{run});
        EXPECT_EQ(reopened.Sessions().size(), 2) << "the sessions stay where they were";
    }

    RawFile raw(path);
    EXPECT_EQ(raw.Value(QStringLiteral("PRAGMA user_version")).toInt(), SqliteProgressStore::kSchemaVersion);
    // A missing time is NULL in the table, not -1, so that SQL aggregates skip it instead of
    // taking it for a very fast answer.
    EXPECT_TRUE(raw.Value(QStringLiteral("SELECT response_ms FROM answer WHERE item = 'K'")).isNull());
}

// --- files that are not what they should be ------------------------------------------

namespace {
// A file of the first version, with one session, made by hand.
void MakeFirstVersion(const QString &path)
{
    // This file has no session_by_time index and no session_text row. It is used for reading only,
    // where nothing may be upgraded, so the store has to cope with an old schema as it stands.
    QDir().mkpath(QFileInfo(path).absolutePath());
    RawFile raw(path);
    raw.Exec(QStringLiteral(
        "CREATE TABLE session (id INTEGER PRIMARY KEY, started_at INTEGER NOT NULL, source TEXT NOT NULL,"
        " lesson INTEGER, char_mode INTEGER, file_name TEXT, speed_wpm INTEGER NOT NULL,"
        " eff_wpm INTEGER NOT NULL, tone_hz INTEGER NOT NULL, seconds INTEGER NOT NULL,"
        " sent_chars INTEGER NOT NULL, errors INTEGER NOT NULL, accuracy_pct INTEGER NOT NULL)"));
    raw.Exec(QStringLiteral("CREATE TABLE session_text (session_id INTEGER PRIMARY KEY, sent_aligned TEXT NOT NULL,"
                            " typed_aligned TEXT NOT NULL)"));
    raw.Exec(QStringLiteral("CREATE TABLE char_tally (source_key TEXT NOT NULL, sent INTEGER NOT NULL, typed INTEGER"
                            " NOT NULL, count INTEGER NOT NULL, PRIMARY KEY (source_key, sent, typed)) WITHOUT ROWID"));
    raw.Exec(QStringLiteral("INSERT INTO session VALUES (1, 500, 'lesson', 4, 1, NULL, 20, 12, 700, 300, 9, 1, 89)"));
    raw.Exec(QStringLiteral("INSERT INTO char_tally VALUES ('lesson/4/1', 75, 75, 3)"));
    raw.Exec(QStringLiteral("PRAGMA user_version=1"));
}

// Sessions enough for many pages, then one page in the middle overwritten.
void MakeDamagedInTheMiddle(const QString &path, int sessions)
{
    {
        // The store is closed before the file is overwritten, so that its log has gone into the
        // main file and the page hit below is the current one.
        SqliteProgressStore store(path);
        ASSERT_EQ(store.Open(), IProgressStore::State::Ready);
        const QString text = QString(40, QLatin1Char('K'));
        for (int n = 0; n < sessions; ++n) {
            SessionRecord r = Lesson(1000 + n, 2, 0, text, text, 100);
            ASSERT_TRUE(store.Record(r));
        }
    }
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    // The arithmetic assumes pages of 4096 bytes, and integer division lands on a page start: with
    // 100 pages the write begins at byte 204800 and covers one whole page. More than 20 pages keep
    // the hit away from the first page, which holds the header.
    const qint64 pages = f.size() / 4096;
    ASSERT_GT(pages, 20);
    ASSERT_TRUE(f.seek((pages / 2) * 4096));
    f.write(QByteArray(4096, '\x5a'));
}
}  // namespace

TEST_F(SqliteProgressStoreTest, AFileOfTheWrongFormatIsLeftUntouchedAndSaysWhatIsWrong)
{
    struct Case {
        const char *what;
        QStringList statements;
        const char *fault;
    };
    // clang-format off
    const Case cases[] = {
        {"another program's tables", {QStringLiteral("CREATE TABLE contacts (name TEXT, phone TEXT)")},
         "other tables (contacts)"},
        {"a missing column",
         {QStringLiteral("CREATE TABLE session (id INTEGER PRIMARY KEY, started_at INTEGER, source TEXT, lesson"
                         " INTEGER, char_mode INTEGER, file_name TEXT, speed_wpm INTEGER, eff_wpm INTEGER, tone_hz"
                         " INTEGER, seconds INTEGER, sent_chars INTEGER, errors INTEGER)"),
          QStringLiteral("CREATE TABLE session_text (session_id INTEGER PRIMARY KEY, sent_aligned TEXT,"
                         " typed_aligned TEXT)"),
          QStringLiteral("CREATE TABLE char_tally (source_key TEXT, sent INTEGER, typed INTEGER, count INTEGER)"),
          QStringLiteral("INSERT INTO session (started_at, source) VALUES (1, 'lesson')"),
          QStringLiteral("PRAGMA user_version=1")},
         "no column 'accuracy_pct'"},
        {"a missing table", {QStringLiteral("CREATE TABLE session (id INTEGER)"), QStringLiteral("PRAGMA user_version=2")},
         "no table 'char_tally'"},
        {"a version below zero", {QStringLiteral("CREATE TABLE contacts (name TEXT)"), QStringLiteral("PRAGMA user_version=-1")},
         "its version (-1) is none"},
        {"a version below zero and no table", {QStringLiteral("PRAGMA user_version=-3")}, "its version (-3) is none"},
    };
    // clang-format on
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(path);
        QDir().mkpath(QFileInfo(path).absolutePath());
        {
            RawFile raw(path);
            for (const QString &sql : c.statements)
                ASSERT_TRUE(raw.Exec(sql)) << sql.toStdString();
        }
        const QByteArray before = FileHash(path);
        // Neither mode may treat a strange or incomplete layout as damage: the file is a readable
        // database, possibly another program's, so it is not renamed, upgraded or added to. The
        // hash after both modes shows that nothing was written.
        for (const auto access : {SqliteProgressStore::Access::ReadWrite, SqliteProgressStore::Access::ReadOnly}) {
            SqliteProgressStore store(path, access);
            EXPECT_EQ(store.Open(), IProgressStore::State::WrongFormat);
            EXPECT_TRUE(store.FileFault().contains(QLatin1String(c.fault))) << store.FileFault().toStdString();
            EXPECT_FALSE(store.Problem().isEmpty());
            SessionRecord r = Lesson(1, 1, 0, QStringLiteral("KM"), QStringLiteral("KM"), 100);
            EXPECT_FALSE(store.Record(r));
            EXPECT_TRUE(store.Sessions().isEmpty());
        }
        EXPECT_EQ(FileHash(path), before);
        EXPECT_FALSE(QFile::exists(path + QStringLiteral("-wal")));
        EXPECT_TRUE(
            QDir(QFileInfo(path).absolutePath()).entryList({QStringLiteral("*.damaged-*")}, QDir::Files).isEmpty());
    }
}

TEST_F(SqliteProgressStoreTest, ADamagedPageInTheMiddleIsFoundAtOpen)
{
    // The header and the first page are whole, so reading the version alone would succeed. Open
    // has to check the contents too, or the damage would come up in the middle of a later read.
    MakeDamagedInTheMiddle(path, 2000);
    const QByteArray before = FileHash(path);
    {
        // Reading only: the file stays as it is and nothing is read from it.
        SqliteProgressStore reader(path, SqliteProgressStore::Access::ReadOnly);
        EXPECT_FALSE(IProgressStore::CanRead(reader.Open()));
        EXPECT_TRUE(reader.FileFault().contains(QStringLiteral("damaged"))) << reader.FileFault().toStdString();
        EXPECT_TRUE(reader.Sessions().isEmpty());
        EXPECT_EQ(FileHash(path), before);
    }
    // The window's store keeps the damaged file aside and starts anew.
    SqliteProgressStore store(path);
    EXPECT_EQ(store.Open(), IProgressStore::State::Recreated);
    ASSERT_FALSE(store.SetAsidePath().isEmpty());
    EXPECT_EQ(FileHash(store.SetAsidePath()), before);
    EXPECT_TRUE(store.Sessions().isEmpty());
    SessionRecord r = Lesson(1, 1, 0, QStringLiteral("KM"), QStringLiteral("KM"), 100);
    EXPECT_TRUE(store.Record(r));
}

TEST_F(SqliteProgressStoreTest, ReadingOnlyChangesNothing)
{
    struct Case {
        const char *what;
        std::function<void(const QString &)> make;
        int sessions;  // -1: cannot be read
    };
    const QString text = QStringLiteral("KMR");
    // One session, the file then kept with a rollback journal instead of a log.
    const auto oneSessionInRollbackMode = [&](const QString &p) {
        {
            SqliteProgressStore store(p);
            ASSERT_EQ(store.Open(), IProgressStore::State::Ready);
            SessionRecord r = Lesson(7, 1, 0, text, text, 100);
            ASSERT_TRUE(store.Record(r));
        }
        RawFile raw(p);
        // Leaving write-ahead logging rewrites the mode in the file, so later writers use a
        // -journal file. It needs the store above closed, since this change wants the file to
        // itself.
        raw.Exec(QStringLiteral("PRAGMA journal_mode=DELETE"));
    };
    // clang-format off
    const Case cases[] = {
        {"first version", MakeFirstVersion, 1},
        {"current version, rollback journal", oneSessionInRollbackMode, 1},
        {"current version, an empty journal beside it (not hot)",
         [&](const QString &p) {
             // SQLite takes a journal of length zero as no journal at all. The reader must do the
             // same and show the session, not refuse the file because a -journal name exists.
             oneSessionInRollbackMode(p);
             QFile journal(p + QStringLiteral("-journal"));
             ASSERT_TRUE(journal.open(QIODevice::WriteOnly));
         },
         1},
        {"current version, write-ahead log",
         [&](const QString &p) {
             SqliteProgressStore store(p);
             ASSERT_EQ(store.Open(), IProgressStore::State::Ready);
             for (int n = 0; n < 3; ++n) {
                 SessionRecord r = Lesson(7 + n, 1, 0, text, text, 100);
                 ASSERT_TRUE(store.Record(r));
             }
         },
         3},
        {"garbage",
         [](const QString &p) {
             QDir().mkpath(QFileInfo(p).absolutePath());
             QFile f(p);
             f.open(QIODevice::WriteOnly);
             f.write(QByteArray(8192, 'x'));
         },
         -1},
        {"no tables yet",
         [](const QString &p) {
             QDir().mkpath(QFileInfo(p).absolutePath());
             QFile f(p);
             f.open(QIODevice::WriteOnly);
         },
         0},
    };
    // clang-format on
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QDir(QFileInfo(path).absolutePath()).removeRecursively();
        c.make(path);
        const QStringList filesBefore = QDir(QFileInfo(path).absolutePath()).entryList(QDir::Files);
        const QByteArray before = FileHash(path);
        {
            SqliteProgressStore reader(path, SqliteProgressStore::Access::ReadOnly);
            const IProgressStore::State state = reader.Open();
            if (c.sessions < 0) {
                EXPECT_FALSE(IProgressStore::CanRead(state));
                EXPECT_FALSE(reader.FileFault().isEmpty());
            } else {
                EXPECT_EQ(state, IProgressStore::State::ReadOnly) << reader.Problem().toStdString();
                EXPECT_EQ(reader.Sessions().size(), c.sessions);
                // A short list could also come from a read that broke off. LastReadWhole tells the
                // two apart and is asked after each read, as it speaks of the last one.
                EXPECT_TRUE(reader.LastReadWhole());
                reader.Tallies();
                EXPECT_TRUE(reader.LastReadWhole());
            }
        }
        EXPECT_EQ(FileHash(path), before);
        // Opening a write-ahead-log database in the usual way makes -wal and -shm files. Comparing
        // the listing catches any that were left behind, which the hash of the main file would
        // not.
        EXPECT_EQ(QDir(QFileInfo(path).absolutePath()).entryList(QDir::Files), filesBefore);
    }
    // A missing file stays missing.
    QDir(QFileInfo(path).absolutePath()).removeRecursively();
    // A history that does not exist yet is an empty one, not a fault, and a reader makes neither
    // the file nor its folder.
    SqliteProgressStore reader(path, SqliteProgressStore::Access::ReadOnly);
    EXPECT_EQ(reader.Open(), IProgressStore::State::ReadOnly);
    EXPECT_TRUE(reader.Sessions().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(path).absolutePath()));
}

// A disk that is full when the file is first made (a small file system of
// its own, mounted for the test) leaves a file without tables; once there is
// space, the same store records again and a new start makes the schema.
TEST_F(SqliteProgressStoreTest, AFullDiskAtStartIsOvercomeWhenSpaceReturns)
{
    const QString mountPoint = dir.filePath(QStringLiteral("small"));
    QDir().mkpath(mountPoint);
    QProcess mount;
    mount.start(QStringLiteral("mount"), {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                                          QStringLiteral("size=256k"), QStringLiteral("tmpfs"), mountPoint});
    if (!mount.waitForFinished(10000) || mount.exitCode() != 0)
        GTEST_SKIP() << "a small file system cannot be mounted here (needs root): "
                     << mount.readAllStandardError().toStdString();
    // Declared before the stores, so it runs after they are destroyed; an open database would keep
    // the mount busy and umount would fail. It also runs when an ASSERT leaves the test early.
    const auto unmount = qScopeGuard([&] { QProcess::execute(QStringLiteral("umount"), {mountPoint}); });
    // Fill it up.
    const QString filler = mountPoint + QStringLiteral("/filler");
    {
        QFile f(filler);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        const QByteArray block(4096, '\0');
        // QFile buffers, so a write alone may seem to succeed; flush hands the block to the file
        // system, and the loop ends when that has no room left.
        while (f.write(block) == block.size() && f.flush()) {
        }
    }
    const QString file = mountPoint + QStringLiteral("/progress.sqlite");
    SqliteProgressStore running(file);
    EXPECT_FALSE(IProgressStore::CanRecord(running.Open()));
    SessionRecord first = Lesson(1, 1, 0, QStringLiteral("KM"), QStringLiteral("KM"), 100);
    EXPECT_FALSE(running.Record(first));

    ASSERT_TRUE(QFile::remove(filler));
    // The same store object is used without another Open, so Record itself has to make up for the
    // setup that the full disk prevented.
    EXPECT_TRUE(running.Record(first)) << running.Problem().toStdString();
    EXPECT_EQ(running.Sessions().size(), 1);

    // A file left without tables by a full disk is made anew at the next start.
    const QString other = mountPoint + QStringLiteral("/empty.sqlite");
    {
        QFile f(other);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    SqliteProgressStore next(other);
    // A file of length zero holds no database yet, so it counts neither as damaged nor as of the
    // wrong format and gets its schema now.
    EXPECT_EQ(next.Open(), IProgressStore::State::Ready) << next.Problem().toStdString();
    SessionRecord second = Lesson(2, 1, 0, QStringLiteral("KM"), QStringLiteral("KM"), 100);
    EXPECT_TRUE(next.Record(second));
}

// A folder the learner cannot write (run as an ordinary user: the super-user
// writes anywhere): the history is read, nothing is recorded, and it says so.
TEST_F(SqliteProgressStoreTest, AReadOnlyFolderStillShowsTheHistory)
{
    {
        SqliteProgressStore store(path);
        ASSERT_EQ(store.Open(), IProgressStore::State::Ready);
        for (int n = 0; n < 5; ++n) {
            SessionRecord r = Lesson(10 + n, 1, 0, QStringLiteral("KM"), QStringLiteral("KM"), 100);
            ASSERT_TRUE(store.Record(r));
        }
    }
    const QString folder = QFileInfo(path).absolutePath();
    // Readable by all, writable by none but root.
    for (const QString &p : {dir.path(), folder})
        QFile::setPermissions(p, QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::ReadOther |
                                     QFileDevice::ExeOther | QFileDevice::ReadGroup | QFileDevice::ExeGroup |
                                     QFileDevice::WriteOwner);
    // The loop first opens both folders to other users, since QTemporaryDir makes its own private
    // to the owner; this call then takes the owner's write right from the inner folder alone.
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::ReadOther |
                                      QFileDevice::ExeOther | QFileDevice::ReadGroup | QFileDevice::ExeGroup);
    // QTemporaryDir has to delete the contents of this folder at the end, which needs it writable
    // again, so the right is given back on every way out of the test.
    const auto restore = qScopeGuard([&] {
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    });
    const QByteArray before = FileHash(path);
    int results[2];
    ASSERT_EQ(pipe(results), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(results[0]);
        // The group must go first: once setuid has given up root, setgid is no longer allowed. A
        // child that is not root keeps its id. Exit code 9 means root could not be dropped.
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0))
            _exit(9);
        SqliteProgressStore store(path);
        // The four fields are the state, the sessions read, whether Record succeeded and whether
        // the message says read-only. They go to the parent through the pipe, because EXPECT
        // failures inside the child would be lost.
        int answer[4] = {int(store.Open()), 0, 0, 0};
        answer[1] = int(store.Sessions().size());
        SessionRecord r = Lesson(99, 1, 0, QStringLiteral("KM"), QStringLiteral("KM"), 100);
        answer[2] = store.Record(r) ? 1 : 0;
        answer[3] = store.Problem().contains(QStringLiteral("read-only")) ? 1 : 0;
        (void)!write(results[1], answer, sizeof answer);
        _exit(0);
    }
    close(results[1]);
    int answer[4] = {-1, -1, -1, -1};
    const ssize_t got = read(results[0], answer, sizeof answer);
    close(results[0]);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_EQ(got, ssize_t(sizeof answer)) << "the child as an ordinary user failed: " << status;
    EXPECT_EQ(answer[0], int(IProgressStore::State::ReadOnly));
    EXPECT_EQ(answer[1], 5);
    EXPECT_EQ(answer[2], 0);
    EXPECT_EQ(answer[3], 1);
    EXPECT_EQ(FileHash(path), before);
}

// The database's digest of the answers is the one worked out from the answers
// themselves: medians, the recent answers of each character, one point per run.
TEST_F(SqliteProgressStoreTest, TheAnswersDigestAgreesWithTheOneWorkedOutFromEveryAnswer)
{
    SqliteProgressStore store(path);
    ASSERT_EQ(store.Open(), IProgressStore::State::Ready);
    // K comes up three times in seven, so it gets 30 of the 70 answers and the others 10 each. CQ
    // is more than one character and must not appear among the characters.
    const QStringList items = {QStringLiteral("K"), QStringLiteral("M"),      QStringLiteral("CQ"), QStringLiteral("K"),
                               QStringLiteral(","), QStringLiteral("\u00c4"), QStringLiteral("K")};
    for (int i = 0; i < 70; ++i) {
        AnswerRecord a;
        a.answeredAtMs = 1765800000000 + int64_t(i / 2) * 1000;  // pairs share a time: the id orders them
        a.runStartedAtMs = 1765800000000 + int64_t(i / 25) * 60000;
        a.source = QStringLiteral("lesson");
        a.lesson = 3;
        a.item = items[i % items.size()];
        a.correct = i % 5 != 0;
        a.typed = a.correct ? a.item : QStringLiteral("E");
        // An answer whose index divides by nine has no time, marked by -1. The rest are spread
        // between 200 and 1099: i = 10 gives 1370 % 900 = 470, so 670 ms.
        a.responseMs = i % 9 == 0 ? -1 : 200 + (i * 137) % 900;
        ASSERT_TRUE(store.RecordAnswer(a));
    }
    // A window of 1 takes just the latest answer of a character, where the id has to settle equal
    // times. With 20, K has more answers than fit and the others have fewer, so both situations
    // are covered.
    for (int window : {1, 3, 20}) {
        SCOPED_TRACE(window);
        const AnswerDigest fromDatabase = store.Digest(window);
        EXPECT_TRUE(store.LastReadWhole());
        const AnswerDigest worked = DigestAnswers(store.Answers(), window);
        ASSERT_EQ(worked.chars.size(), 4);  // K M , Ä
        EXPECT_EQ(fromDatabase.chars, worked.chars);
        EXPECT_EQ(fromDatabase.recent, worked.recent);
        EXPECT_EQ(fromDatabase.runs, worked.runs);
        EXPECT_EQ(worked.runs.size(), 3);
    }
}

// --- journals and indexes that do not tell the truth ------------------------------------

namespace {
// NOT INDEXED makes SQLite walk the table itself. Left to choose, it may count through a smaller
// index, and then a stale index would give the wrong number.
int64_t SessionCount(RawFile &raw)
{
    return raw.Value(QStringLiteral("SELECT count(*) FROM session NOT INDEXED")).toLongLong();
}
}  // namespace

// A writer killed in the middle of a transaction in rollback-journal mode
// leaves a hot journal, and its uncommitted pages in the file itself. A
// reader that reads the file as it lies sees those rows; the read-only store
// reads nothing and names the journal, the window's store rolls it back.
TEST_F(SqliteProgressStoreTest, AHotJournalIsNeverReadPast)
{
    {
        SqliteProgressStore store(path);
        ASSERT_EQ(store.Open(), IProgressStore::State::Ready);
        for (int n = 0; n < 3; ++n) {
            SessionRecord r = Lesson(100 + n, 2, 0, QStringLiteral("KMR"), QStringLiteral("KMR"), 95);
            ASSERT_TRUE(store.Record(r));
        }
    }
    const QByteArray committed = FileHash(path);
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(ready[0]);
        RawFile raw(path);
        // A small page cache spills the transaction's pages into the file before it commits.
        if (!raw.Exec(QStringLiteral("PRAGMA journal_mode=DELETE")) ||
            !raw.Exec(QStringLiteral("PRAGMA cache_size=4")) || !raw.Exec(QStringLiteral("BEGIN")))
            _exit(2);
        // The rows are given accuracy 0 where the committed ones have 95, so a single uncommitted
        // row that gets through is seen below. They need far more room than four cache pages.
        for (int n = 0; n < 5000; ++n)
            if (!raw.Exec(QStringLiteral("INSERT INTO session (started_at, source, lesson, char_mode, speed_wpm,"
                                         " eff_wpm, tone_hz, seconds, sent_chars, errors, accuracy_pct)"
                                         " VALUES (%1, 'lesson', 3, 0, 20, 12, 700, 300, 100, 100, 0)")
                              .arg(1000 + n)))
                _exit(3);
        const char done = 1;
        if (write(ready[1], &done, 1) != 1)
            _exit(4);
        pause();  // killed here, its transaction open
        _exit(5);
    }
    close(ready[1]);
    char done = 0;
    const bool inserted = read(ready[0], &done, 1) == 1;
    close(ready[0]);
    // SIGKILL gives the writer no chance to roll back, so the journal and the spilled pages stay
    // as they are, just as after a crash.
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(inserted) << "the writer ended with " << WEXITSTATUS(status);
    ASSERT_TRUE(WIFSIGNALED(status));
    const QString journal = path + QStringLiteral("-journal");
    ASSERT_TRUE(QFileInfo(journal).size() > 0) << "no hot journal";
    const QByteArray hot = FileHash(path);
    ASSERT_NE(hot, committed) << "the uncommitted pages never reached the file";
    const QByteArray journalBytes = FileHash(journal);

    {
        SqliteProgressStore reader(path, SqliteProgressStore::Access::ReadOnly);
        // Rolling back means writing to the file, which a reader may not do, and reading on would
        // show uncommitted rows. What remains is to refuse and to name the journal in the fault.
        EXPECT_FALSE(IProgressStore::CanRead(reader.Open()));
        EXPECT_TRUE(reader.FileFault().contains(QStringLiteral("progress.sqlite-journal")))
            << reader.FileFault().toStdString();
        EXPECT_TRUE(reader.Problem().contains(QStringLiteral("cut off"))) << reader.Problem().toStdString();
        EXPECT_TRUE(reader.Sessions().isEmpty());
    }
    EXPECT_EQ(FileHash(path), hot) << "a reader changed the file";
    EXPECT_EQ(FileHash(journal), journalBytes) << "a reader changed the journal";

    // The window's store rolls the journal back and finds only what was committed.
    SqliteProgressStore store(path);
    ASSERT_EQ(store.Open(), IProgressStore::State::Ready) << store.Problem().toStdString();
    const QList<SessionRecord> sessions = store.Sessions();
    ASSERT_EQ(sessions.size(), 3);
    for (const SessionRecord &s : sessions)
        EXPECT_EQ(s.accuracyPct, 95);
    EXPECT_FALSE(QFile::exists(journal));
}

// A lost write: one leaf page of session_by_time is written back as it was
// ten sessions earlier. quick_check finds nothing; through the index ten
// sessions are missing. Reading only, the damage is told and nothing read; the
// window's store rebuilds the index and shows every session.
TEST_F(SqliteProgressStoreTest, AnIndexPageFromBeforeHidesNoSession)
{
    qint64 pageSize = 0;
    qint64 root = 0;
    QByteArray oldPage;
    {
        SqliteProgressStore store(path);
        ASSERT_EQ(store.Open(), IProgressStore::State::Ready);
        for (int n = 0; n < 20; ++n) {
            SessionRecord r = Lesson(100 + n, 2, 0, QStringLiteral("KMR"), QStringLiteral("KMR"), 90);
            ASSERT_TRUE(store.Record(r));
        }
    }
    {
        RawFile raw(path);
        pageSize = raw.Value(QStringLiteral("PRAGMA page_size")).toLongLong();
        // The catalogue gives the page where the index begins. With 20 short entries the whole
        // index fits in that one page, so copying it saves the complete index.
        root =
            raw.Value(QStringLiteral("SELECT rootpage FROM sqlite_master WHERE name = 'session_by_time'")).toLongLong();
    }
    ASSERT_GT(pageSize, 0);
    ASSERT_GT(root, 0);
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        // Page numbers count from 1 and file offsets from 0: page 4 with 4096-byte pages starts at
        // byte 12288.
        ASSERT_TRUE(f.seek((root - 1) * pageSize));
        oldPage = f.read(pageSize);
        ASSERT_EQ(oldPage.size(), pageSize);
    }
    {
        SqliteProgressStore store(path);
        ASSERT_EQ(store.Open(), IProgressStore::State::Ready);
        // Ten more entries still fit in the same page. If the index split, the root would hold
        // pointers to other pages, and putting the old page back would be a different kind of
        // damage.
        for (int n = 20; n < 30; ++n) {
            SessionRecord r = Lesson(100 + n, 2, 0, QStringLiteral("KMR"), QStringLiteral("KMR"), 90);
            ASSERT_TRUE(store.Record(r));
        }
    }
    // A remaining log would win over the main file: SQLite reads the newest copy of a page from
    // it, and the old page written below would have no effect.
    ASSERT_FALSE(QFile::exists(path + QStringLiteral("-wal"))) << "the log was not written into the file";
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.seek((root - 1) * pageSize));
        ASSERT_EQ(f.write(oldPage), pageSize);
    }
    {
        // The fixture: the tables hold 30, the index 20, and quick_check is content.
        RawFile raw(path);
        EXPECT_EQ(raw.Value(QStringLiteral("PRAGMA quick_check")).toString(), QStringLiteral("ok"));
        EXPECT_EQ(SessionCount(raw), 30);
        // INDEXED BY forces the query through the index and fails if it cannot be used, so the 20
        // shows what a reader going by time would get.
        EXPECT_EQ(raw.Value(QStringLiteral("SELECT count(*) FROM session INDEXED BY session_by_time"
                                           " WHERE started_at > 0"))
                      .toLongLong(),
                  20);
    }
    const QByteArray damaged = FileHash(path);
    {
        // To find this, Open must compare the index with its table, not just check the form of the
        // pages. A reader cannot rebuild the index, so it refuses the file and names the index.
        SqliteProgressStore reader(path, SqliteProgressStore::Access::ReadOnly);
        EXPECT_FALSE(IProgressStore::CanRead(reader.Open()));
        EXPECT_TRUE(reader.FileFault().contains(QStringLiteral("session_by_time"))) << reader.FileFault().toStdString();
        EXPECT_TRUE(reader.Sessions().isEmpty());
    }
    EXPECT_EQ(FileHash(path), damaged);

    SqliteProgressStore store(path);
    ASSERT_EQ(store.Open(), IProgressStore::State::Ready) << store.Problem().toStdString();
    // An index can be made again from its table with nothing lost, so this damage is repaired in
    // place instead of starting a new file.
    EXPECT_TRUE(store.SetAsidePath().isEmpty()) << "a file whose tables are whole is kept";
    const QList<SessionRecord> sessions = store.Sessions();
    ASSERT_EQ(sessions.size(), 30);
    EXPECT_EQ(sessions.last().startedAtSec, 129);
    RawFile raw(path);
    // Unlike quick_check, integrity_check compares indexes with their tables, so ok here shows
    // that the index is complete again.
    EXPECT_EQ(raw.Value(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
}
