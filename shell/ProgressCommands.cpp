#include "shell/ProgressCommands.h"

#include "shell/CChildView.h"
#include "training/CommandIds.h"
#include "training/PracticeSession.h"
#include "training/progress/ProgressReport.h"
#include "training/progress/ProgressWorker.h"
#include "training/progress/SqliteProgressStore.h"
#include "training/progress/ui/ProgressView.h"

#include <QPointer>
#include <optional>
#include <QSet>

namespace progresscommands {
namespace {
struct Progress {
    std::unique_ptr<ProgressWorker> worker;
    QPointer<ProgressView> view;
    QSet<QString> told;  // problems already shown in the status bar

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
        const auto histories = progressreport::CharHistories(store.AlignedTallies());
        const QString problem = store.Problem();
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
        progress->worker->Post([weak, v, result](IProgressStore &store) {
            SessionRecord record = result;
            const bool kept = store.Record(record);
            const QString problem = kept ? QString() : store.Problem();
            ProgressWorker::Deliver(v, [weak, v, problem] {
                if (const std::shared_ptr<Progress> progress = weak.lock())
                    progress->Tell(*v, problem);
            });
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
