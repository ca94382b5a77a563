#include "shell/ProgressCommands.h"
#include "shell/WindowPlacement.h"

#include "training/CommandIds.h"
#include "training/CommandTable.h"
#include "training/IAnnouncer.h"
#include "training/IPracticeView.h"
#include "training/PracticeSession.h"
#include "training/progress/CourseMode.h"
#include "training/progress/ProgressReport.h"
#include "training/progress/ProgressWorker.h"
#include "training/progress/ResultRetry.h"
#include "training/progress/SqliteProgressStore.h"
#include "training/progress/ui/ProgressView.h"

#include <QPointer>
#include <QSet>
#include <QWidget>
#include <chrono>
#include <cstdio>
#include <optional>

struct ProgressCommands::Progress {
    PracticeSession &session;
    IPracticeView &view;
    QWidget &window;  // receives the results on its thread; the Progress view's parent
    std::unique_ptr<ProgressWorker> worker;
    QPointer<ProgressView> progressView;
    QSet<QString> told;                                                    // problems already shown in the status bar
    std::shared_ptr<ResultRetry> retry = std::make_shared<ResultRetry>();  // touched on the worker's thread only
    IProfileStore *settings = nullptr;                                     // the mastery rule's; none: the defaults
    std::unique_ptr<CourseMode> course;

    ~Progress()
    {
        if (!worker)
            return;
        // One last try for what waits; what is still left now is lost, and said.
        worker->Post([retry = retry](IProgressStore &store) {
            if (const QString lost = retry->Close(store); !lost.isEmpty())
                std::fprintf(stderr, "telvaro: %s\n", lost.toLocal8Bit().constData());
        });
        worker.reset();
    }

    void Tell(const QString &problem)
    {
        // An empty text means no problem. Each different text is shown once in the life of this
        // object, however often a refresh meets it.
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
        const auto histories = weakcharacters::Merged(
            progressreport::CharHistories(store.AlignedTallies()),
            weakcharacters::HistoryFromAnswers(store.Digest(weakcharacters::kRecentAnswers).recent));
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

ProgressCommands::ProgressCommands(PracticeSession &session, IPracticeView &view, QWidget &window, StoreFactory factory)
{
    if (!factory)
        factory = [] { return std::make_unique<SqliteProgressStore>(SqliteProgressStore::DefaultPath()); };
    _progress = std::shared_ptr<Progress>(
        new Progress{session, view, window, nullptr, {}, {}, std::make_shared<ResultRetry>(), nullptr, nullptr});
    _progress->worker = std::make_unique<ProgressWorker>(std::move(factory));
}

// The session can outlive this object, and the hook set for the start of a lesson holds a bare
// course pointer, so both hooks are removed before the course goes.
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
    // The retry's events come on the worker's thread; what it says goes to the window's.
    ResultRetry &retry = *_progress->retry;
    QWidget *window = &_progress->window;
    ProgressWorker *worker = _progress->worker.get();
    retry.onSay = [weak, window](const QString &text) {
        ProgressWorker::Deliver(window, [weak, text] {
            if (const std::shared_ptr<Progress> progress = weak.lock())
                progress->view.ShowActivity(text);
        });
    };
    retry.onReady = [weak, window](int next) {
        ProgressWorker::Deliver(window, [weak, next] {
            if (const std::shared_ptr<Progress> p = weak.lock())
                p->session.Announcer().Announce(QStringLiteral("Ready for Lesson %1").arg(next));
        });
    };
    std::weak_ptr<ResultRetry> weakRetry = _progress->retry;
    retry.onRetryAfter = [worker, weakRetry](std::chrono::milliseconds delay) {
        worker->PostAfter(delay, [weakRetry](IProgressStore &store) {
            if (const std::shared_ptr<ResultRetry> r = weakRetry.lock())
                r->Retry(store);
        });
    };
    _progress->session.SetResultSink([weak](const SessionRecord &result) {
        const std::shared_ptr<Progress> progress = weak.lock();
        if (!progress)
            return;
        // A result the store cannot take now (another copy writing, a full
        // disk) waits and is tried again until written or the window closes.
        progress->worker->Post(
            [retry = progress->retry, result](IProgressStore &store) { retry->Take(result, store); });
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

// Also gives Refresh the settings from which it loads the mastery rule; without them the default
// rule is used.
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
            // The captured record is const inside the lambda, so the store is handed a fresh copy
            // that it may change; such changes are dropped.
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

// One try with no waiting list: a failed write is reported and not repeated. The outcome is
// delivered even if this object is gone by then, so whoever passes told must make sure that what
// it uses still exists.
void ProgressCommands::Keep(std::function<bool(IProgressStore &)> write, Told told)
{
    QWidget *window = &_progress->window;
    _progress->worker->Post([write = std::move(write), window, told = std::move(told)](IProgressStore &store) {
        const bool kept = write(store);
        // Read in the same job as the write, so the text belongs to this failure and not to a
        // later one.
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
        // The limit itself is kept: with sinceMs 1000 an answer at 999 goes and one at 1000 stays.
        answers.removeIf([sinceMs](const AnswerRecord &a) { return a.answeredAtMs < sinceMs; });
        ProgressWorker::Deliver(window, [done, answers] { done(answers); });
    });
}
