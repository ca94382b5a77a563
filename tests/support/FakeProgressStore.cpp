/*
 * Keeps records in lists and computes tallies afresh on each query. The state starts as
 * Unavailable, so writes are refused until Open has set one that allows recording. Refused writes
 * leave both the lists and the caller's record unchanged.
 */
#include "support/FakeProgressStore.h"

#include <QMap>
#include <algorithm>

bool FakeProgressStore::Record(SessionRecord &record)
{
    if ((_state != State::Ready && _state != State::Recreated) || _bWritesFail)
        return false;
    // The id is set before the copy is appended, so caller and store hold the same one; ids start
    // at 1.
    record.id = _records.size() + 1;
    _records.append(record);
    return true;
}

QList<SessionRecord> FakeProgressStore::Sessions()
{
    QList<SessionRecord> sessions = _records;
    // Stable, so sessions that started in the same second stay in the order recorded.
    std::stable_sort(sessions.begin(), sessions.end(),
                     [](const SessionRecord &a, const SessionRecord &b) { return a.startedAtSec < b.startedAtSec; });
    for (SessionRecord &s : sessions) {
        // Works on the copy: the aligned data is dropped from the result but stays in _records.
        s.sentAligned.clear();
        s.typedAligned.clear();
        s.alignedTallies.clear();
    }
    return sessions;
}

QList<CharTally> FakeProgressStore::Tallies(const QString &sourceKey)
{
    QMap<std::pair<char16_t, char16_t>, int64_t> counts;
    for (const SessionRecord &r : _records) {
        if (!sourceKey.isEmpty() && r.source.Key() != sourceKey)
            continue;
        // An empty key means every source except sending ones, which are counted only when asked
        // for by key.
        if (sourceKey.isEmpty() && r.source.IsSending())
            continue;
        // Pairs K/K, K/R, K/K give K/K 2 and K/R 1; the map returns them ordered by sent, then
        // typed.
        for (const AlignedPair &p : r.Pairs())
            ++counts[{p.sent, p.typed}];
    }
    QList<CharTally> tallies;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        tallies.append({it.key().first, it.key().second, it.value()});
    return tallies;
}

QList<CharTally> FakeProgressStore::AlignedTallies(const QString &sourceKey)
{
    QMap<std::pair<char16_t, char16_t>, int64_t> counts;
    for (const SessionRecord &r : _records) {
        if ((!sourceKey.isEmpty() && r.source.Key() != sourceKey) || (sourceKey.isEmpty() && r.source.IsSending()))
            continue;
        // These tallies already carry counts, so they are added up rather than counted one by one.
        for (const CharTally &t : r.alignedTallies)
            counts[{t.sent, t.typed}] += t.count;
    }
    QList<CharTally> tallies;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        tallies.append({it.key().first, it.key().second, it.value()});
    return tallies;
}

bool FakeProgressStore::RecordAnswer(AnswerRecord &answer)
{
    if (!CanRecord(_state) || _bWritesFail)
        return false;
    answer.id = _answers.size() + 1;
    _answers.append(answer);
    return true;
}

QList<AnswerRecord> FakeProgressStore::Answers(int64_t sinceMs)
{
    QList<AnswerRecord> answers;
    for (const AnswerRecord &a : std::as_const(_answers))
        if (a.answeredAtMs >= sinceMs)
            answers.append(a);
    return answers;
}

bool FakeProgressStore::RecordPileupRun(PileupRunRecord &run)
{
    if (!CanRecord(_state) || _bWritesFail)
        return false;
    run.id = _pileupRuns.size() + 1;
    _pileupRuns.append(run);
    return true;
}
