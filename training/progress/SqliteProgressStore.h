#pragma once
// The progress store in an SQLite file, through Qt SQL.
//
// 1. Open makes the folder, opens the file with a short busy timeout (a copy
//    of Telvaro holding a lock makes recording fail at once rather than hold
//    the window), reads PRAGMA user_version and migrates step by step up to
//    kSchemaVersion inside one transaction.
// 2. A file that is not a database, or is damaged, is renamed aside with a
//    time stamp ("progress.sqlite.damaged-20261215T121500Z") and a new one is
//    started. A file of a newer version is left untouched and nothing is
//    recorded. A file that cannot be opened or written leaves the store
//    Unavailable.
// 3. The journal is a write-ahead log with synchronous=NORMAL: each Record is
//    one transaction, so a process killed while writing loses at most the
//    result it was writing.
// 4. Record inserts the session and adds its aligned pairs to char_tally, the
//    running count per (source, sent, typed); reports read those counts
//    instead of walking every session's pairs.
// 5. The aligned score of a session goes to session_aligned and its tally to
//    aligned_tally, in the same transaction (WriteAligned); a session with no
//    session_aligned row was recorded before aligned scoring (version 3).
//
// A connection belongs to the thread that opened it; use one store per thread.

#include "training/progress/IProgressStore.h"

#include <QString>
#include <QtGlobal>
#include <memory>

class QSqlDatabase;
class QSqlError;

class SqliteProgressStore final : public IProgressStore {
public:
    static constexpr int kSchemaVersion = 3;
    static constexpr int kBusyTimeoutMs = 40;

    explicit SqliteProgressStore(const QString &path);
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
    QList<CharTally> AlignedTallies(const QString &sourceKey = QString()) override;

    QString Path() const { return _strPath; }
    // Where a damaged file was set aside by the last Open; empty when none.
    QString SetAsidePath() const { return _strSetAside; }

private:
    enum class OpenResult { Ok, Damaged, Failed };
    OpenResult OpenConnection();
    void CloseConnection();
    bool Migrate(int fromVersion);
    bool SetAside();
    bool Fail(const QString &problem, const QSqlError &error);
    bool IsDamage(const QSqlError &error) const;
    bool WriteRecord(SessionRecord &record);
    bool WriteAligned(qlonglong sessionId, const SessionRecord &record, QSqlError *error);
    QList<CharTally> ReadTallies(const QString &table, const QString &sourceKey);

    QString _strPath;
    QString _strConnection;
    QString _strProblem;
    QString _strSetAside;
    State _state = State::Unavailable;
    bool _bOpened = false;
    bool _bDamageSeen = false;  // the last write met a damaged file
};
