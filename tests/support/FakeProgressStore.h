#pragma once
// A progress store held in memory, for tests. It keeps whole records (with
// their aligned texts), counts tallies the way the real store does, and can
// be told to refuse writes or to start in any state.

#include "training/progress/IProgressStore.h"

#include <QList>

class FakeProgressStore final : public IProgressStore {
public:
    State Open() override { return _state = _openState; }
    State CurrentState() const override { return _state; }
    QString Problem() const override { return _strProblem; }
    bool Record(SessionRecord &record) override;
    QList<SessionRecord> Sessions() override;
    QList<CharTally> Tallies(const QString &sourceKey = QString()) override;
    QList<CharTally> AlignedTallies(const QString &sourceKey = QString()) override;
    bool RecordAnswer(AnswerRecord &answer) override;
    QList<AnswerRecord> Answers(int64_t sinceMs = 0) override;
    bool RecordPileupRun(PileupRunRecord &run) override;
    QList<PileupRunRecord> PileupRuns() override { return _pileupRuns; }

    // What Open reports, and the problem it gives.
    void SetOpenState(State state, const QString &problem = QString())
    {
        _openState = state;
        _strProblem = problem;
    }
    void SetWritesFail(bool fail) { _bWritesFail = fail; }
    // Every kept record, with its aligned texts, in the order recorded.
    const QList<SessionRecord> &Records() const { return _records; }

private:
    State _openState = State::Ready;
    State _state = State::Unavailable;
    QString _strProblem;
    bool _bWritesFail = false;
    QList<SessionRecord> _records;
    QList<AnswerRecord> _answers;
    QList<PileupRunRecord> _pileupRuns;
};
