#include "shell/ProgressCommands.h"

#include "shell/CChildView.h"
#include "training/CommandIds.h"
#include "training/PracticeSession.h"
#include "training/progress/ProgressReport.h"
#include "training/progress/PendingResults.h"
#include "training/progress/ProgressWorker.h"
#include "training/progress/SqliteProgressStore.h"
#include "training/progress/ui/ProgressView.h"

#include <QPointer>
#include <chrono>
#include <cstdio>
#include <optional>
#include <QSet>

namespace progresscommands {
namespace {
// Results not yet written; touched on the worker thread only.
struct Waiting {
    PendingResults results;
    bool retryDue = false;
};
constexpr std::chrono::seconds kRetryAfter{2};

// Writes what waits; while something is left, tries again a little later.
void WriteWaiting(ProgressWorker *worker, const std::shared_ptr<Waiting> &waiting, IProgressStore &store)
{
    if (waiting->results.WriteInto(store) == 0 || waiting->retryDue)
        return;
    waiting->retryDue = true;
    worker->PostAfter(kRetryAfter, [worker, waiting](IProgressStore &s) {
        waiting->retryDue = false;
        WriteWaiting(worker, waiting, s);
    });
}

struct Progress {
    std::unique_ptr<ProgressWorker> worker;
    std::shared_ptr<Waiting> waiting = std::make_shared<Waiting>();
    QPointer<ProgressView> view;
    QSet<QString> told;  // problems already shown in the status bar

    ~Progress()
    {
        // One last try for what waits; what is still left now is lost, and said.
        worker->Post([waiting = waiting](IProgressStore &store) {
            if (waiting->results.IsEmpty() || waiting->results.WriteInto(store) == 0)
                return;
            std::fprintf(stderr, "telvaro: %d compared session(s) were not recorded. %s\n",
                         waiting->results.Count(), waiting->results.Problem().toLocal8Bit().constData());
        });
        worker.reset();
    }

    void Tell(CChildView &v, const QString &problem)
    {
        if (problem.isEmpty() || told.contains(problem))
            return;
        told.insert(problem);
        v.ShowActivity(problem);
    }
};

// Reads the histories (and, with a view open, its snapshot) and hands them to
// the window. Jobs hold the state weakly: the worker must never be destroyed
// on its own thread.
void Refresh(const std::shared_ptr<Progress> &progress, CChildView *v, bool withSnapshot)
{
    std::weak_ptr<Progress> weak = progress;
    progress->worker->Post([weak, v, withSnapshot](IProgressStore &store) {
        const auto histories = progressreport::CharHistories(store.Tallies());
        // Trouble of the file itself is told; a write that waits for another
        // try is not (it is told only if it is still waiting at the close).
        const IProgressStore::State state = store.CurrentState();
        const QString problem = state == IProgressStore::State::Recreated || !IProgressStore::CanRecord(state)
                                    ? store.Problem()
                                    : QString();
        std::optional<progressreport::Snapshot> snapshot;
        if (withSnapshot)
            snapshot = progressreport::LoadSnapshot(store);
        ProgressWorker::Deliver(v, [weak, v, histories, problem, snapshot]() mutable {
            const std::shared_ptr<Progress> progress = weak.lock();
            if (!progress)
                return;
            v->Session().SetCharHistory(histories);
            progress->Tell(*v, problem);
            if (snapshot && progress->view)
                progress->view->ShowSnapshot(std::move(*snapshot));
        });
    });
}
}  // namespace

void Install(CChildView &view, StoreFactory factory)
{
    if (!factory)
        factory = [] { return std::make_unique<SqliteProgressStore>(SqliteProgressStore::DefaultPath()); };
    auto progress = std::make_shared<Progress>();
    progress->worker = std::make_unique<ProgressWorker>(std::move(factory));
    CChildView *v = &view;

    Refresh(progress, v, false);

    std::weak_ptr<Progress> weak = progress;
    v->Session().SetResultSink([weak, v](const SessionRecord &result) {
        const std::shared_ptr<Progress> progress = weak.lock();
        if (!progress)
            return;
        // A result the store cannot take now (another copy writing, a full
        // disk) waits and is tried again until written or the window closes.
        ProgressWorker *worker = progress->worker.get();
        progress->worker->Post([worker, waiting = progress->waiting, result](IProgressStore &store) {
            waiting->results.Add(result);
            WriteWaiting(worker, waiting, store);
        });
        Refresh(progress, v, bool(progress->view));
    });

    using namespace cmd;
    view.AddCommand(ID_CH_FAVOURWEAK, [v] { v->Session().OnChFavourWeak(); },
                    [v](CommandState &s) { s.checked = v->Session()._bFavourWeak; });
    view.AddCommand(ID_BT_PROGRESS, [progress, v] {
        const PracticeSession &session = v->Session();
        if (!progress->view) {
            progress->view = new ProgressView(session._iLesson + 1, session._iCharMode, v->window());
            progress->view->setAttribute(Qt::WA_DeleteOnClose);
        } else {
            progress->view->SetCurrentLesson(session._iLesson + 1, session._iCharMode);
        }
        progress->view->show();
        progress->view->raise();
        progress->view->activateWindow();
        Refresh(progress, v, true);
    });
}
}  // namespace progresscommands
