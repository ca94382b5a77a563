#pragma once
// Where compared sessions are kept.
//
// The product keeps them in an SQLite file (SqliteProgressStore); tests use a
// store in memory. A store that cannot keep results says why once, through
// Problem(), and every further Record returns false; practice goes on.

#include "training/progress/AnswerDigest.h"
#include "training/progress/AnswerRecord.h"
#include "training/progress/PileupRunRecord.h"
#include "training/progress/SessionRecord.h"

#include <QList>
#include <QString>

class IProgressStore {
public:
    enum class State {
        Ready,        // results are kept
        Recreated,    // the old file was unreadable, set aside, and a new one started
        NewerSchema,  // written by a newer Telvaro: left untouched, nothing recorded
        Unavailable,  // cannot be opened or read (locked, no folder, damaged while only reading)
        ReadOnly,     // the history is read, nothing is recorded (read-only file or folder)
        WrongFormat,  // not a progress file of Telvaro's: left untouched, nothing read or recorded
    };
    // Whether the sessions can be read in this state, and whether results are kept.
    static bool CanRead(State state)
    {
        return state == State::Ready || state == State::Recreated || state == State::ReadOnly;
    }
    static bool CanRecord(State state) { return state == State::Ready || state == State::Recreated; }

    virtual ~IProgressStore() = default;

    virtual State Open() = 0;
    virtual State CurrentState() const = 0;
    // One sentence for the learner about the last trouble; empty when none.
    virtual QString Problem() const = 0;

    // Keeps one result, all or nothing. Fills in record.id.
    virtual bool Record(SessionRecord &record) = 0;
    // Every session in time order, without the aligned texts.
    virtual QList<SessionRecord> Sessions() = 0;
    // Sent/typed counts over all receiving sessions (sending practice left
    // out), or over one source's (its Key()).
    virtual QList<CharTally> Tallies(const QString &sourceKey = QString()) = 0;
    // False when the last Sessions or Tallies stopped short of the end (a
    // damaged page, a failing disk): what they gave is not the whole history,
    // and Problem says why.
    virtual bool LastReadWhole() const { return true; }
    // True when the last write was refused because the disk is full: it may
    // succeed once there is space again.
    virtual bool WaitsForSpace() const { return false; }
    // The same by alignment, over the sessions scored that way (typed 0: missed).
    virtual QList<CharTally> AlignedTallies(const QString &sourceKey = QString()) = 0;

    // Instant Recognition: one answer, kept as it is given. Fills in answer.id.
    virtual bool RecordAnswer(AnswerRecord &answer)
    {
        (void)answer;
        return false;
    }
    // Every answer given at or after sinceMs (ms since 1970 UTC), in time order.
    virtual QList<AnswerRecord> Answers(int64_t sinceMs = 0)
    {
        (void)sinceMs;
        return {};
    }
    // The answers' figures for the reports, with the last `window` answers of
    // each character (AnswerDigest); worked out from Answers() unless the
    // store can ask for them more cheaply.
    virtual AnswerDigest Digest(int window) { return DigestAnswers(Answers(), window); }

    // The pileup trainer: one run's figures. Fills in run.id.
    virtual bool RecordPileupRun(PileupRunRecord &run)
    {
        (void)run;
        return false;
    }
    // Every pileup run in time order.
    virtual QList<PileupRunRecord> PileupRuns() { return {}; }
};
