#pragma once
// The window's side of progress: every compared session is recorded, the
// Progress button opens the Progress view, and Favour Weak Characters turns
// the weighted draw of the lessons on and off.
//
// 1. The progress store (progress.sqlite in the data folder) lives on its own
//    thread (ProgressWorker); recording and reading are queued there, so the
//    window never waits on the disk.
// 2. Trouble with the file (cannot be opened, read-only, damaged and set
//    aside, from a newer Telvaro, not a progress file) is told once in the
//    status bar, and practice goes on. A result that cannot be written now
//    (another copy writing, a full disk) waits and is tried again every few
//    seconds; only what still waits when the window closes is lost, and said.
//    A full disk is said once in the status bar (kWaitingForSpace), and the
//    write once it is done (kWrittenAfterWait). ResultRetry keeps these
//    rules, on the store's thread; "Ready for Lesson N" is said as the
//    result that makes it true is in the store.
// 3. After every recorded result, and when Favour Weak Characters is turned
//    on, the character histories (the lessons' tallies and Instant
//    Recognition's recent answers, with their response times) are read back
//    for it, and an open Progress view is refreshed. The store is first
//    opened by whatever needs it first; at start only when Course Mode is on.
// 4. The Progress view judges "mastered" by the rule in the settings
//    (responsereport::MasteryRule), read at each refresh.
// 5. Course Mode (a check box beside them, see CourseMode) learns at each
//    refresh which lessons are ready for the next, and asks at Start Lesson.
// 6. Instant Recognition's answers and the pileup's runs are written and
//    read on the same thread (RecordAnswer, RecordPileupRun,
//    ReadRecentAnswers); the outcome comes back on the window's thread.

#include "training/progress/IProgressStore.h"
#include "training/progress/ResultRetry.h"

#include <QString>
#include <functional>
#include <memory>

class CommandTable;
class CourseMode;
class IMessageBox;
class IProfileStore;
class IPracticeView;
class PracticeSession;
class QWidget;

class ProgressCommands {
public:
    using StoreFactory = std::function<std::unique_ptr<IProgressStore>()>;

    inline static const QString kWaitingForSpace = QString::fromLatin1(ResultRetry::kWaitingForSpaceText);
    inline static const QString kWrittenAfterWait = QString::fromLatin1(ResultRetry::kWrittenAfterWaitText);

    // The store comes from the factory (the real file by default); results are
    // handed back on window's thread, the Progress view opens over it.
    ProgressCommands(PracticeSession &session, IPracticeView &view, QWidget &window, StoreFactory factory = {});
    ~ProgressCommands();

    void Install(CommandTable &table);

    void OnBtProgress();

    // Course Mode: the settings it is kept in, the message box it asks in,
    // and how the next lesson is made the current one. Before Install.
    void EnableCourseMode(IProfileStore &store, IMessageBox &messages,
                          std::function<void(int lessonIndex)> selectLesson);
    const CourseMode *Course() const;
    // Told on the window's thread whether the store kept a record and, if not, why.
    using Told = std::function<void(bool kept, const QString &problem)>;
    // Writes one answer.
    void RecordAnswer(const AnswerRecord &answer, Told told);
    // Writes one pileup run.
    void RecordPileupRun(const PileupRunRecord &run, Told told);
    // Reads each character's last answers (weakcharacters::kRecentAnswers
    // of them) among those recorded since sinceMs (ms since 1970 UTC), in
    // time order: all that its weights are made of.
    void ReadRecentAnswers(int64_t sinceMs, std::function<void(const QList<AnswerRecord> &)> done);

private:
    // Has the store's thread do the write, then tells its outcome.
    void Keep(std::function<bool(IProgressStore &)> write, Told told);

    struct Progress;
    std::shared_ptr<Progress> _progress;
};
