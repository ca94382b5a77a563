#include "training/progress/ProgressWorker.h"

#include <QMetaObject>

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
        _pInThread.get(), [this] { _pStore.reset(); }, Qt::BlockingQueuedConnection);
    _thread.quit();
    _thread.wait();
    _pInThread.reset();
}

void ProgressWorker::Post(Job job)
{
    QMetaObject::invokeMethod(
        _pInThread.get(),
        [this, job = std::move(job)] {
            if (!_pStore) {
                _pStore = _factory();
                if (!_pStore)
                    return;
                _pStore->Open();
            }
            job(*_pStore);
        },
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
