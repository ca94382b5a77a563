/*
 * A result passes from Take into the waiting list and through Write into the store. Write is also
 * the way in for a retry, so readiness, the disk space messages and the next retry are handled in
 * one place. Counting the results taken against those still waiting shows which are stored, and
 * their lessons are then checked again.
 */
#include "training/progress/ResultRetry.h"

#include "training/progress/ProgressReport.h"

#include <algorithm>

void ResultRetry::Take(const SessionRecord &result, IProgressStore &store)
{
    const bool lesson = result.source.IsLesson();
    // Asked before the result is added: afterwards the store could no longer tell a lesson that
    // was ready already from one this result made ready.
    const bool readyBefore =
        lesson && progressreport::ReadyForLesson(store.Sessions(), result.source.lesson, result.source.charMode);
    if (lesson && !readyBefore)
        _checks.push_back({_iTaken, result.source.lesson, result.source.charMode});
    ++_iTaken;
    _results.Add(result);
    Write(store);
}

void ResultRetry::Retry(IProgressStore &store)
{
    _bRetryDue = false;
    Write(store);
}

void ResultRetry::Write(IProgressStore &store)
{
    const int left = _results.WriteInto(store);
    TellReady(store);
    if (left > 0 && _results.WaitsForSpace() && !_bSpaceTold) {
        _bSpaceTold = true;
        if (onSay)
            onSay(QString::fromLatin1(kWaitingForSpaceText));
    } else if (left == 0 && _bSpaceTold) {
        _bSpaceTold = false;
        if (onSay)
            onSay(QString::fromLatin1(kWrittenAfterWaitText));
    }
    // At most one retry is outstanding. Results taken meanwhile join the same wait.
    if (left == 0 || _bRetryDue)
        return;
    _bRetryDue = true;
    if (onRetryAfter)
        onRetryAfter(kRetryAfter);
}

void ResultRetry::TellReady(IProgressStore &store)
{
    // Results are written in the order taken: those before `written` are in.
    const int64_t written = _iTaken - _results.Count();
    // With 5 taken and 2 waiting, written is 3: the checks numbered 0, 1 and 2 are in. The
    // partition is stable, so lessons are told in the order taken.
    const auto in = std::stable_partition(_checks.begin(), _checks.end(),
                                          [written](const ReadyCheck &c) { return c.taken < written; });
    if (in == _checks.begin())
        return;
    const QList<SessionRecord> sessions = store.Sessions();
    std::vector<std::pair<int, int>> told;  // one word per lesson, however many of its results came in
    for (auto it = _checks.begin(); it != in; ++it) {
        const std::pair<int, int> lesson{it->lesson, it->charMode};
        if (std::find(told.begin(), told.end(), lesson) != told.end())
            continue;
        const std::optional<int> next = progressreport::ReadyForLesson(sessions, it->lesson, it->charMode);
        if (!next)
            continue;
        told.push_back(lesson);
        if (onReady)
            onReady(*next);
    }
    _checks.erase(_checks.begin(), in);
}

QString ResultRetry::Close(IProgressStore &store)
{
    if (_results.IsEmpty() || _results.WriteInto(store) == 0)
        return QString();
    return QStringLiteral("%1 compared session(s) were not recorded. %2").arg(_results.Count()).arg(_results.Problem());
}
