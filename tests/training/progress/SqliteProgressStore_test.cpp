#include "training/progress/SqliteProgressStore.h"

#include "support/TestEnvironment.h"
#include "training/AlignedComparison.h"
#include "training/AnswerComparison.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QVariant>
#include <gtest/gtest.h>

#include <csignal>
#include <set>
#include <sys/wait.h>
#include <unistd.h>

namespace {
void EnsureApplication()
{
    static int argc = 1;
    static char name[] = "SqliteProgressStore_test";
    static char *argv[] = {name, nullptr};
    if (!QCoreApplication::instance())
        new QCoreApplication(argc, argv);
    testenv::EnterTestMode();
}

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
    explicit RawFile(const QString &path) : _name(QStringLiteral("raw-%1").arg(++_count))
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), _name);
        db.setDatabaseName(path);
        db.open();
    }
    ~RawFile()
    {
        QSqlDatabase::database(_name, false).close();
        QSqlDatabase::removeDatabase(_name);
    }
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

QByteArray FileHash(const QString &path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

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

TEST_F(SqliteProgressStoreTest, FileLockedByAnotherCopyFailsQuicklyAndRecoversWhenReleased)
{
    SqliteProgressStore store(path);
    ASSERT_EQ(store.Open(), IProgressStore::State::Ready);
    RawFile other(path);
    ASSERT_TRUE(other.Exec(QStringLiteral("BEGIN EXCLUSIVE")));

    SessionRecord r = Lesson(1, 1, 0, QStringLiteral("KM"), QStringLiteral("KM"), 100);
    QElapsedTimer timer;
    timer.start();
    EXPECT_FALSE(store.Record(r));
    EXPECT_LT(timer.elapsed(), 1000);  // the busy wait is short; a hang would be far longer
    EXPECT_TRUE(store.Problem().contains(QStringLiteral("another copy"))) << store.Problem().toStdString();

    ASSERT_TRUE(other.Exec(QStringLiteral("COMMIT")));
    EXPECT_TRUE(store.Record(r));
    EXPECT_EQ(store.Sessions().size(), 1);
}

TEST_F(SqliteProgressStoreTest, ProcessKilledWhileWritingLosesNoCommittedResult)
{
    int ids[2];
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
    ASSERT_TRUE(WIFSIGNALED(status)) << "the writer ended on its own with " << WEXITSTATUS(status);
    ASSERT_EQ(committed.size(), 40u);

    SqliteProgressStore store(path);
    ASSERT_EQ(store.Open(), IProgressStore::State::Ready);
    std::set<int64_t> kept;
    for (const SessionRecord &s : store.Sessions())
        kept.insert(s.id);
    for (int64_t c : committed)
        EXPECT_TRUE(kept.count(c)) << "committed result " << c << " is missing";
    // Every kept session carries its whole tally: 1200 pairs each.
    int64_t pairs = 0;
    for (const CharTally &t : store.Tallies())
        pairs += t.count;
    EXPECT_EQ(pairs, int64_t(kept.size()) * 1200);
    RawFile raw(path);
    EXPECT_EQ(raw.Value(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
}

// --- sending practice --------------------------------------------------------------

namespace {
SessionRecord Sending(int64_t at, const ProgressSource &text, const QString &given, const QString &decoded,
                      double sentWpm)
{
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
        for (const char *sql : {
                 "CREATE TABLE session (id INTEGER PRIMARY KEY, started_at INTEGER NOT NULL, source TEXT NOT NULL,"
                 " lesson INTEGER, char_mode INTEGER, file_name TEXT, speed_wpm INTEGER NOT NULL,"
                 " eff_wpm INTEGER NOT NULL, tone_hz INTEGER NOT NULL, seconds INTEGER NOT NULL,"
                 " sent_chars INTEGER NOT NULL, errors INTEGER NOT NULL, accuracy_pct INTEGER NOT NULL)",
                 "CREATE INDEX session_by_time ON session(started_at, id)",
                 "CREATE TABLE session_text (session_id INTEGER PRIMARY KEY REFERENCES session(id),"
                 " sent_aligned TEXT NOT NULL, typed_aligned TEXT NOT NULL)",
                 "CREATE TABLE char_tally (source_key TEXT NOT NULL, sent INTEGER NOT NULL, typed INTEGER NOT NULL,"
                 " count INTEGER NOT NULL, PRIMARY KEY (source_key, sent, typed)) WITHOUT ROWID",
                 "ALTER TABLE session ADD COLUMN sent_wpm REAL",
                 "ALTER TABLE session ADD COLUMN decoded_chars INTEGER",
                 "INSERT INTO session VALUES (1, 500, 'lesson', 2, 0, NULL, 20, 12, 700, 300, 15, 11, 27, NULL, NULL)",
                 "INSERT INTO session_text VALUES (1, 'PARIS CQ TEST D', 'PRISC QT ESTD E')",
                 "INSERT INTO char_tally VALUES ('lesson/2/0', 82, 83, 4)",
                 "PRAGMA user_version=2"})
            ASSERT_TRUE(raw.Exec(QString::fromLatin1(sql))) << sql;
    }
    SqliteProgressStore store(path);
    ASSERT_EQ(store.Open(), IProgressStore::State::Ready);

    // A new comparison of the same copy: the dropped A is one miss.
    const QString sent = QStringLiteral("PARIS CQ TEST DE");
    const QString typed = QStringLiteral("PRIS CQ TEST DE");
    SessionRecord fresh = SessionRecord::FromComparison(AnswerComparison::Compare(sent, typed),
                                                        AlignedComparison::Compare(sent, typed));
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
    EXPECT_EQ(sessions[1].alignedChars, 16);
    EXPECT_EQ(sessions[1].alignedErrors, 1);
    EXPECT_EQ(sessions[1].alignedPct, 94);
    EXPECT_EQ(sessions[1].alignedRight, 12);
    EXPECT_EQ(sessions[1].alignedWrong, 0);
    EXPECT_EQ(sessions[1].alignedMissed, 1);
    EXPECT_EQ(sessions[1].alignedExtra, 0);

    // The aligned tally holds the new session only: no "sent R, typed S".
    std::set<std::tuple<char16_t, char16_t, int64_t>> aligned;
    for (const CharTally &t : store.AlignedTallies(ProgressSource::Lesson(1, 0).Key()))
        aligned.insert({t.sent, t.typed, t.count});
    EXPECT_EQ(aligned, (std::set<std::tuple<char16_t, char16_t, int64_t>>{
                           {u'A', 0, 1}, {u'C', u'C', 1}, {u'D', u'D', 1}, {u'E', u'E', 2}, {u'I', u'I', 1},
                           {u'P', u'P', 1}, {u'Q', u'Q', 1}, {u'R', u'R', 1}, {u'S', u'S', 2}, {u'T', u'T', 2}}));
    EXPECT_EQ(store.AlignedTallies(), store.AlignedTallies(ProgressSource::Lesson(1, 0).Key()));
    // The positional tally goes on as before, the old count included.
    bool oldCount = false;
    for (const CharTally &t : store.Tallies(ProgressSource::Lesson(1, 0).Key()))
        oldCount = oldCount || (t.sent == u'R' && t.typed == u'S' && t.count >= 4);
    EXPECT_TRUE(oldCount);

    RawFile raw(path);
    EXPECT_EQ(raw.Value(QStringLiteral("PRAGMA user_version")).toInt(), 3);
}
