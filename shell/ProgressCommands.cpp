#include "shell/ProgressCommands.h"
#include "shell/WindowPlacement.h"

#include "training/CommandIds.h"
#include "training/CommandTable.h"
#include "training/IAnnouncer.h"
#include "training/IPracticeView.h"
#include "training/PracticeSession.h"
#include "training/progress/CourseMode.h"
#include "training/progress/PendingResults.h"
#include "training/progress/ProgressReport.h"
#include "training/progress/ProgressWorker.h"
#include "training/progress/SqliteProgressStore.h"
#include "training/progress/ui/ProgressView.h"

#include <QPointer>
#include <QSet>
#include <QWidget>
#include <chrono>
#include <cstdio>
#include <optional>

namespace {
// Results not yet written; touched on the worker thread only.
struct Waiting {
    PendingResults results;
    bool retryDue = false;
    bool spaceTold = false;                    // "waits for disk space" said, not yet followed by "recorded"
    std::function<void(const QString &)> say;  // shows a line in the status bar, from any thread
};
constexpr std::chrono::seconds kRetryAfter{2};

// Writes what waits; while something is left, tries again a little later. A
// full disk is said once while it lasts, and so is the write once it is done.
void WriteWaiting(ProgressWorker *worker, const std::shared_ptr<Waiting> &waiting, IProgressStore &store)
{
    const int left = waiting->results.WriteInto(store);
    if (left > 0 && waiting->results.WaitsForSpace() && !waiting->spaceTold) {
        waiting->spaceTold = true;
        if (waiting->say)
            waiting->say(ProgressCommands::kWaitingForSpace);
    } else if (left == 0 && waiting->spaceTold) {
        waiting->spaceTold = false;
        if (waiting->say)
            waiting->say(ProgressCommands::kWrittenAfterWait);
    }
    if (left == 0 || waiting->retryDue)
        return;
    waiting->retryDue = true;
    worker->PostAfter(kRetryAfter, [worker, waiting](IProgressStore &s) {
        waiting->retryDue = false;
        WriteWaiting(worker, waiting, s);
    });
}
}  // namespace

struct ProgressCommands::Progress {
    PracticeSession &session;
    IPracticeView &view;
    QWidget &window;  // receives the results on its thread; the Progress view's parent
    std::unique_ptr<ProgressWorker> worker;
    QPointer<ProgressView> progressView;
    QSet<QString> told;  // problems already shown in the status bar
    std::shared_ptr<Waiting> waiting = std::make_shared<Waiting>();
    IProfileStore *settings = nullptr;  // the mastery rule's; none: the defaults
    std::unique_ptr<CourseMode> course;

    ~Progress()
    {
        if (!worker)
            return;
        // One last try for what waits; what is still left now is lost, and said.
        worker->Post([waiting = waiting](IProgressStore &store) {
            if (waiting->results.IsEmpty() || waiting->results.WriteInto(store) == 0)
                return;
            std::fprintf(stderr, "telvaro: %d compared session(s) were not recorded. %s\n",
                         waiting->results.Count(), waiting->results.Problem().toLocal8Bit().constData());
        });
        worker.reset();
    }

    void Tell(const QString &problem)
    {
        if (problem.isEmpty() || told.contains(problem))
            return;
        told.insert(problem);
        view.ShowActivity(problem);
    }
};

namespace {
// Reads the histories (and, with a view open, its snapshot) and hands them to
// the window. Jobs hold the state weakly: the worker must never be destroyed
// on its own thread.
template <class State>
void Refresh(const std::shared_ptr<State> &progress, bool withSnapshot)
{
    std::weak_ptr<State> weak = progress;
    QWidget *window = &progress->window;
    const responsereport::MasteryRule rule =
        progress->settings ? responsereport::MasteryRule::Load(*progress->settings) : responsereport::MasteryRule{};
    const bool withCourse = progress->course && progress->course->On();
    progress->worker->Post([weak, window, withSnapshot, withCourse, rule](IProgressStore &store) {
        const auto histories = weakcharacters::Merged(progressreport::CharHistories(store.AlignedTallies()),
                                                      weakcharacters::HistoryFromAnswers(
                                                          store.Digest(weakcharacters::kRecentAnswers).recent));
        // Trouble of the file itself is told; a write that waits for another
        // try is not (it is told only if it is still waiting at the close).
        const IProgressStore::State state = store.CurrentState();
        const QString problem = state == IProgressStore::State::Recreated || !IProgressStore::CanRecord(state)
                                    ? store.Problem()
                                    : QString();
        std::optional<progressreport::Snapshot> snapshot;
        if (withSnapshot)
            snapshot = progressreport::LoadSnapshot(store, rule);
        std::optional<CourseMode::Ready> ready;
        if (withCourse && IProgressStore::CanRead(store.CurrentState()))
            ready = CourseMode::ReadyLessons(snapshot ? snapshot->sessions : store.Sessions());
        ProgressWorker::Deliver(window, [weak, histories, problem, snapshot, ready]() mutable {
            const std::shared_ptr<State> progress = weak.lock();
            if (!progress)
                return;
            progress->session.SetCharHistory(histories);
            if (ready && progress->course)
                progress->course->SetReady(std::move(*ready));
            progress->Tell(problem);
            if (snapshot && progress->progressView)
                progress->progressView->ShowSnapshot(std::move(*snapshot));
        });
    });
}
}  // namespace

ProgressCommands::ProgressCommands(PracticeSession &session, IPracticeView &view, QWidget &window,
                                   StoreFactory factory)
{
    if (!factory)
        factory = [] { return std::make_unique<SqliteProgressStore>(SqliteProgressStore::DefaultPath()); };
    _progress = std::shared_ptr<Progress>(new Progress{session, view, window, nullptr, {}, {}});
    _progress->worker = std::make_unique<ProgressWorker>(std::move(factory));
}

ProgressCommands::~ProgressCommands()
{
    _progress->session.SetResultSink({});
    _progress->session.SetBeforeLesson({});
}

void ProgressCommands::Install(CommandTable &table)
{
    // The store is opened at start only for a rule that reads it then;
    // otherwise at the first result, view or weighted draw.
    if (_progress->course && _progress->course->On())
        Refresh(_progress, false);

    std::weak_ptr<Progress> weak = _progress;
    _progress->waiting->say = [weak, window = &_progress->window](const QString &text) {
        ProgressWorker::Deliver(window, [weak, text] {
            if (const std::shared_ptr<Progress> progress = weak.lock())
                progress->view.ShowActivity(text);
        });
    };
    _progress->session.SetResultSink([weak](const SessionRecord &result) {
        const std::shared_ptr<Progress> progress = weak.lock();
        if (!progress)
            return;
        // A result the store cannot take now (another copy writing, a full
        // disk) waits and is tried again until written or the window closes.
        ProgressWorker *worker = progress->worker.get();
        QWidget *window = &progress->window;
        progress->worker->Post([worker, waiting = progress->waiting, result, weak, window](IProgressStore &store) {
            // "Ready for Lesson N+1" is told once, as this result makes it true.
            const bool lesson = result.source.IsLesson();
            const bool readyBefore =
                lesson && progressreport::ReadyForLesson(store.Sessions(), result.source.lesson, result.source.charMode);
            waiting->results.Add(result);
            WriteWaiting(worker, waiting, store);
            if (!lesson || readyBefore)
                return;
            const std::optional<int> next =
                progressreport::ReadyForLesson(store.Sessions(), result.source.lesson, result.source.charMode);
            if (!next)
                return;
            ProgressWorker::Deliver(window, [weak, next] {
                if (const std::shared_ptr<Progress> p = weak.lock())
                    p->session.Announcer().Announce(QStringLiteral("Ready for Lesson %1").arg(*next));
            });
        });
        Refresh(progress, bool(progress->progressView));
    });

    using namespace cmd;
    PracticeSession &s = _progress->session;
    table.Add(
        ID_CH_FAVOURWEAK,
        [&s, weak] {
            s.OnChFavourWeak();
            if (const std::shared_ptr<Progress> progress = weak.lock(); progress && s._bFavourWeak)
                Refresh(progress, bool(progress->progressView));
        },
        [&s](CommandTable::State &state) { state.checked = s._bFavourWeak; });
    table.Add(ID_BT_PROGRESS, [this] { OnBtProgress(); });
    if (CourseMode *course = _progress->course.get()) {
        table.Add(
            ID_CH_COURSEMODE,
            [course, weak] {
                course->Toggle();
                if (const std::shared_ptr<Progress> progress = weak.lock(); progress && course->On())
                    Refresh(progress, bool(progress->progressView));
            },
            [course](CommandTable::State &state) { state.checked = course->On(); });
        s.SetBeforeLesson([course, &s] { course->BeforeLesson(s._iLesson, s._iCharMode); });
    }
}

void ProgressCommands::EnableCourseMode(IProfileStore &store, IMessageBox &messages,
                                        std::function<void(int lessonIndex)> selectLesson)
{
    _progress->settings = &store;
    _progress->course = std::make_unique<CourseMode>(store, messages, std::move(selectLesson));
}

const CourseMode *ProgressCommands::Course() const
{
    return _progress->course.get();
}

void ProgressCommands::OnBtProgress()
{
    const PracticeSession &session = _progress->session;
    if (!_progress->progressView) {
        _progress->progressView = new ProgressView(session._iLesson + 1, session._iCharMode, &_progress->window);
        _progress->progressView->setAttribute(Qt::WA_DeleteOnClose);
        windowplacement::PlaceBeside(_progress->progressView, &_progress->window);
    } else {
        _progress->progressView->SetCurrentLesson(session._iLesson + 1, session._iCharMode);
    }
    _progress->progressView->show();
    _progress->progressView->raise();
    _progress->progressView->activateWindow();
    Refresh(_progress, true);
}

void ProgressCommands::RecordAnswer(const AnswerRecord &answer, Told told)
{
    Keep(
        [answer](IProgressStore &store) {
            AnswerRecord record = answer;
            return store.RecordAnswer(record);
        },
        std::move(told));
}

void ProgressCommands::RecordPileupRun(const PileupRunRecord &run, Told told)
{
    Keep(
        [run](IProgressStore &store) {
            PileupRunRecord record = run;
            return store.RecordPileupRun(record);
        },
        std::move(told));
}

void ProgressCommands::Keep(std::function<bool(IProgressStore &)> write, Told told)
{
    QWidget *window = &_progress->window;
    _progress->worker->Post([write = std::move(write), window, told = std::move(told)](IProgressStore &store) {
        const bool kept = write(store);
        const QString problem = kept ? QString() : store.Problem();
        if (told)
            ProgressWorker::Deliver(window, [told, kept, problem] { told(kept, problem); });
    });
}

void ProgressCommands::ReadRecentAnswers(int64_t sinceMs, std::function<void(const QList<AnswerRecord> &)> done)
{
    QWidget *window = &_progress->window;
    _progress->worker->Post([sinceMs, window, done = std::move(done)](IProgressStore &store) {
        // The weights read no more than each character's last answers: the
        // digest seeks those instead of reading every answer since sinceMs.
        QList<AnswerRecord> answers = store.Digest(weakcharacters::kRecentAnswers).recent;
        answers.removeIf([sinceMs](const AnswerRecord &a) { return a.answeredAtMs < sinceMs; });
        ProgressWorker::Deliver(window, [done, answers] { done(answers); });
    });
}
