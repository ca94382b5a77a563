/*
 * Jobs travel as queued calls to a QObject that lives on the worker thread, whose event loop runs
 * them one at a time. The first job to run makes and opens the store, and later jobs reuse it. The
 * destructor queues its closing call behind the jobs already posted, blocks until that call is
 * done and only then stops the thread.
 */
#include "training/progress/ProgressWorker.h"

#include <QMetaObject>
#include <QTimer>

ProgressWorker::ProgressWorker(Factory factory) : _factory(std::move(factory)), _pInThread(new QObject)
{
    _thread.setObjectName(QStringLiteral("progress"));
    _pInThread->moveToThread(&_thread);
    _thread.start(QThread::LowPriority);
}

ProgressWorker::~ProgressWorker()
{
    // Runs after every job queued before it; the store closes on its own thread.
    QMetaObject::invokeMethod(
        _pInThread.get(),
        [this] {
            // A delayed job whose timer fires between this call and the end of the loop finds the
            // flag set; without it, Run would make and open a new store.
            _bClosing = true;
            _pStore.reset();
        },
        Qt::BlockingQueuedConnection);
    _thread.quit();
    _thread.wait();
    // Deleted after the thread has ended, so no event can still be running on it.
    _pInThread.reset();
}

void ProgressWorker::Run(const Job &job)
{
    if (_bClosing)
        return;
    if (!_pStore) {
        _pStore = _factory();
        if (!_pStore)
            return;
        _pStore->Open();
    }
    job(*_pStore);
}

void ProgressWorker::Post(Job job)
{
    QMetaObject::invokeMethod(
        _pInThread.get(), [this, job = std::move(job)] { Run(job); }, Qt::QueuedConnection);
}

void ProgressWorker::PostAfter(std::chrono::milliseconds delay, Job job)
{
    // The timer is started on the worker thread, whose event loop runs it.
    QMetaObject::invokeMethod(
        _pInThread.get(),
        [this, delay, job = std::move(job)] { QTimer::singleShot(delay, _pInThread.get(), [this, job] { Run(job); }); },
        Qt::QueuedConnection);
}

void ProgressWorker::Deliver(QObject *receiver, std::function<void()> fn)
{
    if (!receiver)
        return;
    QPointer<QObject> guard(receiver);
    QMetaObject::invokeMethod(
        receiver,
        [guard, fn = std::move(fn)] {
            if (guard)
                fn();
        },
        Qt::QueuedConnection);
}
