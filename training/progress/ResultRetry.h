#pragma once
// Compared results on their way into the progress store: kept until the
// store takes them, tried again while it cannot, and the lesson they make
// ready told once. It lives on the store's thread and is driven by that
// thread's events: a result taken, a retry that is due, the close.
//
// 1. Take: a lesson's result first asks the store whether its lesson was
//    ready for the next already (progressreport::ReadyForLesson); then it
//    joins the results that wait (PendingResults) and all are written in
//    order.
// 2. Once the result is in the store - at once, or after it waited - a
//    lesson that is ready for the next only now is told through onReady
//    with the next lesson's number.
// 3. While something still waits (another copy writing, a full disk), one
//    retry is asked for kRetryAfter later (onRetryAfter); Retry writes again
//    and asks for the next while something is left.
// 4. A full disk is said once while it lasts (kWaitingForSpaceText), and the
//    write once it is done (kWrittenAfterWaitText), through onSay.
// 5. Close makes one last try; what is still left then is lost, and Close
//    answers a line that says so (empty when nothing was lost).

#include "training/progress/PendingResults.h"

#include <QString>
#include <chrono>
#include <cstdint>
#include <functional>
#include <vector>

class ResultRetry {
public:
    static constexpr std::chrono::seconds kRetryAfter{2};
    static constexpr const char *kWaitingForSpaceText =
        "The compared result waits for disk space: it is recorded as soon as there is room.";
    static constexpr const char *kWrittenAfterWaitText = "The compared result that waited is recorded.";

    std::function<void(const QString &)> onSay;
    std::function<void(int nextLesson)> onReady;
    std::function<void(std::chrono::milliseconds)> onRetryAfter;

    void Take(const SessionRecord &result, IProgressStore &store);
    void Retry(IProgressStore &store);
    QString Close(IProgressStore &store);

    int Waiting() const { return _results.Count(); }
    bool RetryDue() const { return _bRetryDue; }

private:
    void Write(IProgressStore &store);
    // Tells the lessons whose results are now in the store and ready.
    void TellReady(IProgressStore &store);

    struct ReadyCheck {
        int64_t taken = 0;  // the result's place among all taken
        int lesson = 0;
        int charMode = 0;
    };
    PendingResults _results;
    int64_t _iTaken = 0;
    std::vector<ReadyCheck> _checks;
    bool _bRetryDue = false;
    bool _bSpaceTold = false;  // "waits for disk space" said, not yet followed by "recorded"
};
