#include "shell/ProgressCommands.h"

#include "training/CommandIds.h"
#include "training/CommandTable.h"
#include "training/IPracticeView.h"
#include "training/PracticeSession.h"
#include "training/progress/ProgressReport.h"
#include "training/progress/ProgressWorker.h"
#include "training/progress/SqliteProgressStore.h"
#include "training/progress/ui/ProgressView.h"

#include <QPointer>
#include <QSet>
#include <QWidget>
#include <optional>

struct ProgressCommands::Progress {
    PracticeSession &session;
    IPracticeView &view;
    QWidget &window;  // receives the results on its thread; the Progress view's parent
    std::unique_ptr<ProgressWorker> worker;
    QPointer<ProgressView> progressView;
    QSet<QString> told;  // problems already shown in the status bar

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
    progress->worker->Post([weak, window, withSnapshot](IProgressStore &store) {
        const auto histories = progressreport::CharHistories(store.Tallies());
        const QString problem = store.Problem();
        std::optional<progressreport::Snapshot> snapshot;
        if (withSnapshot)
            snapshot = progressreport::LoadSnapshot(store);
        ProgressWorker::Deliver(window, [weak, histories, problem, snapshot]() mutable {
            const std::shared_ptr<State> progress = weak.lock();
            if (!progress)
                return;
            progress->session.SetCharHistory(histories);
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
    _progress = std::make_shared<Progress>(Progress{session, view, window, nullptr, {}, {}});
    _progress->worker = std::make_unique<ProgressWorker>(std::move(factory));
}

ProgressCommands::~ProgressCommands()
{
    _progress->session.SetResultSink({});
}

void ProgressCommands::Install(CommandTable &table)
{
    Refresh(_progress, false);

    std::weak_ptr<Progress> weak = _progress;
    QWidget *window = &_progress->window;
    _progress->session.SetResultSink([weak, window](const SessionRecord &result) {
        const std::shared_ptr<Progress> progress = weak.lock();
        if (!progress)
            return;
        progress->worker->Post([weak, window, result](IProgressStore &store) {
            SessionRecord record = result;
            const bool kept = store.Record(record);
            const QString problem = kept ? QString() : store.Problem();
            ProgressWorker::Deliver(window, [weak, problem] {
                if (const std::shared_ptr<Progress> progress = weak.lock())
                    progress->Tell(problem);
            });
        });
        Refresh(progress, bool(progress->progressView));
    });

    using namespace cmd;
    PracticeSession &s = _progress->session;
    table.Add(ID_CH_FAVOURWEAK, [&s] { s.OnChFavourWeak(); },
              [&s](CommandTable::State &state) { state.checked = s._bFavourWeak; });
    table.Add(ID_BT_PROGRESS, [this] { OnBtProgress(); });
}

void ProgressCommands::OnBtProgress()
{
    const PracticeSession &session = _progress->session;
    if (!_progress->progressView) {
        _progress->progressView = new ProgressView(session._iLesson + 1, session._iCharMode, &_progress->window);
        _progress->progressView->setAttribute(Qt::WA_DeleteOnClose);
    } else {
        _progress->progressView->SetCurrentLesson(session._iLesson + 1, session._iCharMode);
    }
    _progress->progressView->show();
    _progress->progressView->raise();
    _progress->progressView->activateWindow();
    Refresh(_progress, true);
}
