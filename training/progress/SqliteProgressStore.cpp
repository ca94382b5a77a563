// See the header for the moves; the schema steps are below, one per version.
// A new version adds its statements as one more entry of kSchemaSteps and
// raises kSchemaVersion: new files and old ones take the same path.
#include "training/progress/SqliteProgressStore.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMap>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QUrl>
#include <QVariant>
#include <algorithm>
#include <atomic>

namespace {
// SQLite's primary result codes that Qt passes on as the native error code.
constexpr int kSqliteBusy = 5;
constexpr int kSqliteLocked = 6;
constexpr int kSqliteReadOnly = 8;
constexpr int kSqliteCorrupt = 11;
constexpr int kSqliteNotADatabase = 26;

// Reduces an extended SQLite code to its primary one in the low byte: 776 & 0xff is 8, read-only.
// An error without a numeric code gives -1, which matches none of the constants above.
int NativeCode(const QSqlError &error)
{
    bool ok = false;
    const int code = error.nativeErrorCode().toInt(&ok);
    return ok ? (code & 0xff) : -1;
}

// Step n takes a file from user_version n - 1 to n.
const char *const kSchemaSteps[][8] = {
    {
        "CREATE TABLE session ("
        " id INTEGER PRIMARY KEY,"
        " started_at INTEGER NOT NULL,"  // [s] since 1970 UTC
        " source TEXT NOT NULL,"
        " lesson INTEGER,"
        " char_mode INTEGER,"
        " file_name TEXT,"
        " speed_wpm INTEGER NOT NULL,"
        " eff_wpm INTEGER NOT NULL,"
        " tone_hz INTEGER NOT NULL,"
        " seconds INTEGER NOT NULL,"
        " sent_chars INTEGER NOT NULL,"
        " errors INTEGER NOT NULL,"
        " accuracy_pct INTEGER NOT NULL)",
        "CREATE INDEX session_by_time ON session(started_at, id)",
        // The aligned texts apart, so that reading the sessions stays a small read.
        "CREATE TABLE session_text ("
        " session_id INTEGER PRIMARY KEY REFERENCES session(id),"
        " sent_aligned TEXT NOT NULL,"
        " typed_aligned TEXT NOT NULL)",
        "CREATE TABLE char_tally ("
        " source_key TEXT NOT NULL,"
        " sent INTEGER NOT NULL,"
        " typed INTEGER NOT NULL,"
        " count INTEGER NOT NULL,"
        " PRIMARY KEY (source_key, sent, typed)) WITHOUT ROWID",
        nullptr,
    },
    {
        // Sending practice: the speed keyed and the characters decoded; empty for receiving.
        "ALTER TABLE session ADD COLUMN sent_wpm REAL",
        "ALTER TABLE session ADD COLUMN decoded_chars INTEGER",
        nullptr,
    },
    {
        // The aligned score beside the positional one. A session without a
        // row here was scored positionally only (recorded before this step).
        "CREATE TABLE session_aligned ("
        " session_id INTEGER PRIMARY KEY REFERENCES session(id),"
        " chars INTEGER NOT NULL,"
        " errors INTEGER NOT NULL,"
        " accuracy_pct INTEGER NOT NULL,"
        " right_chars INTEGER NOT NULL,"
        " wrong_chars INTEGER NOT NULL,"
        " missed_chars INTEGER NOT NULL,"
        " extra_chars INTEGER NOT NULL)",
        // As char_tally, by alignment: typed 0 is a missed sign, sent 0 an extra character.
        "CREATE TABLE aligned_tally ("
        " source_key TEXT NOT NULL,"
        " sent INTEGER NOT NULL,"
        " typed INTEGER NOT NULL,"
        " count INTEGER NOT NULL,"
        " PRIMARY KEY (source_key, sent, typed)) WITHOUT ROWID",
        nullptr,
    },
    {
        // Instant Recognition: every answer as it was given.
        "CREATE TABLE answer ("
        " id INTEGER PRIMARY KEY,"
        " answered_at_ms INTEGER NOT NULL,"  // [ms] since 1970 UTC
        " run_started_at_ms INTEGER NOT NULL,"
        " source TEXT NOT NULL,"
        " lesson INTEGER NOT NULL,"
        " item TEXT NOT NULL,"
        " typed TEXT NOT NULL,"
        " correct INTEGER NOT NULL,"
        " response_ms INTEGER)",  // NULL: no answer within the limit
        "CREATE INDEX answer_by_time ON answer(answered_at_ms, id)",
        // The reports' medians and recent answers, per character and per run.
        "CREATE INDEX answer_by_item ON answer(item, response_ms, correct)",
        "CREATE INDEX answer_by_item_time ON answer(item, answered_at_ms, id)",
        "CREATE INDEX answer_by_run ON answer(run_started_at_ms, response_ms)",
        // The pileup trainer's runs, with figures of their own.
        "CREATE TABLE pileup_run ("
        " id INTEGER PRIMARY KEY,"
        " started_at INTEGER NOT NULL,"  // [s] since 1970 UTC
        " seconds INTEGER NOT NULL,"
        " exchange TEXT NOT NULL,"
        " activity INTEGER NOT NULL,"
        " speed_wpm INTEGER NOT NULL,"
        " contacts INTEGER NOT NULL,"
        " correct INTEGER NOT NULL,"
        " busted_calls INTEGER NOT NULL,"
        " busted_exchanges INTEGER NOT NULL)",
        nullptr,
    },
};
// Ties the number of steps to the version, so a step added without raising the version does not
// compile. A row has room for 8 entries; those not given are null, and a null ends the step's
// statements in Migrate.
static_assert(std::size(kSchemaSteps) == SqliteProgressStore::kSchemaVersion);

// Adds counts of (sent, typed) pairs to a tally table (char_tally or
// aligned_tally), row by row, inside the caller's transaction.
bool AddToTally(const QSqlDatabase &db, const QString &table, const QString &sourceKey, const QList<CharTally> &tallies,
                QSqlError *error)
{
    // The table name goes into the statement text because SQL cannot bind a name. A pair already
    // counted is added to: a stored 4 and a tally of 2 give 6. A new pair gets a row of its own.
    QSqlQuery tally(db);
    tally.prepare(QStringLiteral("INSERT INTO %1 (source_key, sent, typed, count) VALUES (?, ?, ?, ?)"
                                 " ON CONFLICT (source_key, sent, typed) DO UPDATE SET count = count + excluded.count")
                      .arg(table));
    for (const CharTally &t : tallies) {
        tally.addBindValue(sourceKey);
        tally.addBindValue(int(t.sent));
        tally.addBindValue(int(t.typed));
        tally.addBindValue(static_cast<qlonglong>(t.count));
        // Stops at the first failure and hands the error out. Rows added before it are not taken
        // back here; that is left to the caller's ROLLBACK.
        if (!tally.exec()) {
            *error = tally.lastError();
            return false;
        }
    }
    return true;
}

// Qt keeps connections by name for the whole process, and adding a name again replaces the earlier
// connection. The counter gives each store and each reference database its own name, and it is
// atomic because stores may be made on different threads.
std::atomic<int> g_connectionNumber{0};

constexpr int kSqliteFull = 13;
// A rollback journal that a read-only connection cannot roll back.
constexpr int kSqliteReadOnlyRollback = kSqliteReadOnly | (3 << 8);

// Whether integrity_check found fault with the indexes only ("row 12 missing
// from index session_by_time", "wrong # of entries in index ..."), not with
// the tables they index.
bool OnlyIndexFaults(const QStringList &faults)
{
    // One line of another kind is enough to answer false, since the tables can then no longer be
    // trusted as the source for a rebuild. An empty list answers true, so callers test for faults
    // first.
    for (const QString &line : faults)
        if (!line.contains(QLatin1String(" from index ")) && !line.contains(QLatin1String(" entries in index ")) &&
            !line.startsWith(QLatin1String("non-unique entry in index ")))
            return false;
    return true;
}

// Table name -> column names.
using Schema = QMap<QString, QSet<QString>>;

// Lists the tables first and then asks each for its columns. SQLite's own tables are left out; the
// underscore in the pattern is escaped because LIKE would otherwise take it for any character.
// When ok comes back false the result may be partial and must not be judged.
Schema ReadSchema(const QSqlDatabase &db, bool *ok)
{
    Schema schema;
    QSqlQuery tables(db);
    tables.setForwardOnly(true);
    *ok = tables.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'"
                                     " AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\'"));
    QStringList names;
    while (*ok && tables.next())
        names.append(tables.value(0).toString());
    *ok = *ok && !tables.lastError().isValid();
    for (const QString &name : std::as_const(names)) {
        QSqlQuery columns(db);
        columns.setForwardOnly(true);
        QString quoted = name;
        // A quote inside a quoted SQL name is written twice: a"b becomes "a""b". The name comes
        // from the file, which may be another program's, so any character can occur.
        quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
        if (!columns.exec(QStringLiteral("PRAGMA table_info(\"%1\")").arg(quoted))) {
            *ok = false;
            break;
        }
        // Taking the reference makes the entry at once, so a table is listed even if no column
        // could be read from it.
        QSet<QString> &set = schema[name];
        while (columns.next())
            set.insert(columns.value(1).toString());
    }
    return schema;
}

// The tables and columns that the schema steps make up to `version`, worked
// out on a database in memory, so that every step added is checked too.
Schema SchemaAt(int version)
{
    // A name of its own from the shared counter, so the reference database never replaces the
    // connection of an open store.
    const QString name = QStringLiteral("telvaro-progress-reference-%1").arg(++g_connectionNumber);
    Schema schema;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(QStringLiteral(":memory:"));
        if (db.open()) {
            QSqlQuery query(db);
            // Row 0 holds step 1, hence the -1. Version 2 runs the first two rows, and version 0
            // runs none and gives an empty schema.
            for (int step = 1; step <= version && step <= SqliteProgressStore::kSchemaVersion; ++step)
                for (const char *statement : kSchemaSteps[step - 1])
                    if (statement)
                        query.exec(QString::fromLatin1(statement));
            bool ok = false;
            schema = ReadSchema(db, &ok);
            db.close();
        }
    }
    // The block above ends the life of the query and the connection handle first. Qt expects no
    // handle to be left when a connection is removed.
    QSqlDatabase::removeDatabase(name);
    return schema;
}

// What keeps a file of `version` from being a progress file; empty when nothing.
QString SchemaFault(const Schema &file, int version)
{
    // Another program's (user_version is any 32-bit number): there is no step
    // to take it from, and its tables are not ours.
    if (version < 0)
        return QStringLiteral("its version (%1) is none that Telvaro writes").arg(version);
    // 0 is what SQLite reports for a file whose version was never set. Without tables it is a new
    // file that Migrate may fill; with tables it belongs to something else and must not get ours
    // added.
    if (version == 0) {
        if (file.isEmpty())
            return {};
        QStringList names = file.keys();
        return QStringLiteral("it holds other tables (%1)").arg(names.join(QStringLiteral(", ")));
    }
    // Only what is missing counts as a fault. Tables or columns beyond the expected ones are
    // accepted.
    const Schema expected = SchemaAt(version);
    for (auto table = expected.cbegin(); table != expected.cend(); ++table) {
        if (!file.contains(table.key()))
            return QStringLiteral("it has no table '%1'").arg(table.key());
        QStringList missing;
        for (const QString &column : table.value())
            if (!file[table.key()].contains(column))
                missing.append(column);
        if (!missing.isEmpty()) {
            // The names come out of a set in no fixed order; sorting makes the message name the
            // same column each time.
            missing.sort();
            return QStringLiteral("its table '%1' has no column '%2'").arg(table.key(), missing.first());
        }
    }
    return {};
}
}  // namespace

// Only notes the settings and picks a connection name. The file is not touched before Open, or
// before the first write, which opens the store by itself while its state is Unavailable.
SqliteProgressStore::SqliteProgressStore(const QString &path, Access access, int busyTimeoutMs)
    : _strPath(path), _strConnection(QStringLiteral("telvaro-progress-%1").arg(++g_connectionNumber)), _access(access),
      _iBusyTimeoutMs(busyTimeoutMs)
{
}

SqliteProgressStore::~SqliteProgressStore()
{
    CloseConnection();
}

QString SqliteProgressStore::DefaultPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/progress.sqlite");
}

// Does nothing when no connection is registered, so it may be called before each open and again in
// the destructor. The inner block drops the handle before removeDatabase, which needs all handles
// gone.
void SqliteProgressStore::CloseConnection()
{
    if (!_bOpened)
        return;
    {
        QSqlDatabase db = QSqlDatabase::database(_strConnection, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(_strConnection);
    _bOpened = false;
}

// These two codes alone lead to the file being set aside. A locked file, a full disk or a refused
// write must not count as damage, or a whole file would be moved away for a passing trouble.
bool SqliteProgressStore::IsDamage(const QSqlError &error) const
{
    const int code = NativeCode(error);
    return code == kSqliteCorrupt || code == kSqliteNotADatabase;
}

// Compares the full code before any masking: 8 | (3 << 8) is 776, and the low byte alone would
// look like any other read-only refusal. Such a file is not damaged; its last write only has to be
// rolled back by a connection that may write.
bool SqliteProgressStore::IsHotJournal(const QSqlError &error) const
{
    bool ok = false;
    const int code = error.nativeErrorCode().toInt(&ok);
    if (ok && code == kSqliteReadOnlyRollback)
        return true;
    // Without extended codes: refused as read-only while a journal lies beside the file.
    return ok && (code & 0xff) == kSqliteReadOnly && ReadOnly() && QFile::exists(_strPath + QStringLiteral("-journal"));
}

// Writes both texts itself instead of going through Fail, which would see primary code 8 and
// report the file as merely read-only.
void SqliteProgressStore::HotJournalFound()
{
    const QString journal = QFileInfo(_strPath + QStringLiteral("-journal")).fileName();
    _strFileFault = QStringLiteral("a write to it was cut off and its journal %1 lies beside it; Telvaro rolls it "
                                   "back the next time it opens the file")
                        .arg(journal);
    _strProblem = QStringLiteral("Progress cannot be read: a write to the progress file was cut off and is not "
                                 "rolled back yet.");
}

// Returns false in every case, so that a caller can fail and return in one statement. The given
// text is used only when the code is none of the known causes.
bool SqliteProgressStore::Fail(const QString &problem, const QSqlError &error)
{
    const int code = NativeCode(error);
    // Set anew by each failure, so it describes the latest one: a locked file after a full disk
    // clears it.
    _bNoSpace = code == kSqliteFull;
    if (code == kSqliteBusy || code == kSqliteLocked)
        _strProblem = QStringLiteral("Progress is not recorded: another copy of Telvaro is using the progress file.");
    else if (code == kSqliteReadOnly)
        _strProblem = QStringLiteral("Progress is not recorded: the progress file is read-only.");
    else if (code == kSqliteFull)
        _strProblem = QStringLiteral("Progress is not recorded: the disk is full.");
    else
        _strProblem = problem;
    return false;
}

// Prepares the folder, registers the connection, checks the file and brings its schema up to date,
// in that order. A failure may leave the connection registered; Open or SetAside closes it.
// Damaged is kept apart from Failed because only Damaged lets Open replace the file.
SqliteProgressStore::OpenResult SqliteProgressStore::OpenConnection()
{
    CloseConnection();
    _bWriteRefused = false;
    _bNoTables = false;
    _sessionColumns.clear();
    const QFileInfo file(_strPath);
    const bool exists = file.exists();
    if (_access == Access::ReadOnly) {
        if (!exists) {
            // Ok without a connection: the reading methods look at this flag first and return
            // empty lists before they ask for the database.
            _bNoTables = true;  // no history yet; nothing is made
            return OpenResult::Ok;
        }
    } else {
        // A folder that exists already counts as success, so this fails only when the folder is
        // absent and cannot be made.
        if (!QDir().mkpath(file.absolutePath())) {
            _strProblem = QStringLiteral("Progress is not recorded: its folder cannot be made.");
            return OpenResult::Failed;
        }
        // The journal lives beside the file: both must be writable.
        if (!QFileInfo(file.absolutePath()).isWritable() || (exists && !file.isWritable())) {
            if (!exists) {
                _strProblem = QStringLiteral("Progress is not recorded: its folder is read-only.");
                return OpenResult::Failed;
            }
            // An existing file that refuses writing does not end the open. Open later tells from
            // this flag that recording is off, and whether the file or its folder is the cause.
            _bWriteRefused = true;
        }
    }
    int version = 0;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), _strConnection);
        // Set as soon as the name is registered, not when the file opens, so that CloseConnection
        // also removes a connection whose open failed.
        _bOpened = true;
        QString options = QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(_iBusyTimeoutMs);
        db.setDatabaseName(_strPath);
        if (ReadOnly()) {
            options += QStringLiteral(";QSQLITE_OPEN_READONLY");
            // Without a log there is no writer whose pages could be missed:
            // read the file as it lies, making no side files and taking no
            // lock (in a read-only folder the log's index could not be made).
            // A journal of either kind beside it may hold a writer's pages, or
            // a rollback journal the pages a writer cut off had replaced: such
            // a file is read through SQLite's locks, never as it lies.
            if (!QFile::exists(_strPath + QStringLiteral("-wal")) &&
                !QFile::exists(_strPath + QStringLiteral("-journal"))) {
                // The immutable setting can only be given in a URI. The path is fully encoded, so
                // that a "?" or "#" in a folder name is not read as the start of the URI's query
                // or fragment.
                options += QStringLiteral(";QSQLITE_OPEN_URI");
                db.setDatabaseName(QUrl::fromLocalFile(file.absoluteFilePath()).toString(QUrl::FullyEncoded) +
                                   QStringLiteral("?immutable=1"));
            }
        }
        // Options take effect when the connection is opened, so they have to be complete before
        // the open call below.
        db.setConnectOptions(options);
        if (!db.isValid() || !db.open()) {
            Fail(QStringLiteral("Progress is not recorded: the progress file cannot be opened."), db.lastError());
            return OpenResult::Failed;
        }
        // Comes before the journal mode is changed and before any step is run, so a file of
        // another program or a newer version gets neither. A read-only store ends here, and an
        // older file then keeps its old schema.
        const OpenResult checked = CheckFile(db, version);
        if (checked != OpenResult::Ok || ReadOnly())
            return checked;
        QSqlQuery query(db);
        // The WAL mode is stored in the file and outlives this connection. It lets others read
        // while one connection writes.
        query.exec(QStringLiteral("PRAGMA journal_mode=WAL"));
        // Ends the statement that still holds a result row before the next one runs on the
        // connection.
        query.finish();
        query.exec(QStringLiteral("PRAGMA synchronous=NORMAL"));
        query.finish();
    }
    // A new file reports version 0 and takes every step; a file at the current version skips this
    // and keeps the flags that CheckFile set.
    if (version < kSchemaVersion && !Migrate(version)) {
        if (_state == State::NewerSchema)
            return OpenResult::Failed;
        return IsDamage(QSqlDatabase::database(_strConnection, false).lastError()) ? OpenResult::Damaged
                                                                                   : OpenResult::Failed;
    }
    return OpenResult::Ok;
}

// Goes from the general to the particular: whole pages and indexes, then the version, then the
// tables and columns that this version must have. Later tests rely on the earlier ones, and the
// flags the readers use are set only at the end, when everything has passed.
SqliteProgressStore::OpenResult SqliteProgressStore::CheckFile(QSqlDatabase &db, int &version)
{
    QSqlQuery query(db);
    query.setForwardOnly(true);
    // Damage anywhere in the file, not only in the pages read first; and
    // every index against its table, so that a page of an index written back
    // from before (a lost write) is found too.
    QStringList faults;
    // Ok here means that the check could be run, not that it found nothing: the findings are in
    // faults. The list is cleared first because the check is run a second time after a rebuild,
    // and old findings would condemn a mended file.
    const auto check = [&]() -> OpenResult {
        faults.clear();
        if (!query.exec(QStringLiteral("PRAGMA integrity_check"))) {
            if (IsDamage(query.lastError())) {
                _strFileFault = QStringLiteral("it is damaged or not a database");
                return OpenResult::Damaged;
            }
            if (IsHotJournal(query.lastError())) {
                HotJournalFound();
                return OpenResult::Failed;
            }
            Fail(QStringLiteral("Progress is not recorded: the progress file cannot be read."), query.lastError());
            return OpenResult::Failed;
        }
        while (query.next())
            if (const QString line = query.value(0).toString(); line != QLatin1String("ok"))
                faults.append(line);
        // Damage can also end the listing midway. It is added as a finding, so that an otherwise
        // empty list does not pass for a whole file.
        if (query.lastError().isValid() && IsDamage(query.lastError()))
            faults.append(query.lastError().databaseText());
        query.finish();
        return OpenResult::Ok;
    };
    if (const OpenResult checked = check(); checked != OpenResult::Ok)
        return checked;
    // A lone "row 12 missing from index session_by_time" leads to a rebuild. The same line
    // together with one about a table page does not, and the file counts as damaged. A read-only
    // store skips the rebuild because REINDEX writes.
    if (!faults.isEmpty() && OnlyIndexFaults(faults) && !ReadOnly()) {
        // The tables are whole: the indexes are made again from them. A
        // rebuild that cannot be done now (another copy writing, a full disk)
        // leaves the file as it is for the next open, never set aside.
        if (!query.exec(QStringLiteral("REINDEX"))) {
            Fail(QStringLiteral("Progress is not recorded: the progress file's index cannot be rebuilt."),
                 query.lastError());
            return OpenResult::Failed;
        }
        query.finish();
        // The rebuild has to prove itself: faults still found now lead to Damaged below.
        if (const OpenResult checked = check(); checked != OpenResult::Ok)
            return checked;
    }
    if (!faults.isEmpty()) {
        _strFileFault = QStringLiteral("it is damaged (%1)").arg(faults.first());
        if (OnlyIndexFaults(faults))
            _strFileFault += QStringLiteral("; its tables are whole, and Telvaro rebuilds the index the next time it "
                                            "opens the file");
        return OpenResult::Damaged;
    }
    if (!query.exec(QStringLiteral("PRAGMA user_version")) || !query.next()) {
        // No fault text is set on this way out; Open fills in a general one when it finds the text
        // empty.
        if (IsDamage(query.lastError()))
            return OpenResult::Damaged;
        Fail(QStringLiteral("Progress is not recorded: the progress file cannot be read."), query.lastError());
        return OpenResult::Failed;
    }
    version = query.value(0).toInt();
    query.finish();
    // Refused before the tables are looked at, since a newer schema may differ in ways unknown
    // here. The answer is Failed and not Damaged, so the file stays in place for the program that
    // wrote it.
    if (version > kSchemaVersion) {
        _strProblem = QStringLiteral("Progress is not recorded: the progress file comes from a newer Telvaro.");
        _strFileFault = QStringLiteral("it was written by a newer Telvaro (version %1)").arg(version);
        _state = State::NewerSchema;
        return OpenResult::Failed;
    }
    bool ok = false;
    const Schema schema = ReadSchema(db, &ok);
    if (!ok) {
        Fail(QStringLiteral("Progress is not recorded: the progress file cannot be read."), db.lastError());
        return OpenResult::Failed;
    }
    // The state set here survives in Open, and the file is neither moved nor changed.
    if (const QString wrong = SchemaFault(schema, version); !wrong.isEmpty()) {
        _strFileFault = QStringLiteral("it is not a Telvaro progress file: %1").arg(wrong);
        _strProblem = QStringLiteral("Progress is not recorded: the progress file is not one of Telvaro's.");
        _state = State::WrongFormat;
        return OpenResult::Failed;
    }
    // Describes the file as found, for the readers. A file of version 2 opened for reading has the
    // sent_wpm column but neither session_aligned nor answer: its sessions read as positional, and
    // its aligned tallies, answers and pileup runs come back empty.
    _bNoTables = schema.isEmpty();
    _sessionColumns = schema.value(QStringLiteral("session"));
    _bAlignedTables = schema.contains(QStringLiteral("session_aligned"));
    _bLaterTables = schema.contains(QStringLiteral("answer"));
    return OpenResult::Ok;
}

// Runs the missing steps and the new version number in one transaction, so that the tables and the
// number always agree. A file at version 2 takes steps 3 and 4 and is then marked 4; if step 4
// fails, step 3 is undone as well.
bool SqliteProgressStore::Migrate(int fromVersion)
{
    QSqlDatabase db = QSqlDatabase::database(_strConnection, false);
    QSqlQuery query(db);
    // Take the write lock first and read the version again under it: another
    // copy starting at the same moment may have made the tables meanwhile.
    if (!query.exec(QStringLiteral("BEGIN IMMEDIATE")))
        return Fail(QStringLiteral("Progress is not recorded: the progress file cannot be written."),
                    query.lastError());
    // The callers pass lastError() as a copy made before this runs. ROLLBACK goes through the same
    // query and would otherwise replace the error that Fail has to judge.
    const auto failed = [&](const QSqlError &error) {
        query.exec(QStringLiteral("ROLLBACK"));
        return Fail(QStringLiteral("Progress is not recorded: the progress file cannot be updated."), error);
    };
    if (!query.exec(QStringLiteral("PRAGMA user_version")) || !query.next())
        return failed(query.lastError());
    const int current = query.value(0).toInt();
    query.finish();
    if (current > kSchemaVersion) {
        query.exec(QStringLiteral("ROLLBACK"));
        _strProblem = QStringLiteral("Progress is not recorded: the progress file comes from a newer Telvaro.");
        _state = State::NewerSchema;
        return false;
    }
    // The earlier check was made for another version, so the tables are checked again for the one
    // found now. If another copy has gone from 0 to 4 meanwhile, the schema fits and the loop
    // below has no step left to run.
    if (current != fromVersion) {
        bool ok = false;
        const QString wrong = SchemaFault(ReadSchema(db, &ok), current);
        if (!ok || !wrong.isEmpty()) {
            query.exec(QStringLiteral("ROLLBACK"));
            _strProblem = QStringLiteral("Progress is not recorded: the progress file is not one of Telvaro's.");
            _state = State::WrongFormat;
            return false;
        }
    }
    // Starts from the version read under the lock, not from fromVersion: running a step twice
    // would fail on a table that exists already.
    for (int version = current + 1; version <= kSchemaVersion; ++version) {
        for (const char *statement : kSchemaSteps[version - 1]) {
            if (!statement)
                break;
            if (!query.exec(QString::fromLatin1(statement)))
                return failed(query.lastError());
        }
    }
    if (!query.exec(QStringLiteral("PRAGMA user_version=%1").arg(kSchemaVersion)))
        return failed(query.lastError());
    if (!query.exec(QStringLiteral("COMMIT")))
        return failed(query.lastError());
    // The flags from CheckFile describe the file before the steps. They are changed only after the
    // commit, so after a rollback they still fit the file.
    _bNoTables = false;
    _sessionColumns = SchemaAt(kSchemaVersion).value(QStringLiteral("session"));
    _bAlignedTables = true;
    _bLaterTables = true;
    return true;
}

// Moves the damaged file to a free name beside the old one and leaves the path empty for a new
// file. The connection is closed first, because some systems refuse to rename an open file.
bool SqliteProgressStore::SetAside()
{
    CloseConnection();
    const QString stamp = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'"));
    QString aside = _strPath + QStringLiteral(".damaged-") + stamp;
    // A second file set aside within the same second gets the ending "-2", the next one "-3", so
    // an earlier copy is never the target.
    for (int n = 2; QFile::exists(aside); ++n)
        aside = _strPath + QStringLiteral(".damaged-") + stamp + QStringLiteral("-%1").arg(n);
    // When the file cannot be moved, the side files stay too and nothing new is started; Open then
    // reports the damage.
    if (!QFile::rename(_strPath, aside))
        return false;
    // The side files belong to the damaged database and follow it under matching names. Left
    // behind, they would lie beside the new file as if they were its own log or journal.
    for (const char *suffix : {"-wal", "-shm", "-journal"}) {
        const QString side = _strPath + QLatin1String(suffix);
        if (QFile::exists(side))
            QFile::rename(side, aside + QLatin1String(suffix));
    }
    _strSetAside = aside;
    return true;
}

// Turns the outcome of OpenConnection into a state. A damaged file is set aside and the open tried
// once more, not in a loop: if the second try fails as well, the state is not Recreated and the
// connection is closed.
IProgressStore::State SqliteProgressStore::Open()
{
    _strProblem.clear();
    _strSetAside.clear();
    _strFileFault.clear();
    // The starting assumption. CheckFile and Migrate replace it only for a newer or a foreign
    // file, which is how those two cases are told apart further down.
    _state = State::Unavailable;
    OpenResult result = OpenConnection();
    if (result == OpenResult::Damaged) {
        if (ReadOnly() || !SetAside()) {
            // Read only: the file stays exactly as it is.
            _strProblem = ReadOnly() ? QStringLiteral("Progress cannot be read: the progress file is damaged.")
                                     : QStringLiteral("Progress is not recorded: the progress file is damaged.");
            if (_strFileFault.isEmpty())
                _strFileFault = QStringLiteral("it is damaged");
            CloseConnection();
            return _state;
        }
        result = OpenConnection();
        if (result == OpenResult::Ok) {
            // Also tells Record that the file is new and empty, so that the result which met the
            // damage can be written again.
            _state = State::Recreated;
            _strProblem = QStringLiteral("The progress file was damaged; it was kept as %1 and a new one started.")
                              .arg(QFileInfo(_strSetAside).fileName());
            return _state;
        }
    }
    if (result == OpenResult::Ok) {
        _state = ReadOnly() ? State::ReadOnly : State::Ready;
        // The open worked, yet a problem is reported: the history can be shown while the text says
        // why nothing is added. The folder is tested first, since a read-only folder stops writing
        // whatever the file allows.
        if (_bWriteRefused)
            _strProblem = QFileInfo(QFileInfo(_strPath).absolutePath()).isWritable()
                              ? QStringLiteral("Progress is not recorded: the progress file is read-only.")
                              : QStringLiteral("Progress is not recorded: its folder is read-only.");
        return _state;
    }
    // NewerSchema and WrongFormat are kept because trying again would not help: Record and
    // WriteRow reopen only from Unavailable.
    if (_state != State::NewerSchema && _state != State::WrongFormat)
        _state = State::Unavailable;
    CloseConnection();
    return _state;
}

// Writes the session, its texts, its tallies and its aligned score in one transaction, so that no
// tally counts a session that is not there. Each part runs only if the one before it worked, and
// the first error is kept for the end.
bool SqliteProgressStore::WriteRecord(SessionRecord &record)
{
    QSqlDatabase db = QSqlDatabase::database(_strConnection, false);
    {
        // The write lock at once, so that the busy timeout covers the whole wait.
        QSqlQuery begin(db);
        if (!begin.exec(QStringLiteral("BEGIN IMMEDIATE")))
            return Fail(QStringLiteral("Progress is not recorded: the progress file cannot be written."),
                        begin.lastError());
    }

    QSqlQuery insert(db);
    insert.prepare(QStringLiteral(
        "INSERT INTO session (started_at, source, lesson, char_mode, file_name, speed_wpm, eff_wpm, tone_hz,"
        " seconds, sent_chars, errors, accuracy_pct, sent_wpm, decoded_chars)"
        " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    // Sending practice on a lesson's text keeps the lesson number and mode too. For other sources
    // both columns are NULL, which Sessions reads back as 0.
    const bool lesson = record.source.IsLesson() || (record.source.IsSending() && record.source.lesson > 0);
    const bool sending = record.source.IsSending();
    insert.addBindValue(static_cast<qlonglong>(record.startedAtSec));
    insert.addBindValue(record.source.kind);
    insert.addBindValue(lesson ? QVariant(record.source.lesson) : QVariant());
    insert.addBindValue(lesson ? QVariant(record.source.charMode) : QVariant());
    insert.addBindValue(record.source.fileName.isEmpty() ? QVariant() : QVariant(record.source.fileName));
    insert.addBindValue(record.speedWpm);
    insert.addBindValue(record.effWpm);
    insert.addBindValue(record.toneHz);
    insert.addBindValue(record.seconds);
    insert.addBindValue(record.sentChars);
    insert.addBindValue(record.errors);
    insert.addBindValue(record.accuracyPct);
    // NULL rather than 0 for receiving, where no speed was keyed. In Sessions both read as 0, so
    // the source kind has to tell them apart.
    insert.addBindValue(sending ? QVariant(record.sentWpm) : QVariant());
    insert.addBindValue(sending ? QVariant(record.decodedChars) : QVariant());
    bool ok = insert.exec();
    QSqlError error = insert.lastError();
    // Read straight after the insert, before another insert on this connection changes it. The
    // text row and the aligned row are tied to the session by this number.
    const qlonglong id = insert.lastInsertId().toLongLong();

    if (ok) {
        QSqlQuery text(db);
        text.prepare(
            QStringLiteral("INSERT INTO session_text (session_id, sent_aligned, typed_aligned)"
                           " VALUES (?, COALESCE(?, ''), COALESCE(?, ''))"));  // free keying has no texts to align
        text.addBindValue(id);
        text.addBindValue(record.sentAligned);
        text.addBindValue(record.typedAligned);
        ok = text.exec();
        if (!ok)
            error = text.lastError();
    }

    if (ok) {
        // Both characters are packed into one number, sent in the upper 16 bits. E (69) copied as
        // T (84) gives 69 * 65536 + 84 = 4522068; the shift and the mask below take it apart
        // again.
        QHash<quint32, qlonglong> counts;
        for (const AlignedPair &pair : record.Pairs())
            ++counts[(quint32(pair.sent) << 16) | pair.typed];
        QList<CharTally> tallies;
        for (auto it = counts.cbegin(); it != counts.cend(); ++it)
            tallies.append({char16_t(it.key() >> 16), char16_t(it.key() & 0xffff), it.value()});
        ok = AddToTally(db, QStringLiteral("char_tally"), record.source.Key(), tallies, &error);
    }
    // A session without an aligned score gets no row at all, and Sessions takes the missing row as
    // aligned = false.
    if (ok && record.aligned)
        ok = WriteAligned(id, record, &error);
    QSqlQuery end(db);
    // The commit can still fail, on a full disk for instance. It is then treated like a failed
    // insert and everything is rolled back.
    if (ok && !end.exec(QStringLiteral("COMMIT"))) {
        ok = false;
        error = end.lastError();
    }
    if (!ok) {
        end.exec(QStringLiteral("ROLLBACK"));
        // Damage is only flagged here, without a text: Record answers it by opening the file
        // again, which sets the texts anew.
        if (IsDamage(error)) {
            _bDamageSeen = true;
            return false;
        }
        return Fail(QStringLiteral("Progress is not recorded: the progress file cannot be written."), error);
    }
    // Given only after the commit, so a record that was rolled back keeps the id it came with.
    record.id = id;
    return true;
}

// Works inside the transaction WriteRecord has begun, and neither commits nor rolls back. The
// error goes out through the pointer, so that WriteRecord can tell damage from other causes.
bool SqliteProgressStore::WriteAligned(qlonglong sessionId, const SessionRecord &record, QSqlError *error)
{
    QSqlDatabase db = QSqlDatabase::database(_strConnection, false);
    QSqlQuery row(db);
    row.prepare(
        QStringLiteral("INSERT INTO session_aligned (session_id, chars, errors, accuracy_pct, right_chars, wrong_chars,"
                       " missed_chars, extra_chars) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"));
    // The values are bound by position and must stay in the order of the columns named above.
    for (const QVariant &value :
         {QVariant(sessionId), QVariant(record.alignedChars), QVariant(record.alignedErrors),
          QVariant(record.alignedPct), QVariant(record.alignedRight), QVariant(record.alignedWrong),
          QVariant(record.alignedMissed), QVariant(record.alignedExtra)})
        row.addBindValue(value);
    if (!row.exec()) {
        *error = row.lastError();
        return false;
    }
    return AddToTally(db, QStringLiteral("aligned_tally"), record.source.Key(), record.alignedTallies, error);
}

bool SqliteProgressStore::Record(SessionRecord &record)
{
    if (_state == State::Unavailable)
        Open();  // the open failed (locked, disk full): try again
    if (!CanRecord(_state))
        return false;
    // Cleared for each record, so that what is read afterwards speaks of this write and not of an
    // earlier one.
    _bDamageSeen = false;
    _bNoSpace = false;
    if (WriteRecord(record))
        return true;
    // A failure without damage leaves the file alone and the record with the caller, who may try
    // again later. After damage there is a single second try, and only on a newly made file.
    if (!_bDamageSeen)
        return false;
    // The file broke under us: set it aside, start anew and keep this result there.
    if (Open() == State::Recreated)
        return WriteRecord(record);
    return false;
}

// Gives the sessions from oldest to newest, those of the same second by id. The aligned texts and
// the tallies are not loaded, so Pairs() of these records is empty.
QList<SessionRecord> SqliteProgressStore::Sessions()
{
    QList<SessionRecord> sessions;
    // Lets a caller tell an empty history from a read that broke off: ReadFailed clears it.
    _bReadWhole = true;
    if (!CanRead(_state) || _bNoTables)
        return sessions;
    // A file of an older version, read as it is, lacks the later columns.
    QStringList later;
    // Each column the file lacks is replaced by NULL, not left out. The result thus has 13 + 2 + 8
    // = 23 columns for every version of the file, and the fixed positions 0 to 22 below hold.
    for (const char *column : {"sent_wpm", "decoded_chars"})
        later.append(_sessionColumns.contains(QLatin1String(column)) ? QStringLiteral("s.") + QLatin1String(column)
                                                                     : QStringLiteral("NULL"));
    // A file from before aligned scoring has no aligned scores: every session reads as positional.
    const QString aligned = _bAlignedTables
                                ? QStringLiteral("a.session_id, a.chars, a.errors, a.accuracy_pct, "
                                                 "a.right_chars, a.wrong_chars, a.missed_chars, a.extra_chars")
                                : QStringLiteral("NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL");
    QSqlQuery query(QSqlDatabase::database(_strConnection, false));
    query.setForwardOnly(true);
    // NOT INDEXED makes SQLite read the sessions from the table itself, so an index that lacks
    // entries cannot hide any. This matters for a read-only store, which does not rebuild indexes.
    if (!query.exec(
            QStringLiteral(
                "SELECT s.id, s.started_at, s.source, s.lesson, s.char_mode, s.file_name, s.speed_wpm, s.eff_wpm,"
                " s.tone_hz, s.seconds, s.sent_chars, s.errors, s.accuracy_pct, %1, %2"
                " FROM session AS s NOT INDEXED %3 ORDER BY s.started_at, s.id")
                .arg(later.join(QStringLiteral(", ")), aligned,
                     _bAlignedTables ? QStringLiteral("LEFT JOIN session_aligned AS a ON a.session_id = s.id")
                                     : QString()))) {
        ReadFailed(query.lastError());
        return sessions;
    }
    while (query.next()) {
        SessionRecord r;
        r.id = query.value(0).toLongLong();
        r.startedAtSec = query.value(1).toLongLong();
        r.source.kind = query.value(2).toString();
        r.source.lesson = query.value(3).toInt();
        r.source.charMode = query.value(4).toInt();
        r.source.fileName = query.value(5).toString();
        r.speedWpm = query.value(6).toInt();
        r.effWpm = query.value(7).toInt();
        r.toneHz = query.value(8).toInt();
        r.seconds = query.value(9).toInt();
        r.sentChars = query.value(10).toInt();
        r.errors = query.value(11).toInt();
        r.accuracyPct = query.value(12).toInt();
        r.sentWpm = query.value(13).toDouble();
        r.decodedChars = query.value(14).toInt();
        // The join leaves all eight columns NULL for a session without an aligned row. The joined
        // id is tested, because a score of 0 would look the same as a missing one.
        r.aligned = !query.value(15).isNull();
        r.alignedChars = query.value(16).toInt();
        r.alignedErrors = query.value(17).toInt();
        r.alignedPct = query.value(18).toInt();
        r.alignedRight = query.value(19).toInt();
        r.alignedWrong = query.value(20).toInt();
        r.alignedMissed = query.value(21).toInt();
        r.alignedExtra = query.value(22).toInt();
        sessions.append(std::move(r));
    }
    // The loop also ends when a read fails. The sessions read so far are still returned, with the
    // read marked as not whole.
    if (query.lastError().isValid())
        ReadFailed(query.lastError());
    return sessions;
}

// Records a failed read without changing the state or the file: setting aside is left to Open and
// Record. Both texts are replaced, one for the user and one describing the file.
void SqliteProgressStore::ReadFailed(const QSqlError &error)
{
    _bReadWhole = false;
    if (IsDamage(error)) {
        _strProblem = QStringLiteral("Progress cannot be read: the progress file is damaged.");
        _strFileFault = QStringLiteral("it is damaged (%1)").arg(error.databaseText());
    } else {
        _strProblem = QStringLiteral("Progress cannot be read: %1").arg(error.databaseText());
        _strFileFault = QStringLiteral("it cannot be read (%1)").arg(error.databaseText());
    }
}

QList<CharTally> SqliteProgressStore::Tallies(const QString &sourceKey)
{
    return ReadTallies(QStringLiteral("char_tally"), sourceKey);
}

QList<CharTally> SqliteProgressStore::AlignedTallies(const QString &sourceKey)
{
    if (!_bAlignedTables) {
        _bReadWhole = true;
        return {};  // a file from before aligned scoring, read as it is
    }
    return ReadTallies(QStringLiteral("aligned_tally"), sourceKey);
}

// Reads one source's counts, or the sum over the receiving sources when the key is empty. The
// table name comes from the two callers above and goes into the text, while the key is bound as a
// value.
QList<CharTally> SqliteProgressStore::ReadTallies(const QString &table, const QString &sourceKey)
{
    QList<CharTally> tallies;
    _bReadWhole = true;
    if (!CanRead(_state) || _bNoTables)
        return tallies;
    QSqlQuery query(QSqlDatabase::database(_strConnection, false));
    query.setForwardOnly(true);
    // The same pair under several sources becomes one tally: E copied as E 5 times in "lesson/1/0"
    // and 3 times in "lesson/2/0" gives 8.
    if (sourceKey.isEmpty()) {
        // Sending practice counts what the decoder read from the key, not what
        // the learner copied by ear: it stays out of the receiving figures.
        query.prepare(QStringLiteral("SELECT sent, typed, sum(count) FROM %1"
                                     " WHERE source_key <> ? AND substr(source_key, 1, ?) <> ?"
                                     " GROUP BY sent, typed")
                          .arg(table));
        const QString sending = QString::fromLatin1(ProgressSource::kSending);
        query.addBindValue(sending);
        // The prefix compared is "sending/", 7 + 1 = 8 characters. It leaves out
        // "sending/lesson/5/0", while the first condition leaves out the bare "sending" of free
        // keying. The slash keeps a kind that merely begins with the same letters in the sum.
        query.addBindValue(int(sending.size()) + 1);
        query.addBindValue(sending + QLatin1Char('/'));
    } else {
        // No sum is needed: the primary key allows one row per source, sent and typed.
        query.prepare(QStringLiteral("SELECT sent, typed, count FROM %1 WHERE source_key = ?").arg(table));
        query.addBindValue(sourceKey);
    }
    if (!query.exec()) {
        ReadFailed(query.lastError());
        return tallies;
    }
    while (query.next())
        tallies.append(
            {char16_t(query.value(0).toInt()), char16_t(query.value(1).toInt()), query.value(2).toLongLong()});
    if (query.lastError().isValid())
        ReadFailed(query.lastError());
    return tallies;
}

// --- Instant Recognition's answers and the pileup's runs -------------------------------

namespace {
// The columns AnswerFrom reads, in its order.
const char *const kAnswerColumns =
    "id, answered_at_ms, run_started_at_ms, source, lesson, item, typed, correct, response_ms";

// Reads by position, so kAnswerColumns and these numbers have to change together.
AnswerRecord AnswerFrom(const QSqlQuery &query)
{
    AnswerRecord a;
    a.id = query.value(0).toLongLong();
    a.answeredAtMs = query.value(1).toLongLong();
    a.runStartedAtMs = query.value(2).toLongLong();
    a.source = query.value(3).toString();
    a.lesson = query.value(4).toInt();
    a.item = query.value(5).toString();
    a.typed = query.value(6).toString();
    a.correct = query.value(7).toInt() != 0;
    // NULL is tested first because toInt would make it 0, and a missed answer would then count as
    // the fastest one.
    a.responseMs = query.value(8).isNull() ? -1 : query.value(8).toInt();
    return a;
}
}  // namespace

// Shared by the answers and the pileup runs. One INSERT is a transaction of its own in SQLite, so
// there is no BEGIN or ROLLBACK. The id is set only on success. Unlike Record, a failure here is
// only reported through Fail, and the file is not set aside.
bool SqliteProgressStore::WriteRow(const QString &statement, const QVariantList &values, int64_t *id)
{
    if (_state == State::Unavailable)
        Open();
    if (!CanRecord(_state) || !_bLaterTables)
        return false;
    QSqlQuery row(QSqlDatabase::database(_strConnection, false));
    row.prepare(statement);
    for (const QVariant &value : values)
        row.addBindValue(value);
    if (!row.exec())
        return Fail(QStringLiteral("Progress is not recorded: the progress file cannot be written."), row.lastError());
    *id = row.lastInsertId().toLongLong();
    return true;
}

bool SqliteProgressStore::RecordAnswer(AnswerRecord &answer)
{
    // A null QString is bound as NULL, which the NOT NULL columns would refuse; COALESCE stores an
    // empty text instead. A negative response time is the reverse case: it becomes NULL on
    // purpose, so that the medians skip it.
    return WriteRow(
        QStringLiteral("INSERT INTO answer (answered_at_ms, run_started_at_ms, source, lesson, item, typed,"
                       " correct, response_ms) VALUES (?, ?, ?, ?, COALESCE(?, ''), COALESCE(?, ''), ?, ?)"),
        {QVariant(qlonglong(answer.answeredAtMs)), QVariant(qlonglong(answer.runStartedAtMs)), QVariant(answer.source),
         QVariant(answer.lesson), QVariant(answer.item), QVariant(answer.typed), QVariant(answer.correct ? 1 : 0),
         answer.responseMs < 0 ? QVariant(QMetaType::fromType<int>()) : QVariant(answer.responseMs)},
        &answer.id);
}

// Gives the answers from sinceMs on, that moment included, in time order; answers of the same
// millisecond follow by id.
QList<AnswerRecord> SqliteProgressStore::Answers(int64_t sinceMs)
{
    QList<AnswerRecord> answers;
    _bReadWhole = true;
    if (!CanRead(_state) || _bNoTables || !_bLaterTables)
        return answers;  // a file from before answers were kept, read as it is
    QSqlQuery query(QSqlDatabase::database(_strConnection, false));
    query.setForwardOnly(true);
    query.prepare(QStringLiteral("SELECT %1 FROM answer NOT INDEXED WHERE answered_at_ms >= ?"
                                 " ORDER BY answered_at_ms, id")
                      .arg(QLatin1String(kAnswerColumns)));
    query.addBindValue(qlonglong(sinceMs));
    if (!query.exec()) {
        ReadFailed(query.lastError());
        return answers;
    }
    while (query.next())
        answers.append(AnswerFrom(query));
    if (query.lastError().isValid())
        ReadFailed(query.lastError());
    return answers;
}

// Works in three rounds: counts per item, then the median and the last answers of each character,
// then the medians per run. A query that fails ends it with what has been gathered so far and the
// read marked as not whole, so a partial digest may still be unsorted.
AnswerDigest SqliteProgressStore::Digest(int window)
{
    // Counts come from one pass over an index; each median and each
    // character's recent answers from a seek into one (answer_by_item,
    // answer_by_item_time, answer_by_run), so a hundred thousand answers
    // cost a few hundred small reads instead of a hundred thousand rows.
    AnswerDigest digest;
    _bReadWhole = true;
    if (!CanRead(_state) || _bNoTables || !_bLaterTables)
        return digest;
    const QSqlDatabase db = QSqlDatabase::database(_strConnection, false);
    // Binds by position and runs an already prepared query, which lets the loops below use the
    // same statement again with another key.
    const auto run = [this](QSqlQuery &query, const QVariantList &values) {
        for (int i = 0; i < values.size(); ++i)
            query.bindValue(i, values[i]);
        if (query.exec())
            return true;
        ReadFailed(query.lastError());
        return false;
    };
    const auto prepared = [&db](const QString &sql) {
        QSqlQuery query(db);
        query.setForwardOnly(true);
        query.prepare(sql);
        return query;
    };
    // The upper median of n values that `query` gives in order, or -1.
    const auto median = [&](QSqlQuery &query, const QVariant &key, int n) {
        // The offset n / 2 counts from 0. Of 300, 400, 500 and 900 ms, n = 4 skips two and gives
        // 500; with three values it skips one and gives the middle. n must count the timed answers
        // only, as the queries leave out NULL; the total could point past the last row.
        if (n <= 0 || !run(query, {key, n / 2}) || !query.next())
            return -1;
        return query.value(0).toInt();
    };

    // COUNT(*) counts every answer and COUNT(response_ms) only those with a time: 10 answers of
    // which 2 came too late give 10 and 8.
    QSqlQuery counts =
        prepared(QStringLiteral("SELECT item, COUNT(*), SUM(correct), COUNT(response_ms) FROM answer GROUP BY item"));
    if (!run(counts, {}))
        return digest;
    // Runs beside digest.chars: entry c is the timed count of character c. Both grow together, so
    // the characters may be sorted only after the medians have been read.
    QList<int> timedOf;
    while (counts.next()) {
        const QString item = counts.value(0).toString();
        if (item.size() != 1)
            continue;  // words, calls and characters beyond the basic plane
        // The -1 stands until the median is read below, and stays for a character without a timed
        // answer.
        digest.chars.append({item.at(0).unicode(), counts.value(1).toInt(), counts.value(2).toInt(), -1});
        timedOf.append(counts.value(3).toInt());
    }
    if (counts.lastError().isValid()) {
        ReadFailed(counts.lastError());
        return digest;
    }

    QSqlQuery charMedian = prepared(QStringLiteral(
        "SELECT response_ms FROM answer WHERE item = ? AND response_ms IS NOT NULL ORDER BY response_ms LIMIT 1 OFFSET ?"));
    // Newest first, so that the limit keeps the latest answers. The order is turned round by the
    // sort after the loop.
    QSqlQuery lastOf =
        prepared(QStringLiteral("SELECT %1 FROM answer WHERE item = ? ORDER BY answered_at_ms DESC, id DESC LIMIT ?")
                     .arg(QLatin1String(kAnswerColumns)));
    for (qsizetype c = 0; c < digest.chars.size(); ++c) {
        const QString item(QChar(digest.chars[c].ch));
        digest.chars[c].medianMs = median(charMedian, item, timedOf[c]);
        // A window of 0 or less is taken as 1, since SQLite reads a negative limit as no limit and
        // would return every answer.
        if (!run(lastOf, {item, std::max(window, 1)}))
            return digest;
        while (lastOf.next())
            digest.recent.append(AnswerFrom(lastOf));
    }
    std::sort(digest.chars.begin(), digest.chars.end(),
              [](const AnswerDigest::CharFigures &a, const AnswerDigest::CharFigures &b) { return a.ch < b.ch; });
    // The answers were gathered character by character. This merges them into one time order, with
    // the id deciding between answers of the same millisecond.
    std::sort(digest.recent.begin(), digest.recent.end(), [](const AnswerRecord &a, const AnswerRecord &b) {
        return std::pair(a.answeredAtMs, a.id) < std::pair(b.answeredAtMs, b.id);
    });

    QSqlQuery runs = prepared(QStringLiteral(
        "SELECT run_started_at_ms, COUNT(response_ms) FROM answer GROUP BY run_started_at_ms ORDER BY run_started_at_ms"));
    if (!run(runs, {}))
        return digest;
    QSqlQuery runMedian = prepared(QStringLiteral(
        "SELECT response_ms FROM answer WHERE run_started_at_ms = ? AND response_ms IS NOT NULL ORDER BY response_ms"
        " LIMIT 1 OFFSET ?"));
    while (runs.next()) {
        const qlonglong start = runs.value(0).toLongLong();
        const int timed = runs.value(1).toInt();
        // A run in which no answer came in time has no median and is left out instead of appearing
        // with -1.
        if (timed > 0)
            digest.runs.append({start, timed, median(runMedian, start, timed)});
    }
    // Checked after the loop, because next() returns false both at the end and on an error.
    if (runs.lastError().isValid())
        ReadFailed(runs.lastError());
    return digest;
}

bool SqliteProgressStore::RecordPileupRun(PileupRunRecord &run)
{
    // The values stand in the order of the columns named in the statement. WriteRow puts the new
    // row's number into run.id.
    return WriteRow(
        QStringLiteral("INSERT INTO pileup_run (started_at, seconds, exchange, activity, speed_wpm, contacts,"
                       " correct, busted_calls, busted_exchanges) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
        {QVariant(qlonglong(run.startedAtSec)), QVariant(run.seconds), QVariant(run.exchange), QVariant(run.activity),
         QVariant(run.speedWpm), QVariant(run.contacts), QVariant(run.correct), QVariant(run.bustedCalls),
         QVariant(run.bustedExchanges)},
        &run.id);
}

// Gives the runs from oldest to newest. A file from before these runs were kept gives an empty
// list with the read marked whole, since nothing failed.
QList<PileupRunRecord> SqliteProgressStore::PileupRuns()
{
    QList<PileupRunRecord> runs;
    _bReadWhole = true;
    if (!CanRead(_state) || _bNoTables || !_bLaterTables)
        return runs;
    QSqlQuery query(QSqlDatabase::database(_strConnection, false));
    query.setForwardOnly(true);
    if (!query.exec(QStringLiteral("SELECT id, started_at, seconds, exchange, activity, speed_wpm, contacts, correct,"
                                   " busted_calls, busted_exchanges FROM pileup_run ORDER BY started_at, id"))) {
        ReadFailed(query.lastError());
        return runs;
    }
    // The positions follow the column list of the SELECT above, so a column added there belongs at
    // the end or shifts the numbers here.
    while (query.next()) {
        PileupRunRecord r;
        r.id = query.value(0).toLongLong();
        r.startedAtSec = query.value(1).toLongLong();
        r.seconds = query.value(2).toInt();
        r.exchange = query.value(3).toString();
        r.activity = query.value(4).toInt();
        r.speedWpm = query.value(5).toInt();
        r.contacts = query.value(6).toInt();
        r.correct = query.value(7).toInt();
        r.bustedCalls = query.value(8).toInt();
        r.bustedExchanges = query.value(9).toInt();
        runs.append(std::move(r));
    }
    if (query.lastError().isValid())
        ReadFailed(query.lastError());
    return runs;
}
