#pragma once
// The progress store in an SQLite file, through Qt SQL.
//
// 1. Open (ReadWrite) makes the folder and opens the file with a busy timeout
//    of a few seconds: another copy of Telvaro writing at the same moment is
//    waited for (the store works on a thread of its own, so the window never
//    waits). A file or folder that cannot be written is opened ReadOnly
//    instead: its history is read, nothing is recorded.
// 2. At every open PRAGMA integrity_check reads the whole file and holds
//    every index against its table (about 0.1 s for 50 MB). A file that is
//    not a database, or is damaged, is renamed aside with a time stamp
//    ("progress.sqlite.damaged-20261215T121500Z") and a new one is started;
//    a file whose tables are whole but an index is not (a page of it written
//    back from before, a lost write) has its indexes rebuilt (REINDEX) and
//    is kept. Read only, either is damage, told and not read.
// 3. PRAGMA user_version tells the schema version. The tables and columns
//    are checked against those that the schema steps below make up to that
//    version (run on an in-memory database), so a file of another program,
//    one missing a column or one whose version is below zero (which no
//    Telvaro writes) is WrongFormat and left untouched; so is a file of a
//    newer version (NewerSchema). A file without any table (one whose
//    first open met a full disk) is simply new. The file is then migrated
//    step by step up to kSchemaVersion inside one transaction; a new schema
//    change is one more step in kSchemaSteps and nothing else.
// 4. The journal is a write-ahead log with synchronous=NORMAL: each Record is
//    one transaction, so a process killed while writing loses at most the
//    result it was writing.
// 5. Record inserts the session and adds its aligned pairs to char_tally, the
//    running count per (source, sent, typed); reports read those counts
//    instead of walking every session's pairs. A store whose open failed
//    (locked, disk full) opens again at the next Record. A write refused for
//    a full disk says so (WaitsForSpace) until the next write.
// 6. Access::ReadOnly (the command line's readers) changes nothing at all:
//    no folder, no migration, no journal switch, no file set aside; a file
//    without a write-ahead log is opened immutable, so not even the log's
//    side files appear (so too for a file opened ReadOnly because it cannot
//    be written). Older versions are read as they are. A file with a journal
//    of either kind beside it is read through SQLite's locks instead: a
//    rollback journal left by a writer that was cut off is hot, and since a
//    reader may not roll it back, the file is not read at all and the
//    journal is named (HotJournalFound); the next read-write open rolls it
//    back.
// 7. A read that stops short (Sessions, Tallies) says so: LastReadWhole.
//    Sessions and Answers read their tables themselves (NOT INDEXED) and
//    sort what they read, so an index that lost entries never hides rows.
// 8. The aligned score of a session goes to session_aligned and its tally to
//    aligned_tally, in the same transaction (WriteAligned); a session with no
//    session_aligned row was recorded before aligned scoring (version 3).
// 9. Instant Recognition's answers (table answer) and the pileup trainer's
//    runs (pileup_run) are single rows, each written on its own (version 4).
//    Digest has the database sort and pick the medians and the recent
//    answers (window functions), so only a few hundred rows come back.
//
// A connection belongs to the thread that opened it; use one store per thread.

#include "training/progress/IProgressStore.h"

#include <QSet>
#include <QString>
#include <QVariantList>
#include <QtGlobal>
#include <memory>

class QSqlDatabase;
class QSqlError;

class SqliteProgressStore final : public IProgressStore {
public:
    static constexpr int kSchemaVersion = 4;
    static constexpr int kBusyTimeoutMs = 5000;

    enum class Access { ReadWrite, ReadOnly };

    explicit SqliteProgressStore(const QString &path, Access access = Access::ReadWrite,
                                 int busyTimeoutMs = kBusyTimeoutMs);
    ~SqliteProgressStore() override;

    SqliteProgressStore(const SqliteProgressStore &) = delete;
    SqliteProgressStore &operator=(const SqliteProgressStore &) = delete;

    // progress.sqlite in the application's data folder.
    static QString DefaultPath();

    State Open() override;
    State CurrentState() const override { return _state; }
    QString Problem() const override { return _strProblem; }
    bool Record(SessionRecord &record) override;
    QList<SessionRecord> Sessions() override;
    QList<CharTally> Tallies(const QString &sourceKey = QString()) override;
    bool LastReadWhole() const override { return _bReadWhole; }
    bool WaitsForSpace() const override { return _bNoSpace; }
    QList<CharTally> AlignedTallies(const QString &sourceKey = QString()) override;
    bool RecordAnswer(AnswerRecord &answer) override;
    QList<AnswerRecord> Answers(int64_t sinceMs = 0) override;
    AnswerDigest Digest(int window) override;
    bool RecordPileupRun(PileupRunRecord &run) override;
    QList<PileupRunRecord> PileupRuns() override;

    QString Path() const { return _strPath; }
    // Where a damaged file was set aside by the last Open; empty when none.
    QString SetAsidePath() const { return _strSetAside; }
    // What is wrong with the file itself (damaged, not a progress file, from
    // a newer version), for a message that names it; empty when nothing.
    QString FileFault() const { return _strFileFault; }

private:
    enum class OpenResult { Ok, Damaged, Failed };
    OpenResult OpenConnection();
    OpenResult CheckFile(QSqlDatabase &db, int &version);
    void CloseConnection();
    bool Migrate(int fromVersion);
    bool SetAside();
    bool Fail(const QString &problem, const QSqlError &error);
    bool IsDamage(const QSqlError &error) const;
    bool IsHotJournal(const QSqlError &error) const;
    void HotJournalFound();
    bool WriteRecord(SessionRecord &record);
    bool ReadOnly() const { return _access == Access::ReadOnly || _bWriteRefused; }
    void ReadFailed(const QSqlError &error);
    bool WriteAligned(qlonglong sessionId, const SessionRecord &record, QSqlError *error);
    QList<CharTally> ReadTallies(const QString &table, const QString &sourceKey);
    bool WriteRow(const QString &statement, const QVariantList &values, int64_t *id);

    QString _strPath;
    QString _strConnection;
    Access _access;
    int _iBusyTimeoutMs;
    QString _strProblem;
    QString _strFileFault;
    QString _strSetAside;
    State _state = State::Unavailable;
    bool _bOpened = false;
    bool _bWriteRefused = false;  // the file or its folder cannot be written
    bool _bNoTables = false;      // a file not yet given its tables, read only
    bool _bDamageSeen = false;    // the last write met a damaged file
    bool _bReadWhole = true;
    bool _bNoSpace = false;  // the last write met a full disk
    QSet<QString> _sessionColumns;
    bool _bAlignedTables = false;  // the file has session_aligned and aligned_tally
    bool _bLaterTables = false;    // the file has answer and pileup_run
};
