#pragma once
// The progress store on a thread of its own, so that the window never waits
// for the disk.
//
// 1. The store is made by the factory and opened on the worker thread, at the
//    first job; it lives and dies there (an SQLite connection belongs to the
//    thread that opened it).
// 2. Post queues a job; jobs run one after another in the order posted.
// 3. A job hands its result back with Deliver, which runs a function on the
//    thread of a receiving object (the window's), unless that object is gone.
// 4. PostAfter runs a job after a delay (a write tried again later); a
//    delayed job still waiting when the worker is destroyed is dropped.
// 5. The destructor lets the queued jobs finish, closes the store and ends
//    the thread. A job must not own the worker: it is never destroyed on its
//    own thread.

#include "training/progress/IProgressStore.h"

#include <QObject>
#include <QPointer>
#include <QThread>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>

class ProgressWorker {
public:
    using Factory = std::function<std::unique_ptr<IProgressStore>()>;
    using Job = std::function<void(IProgressStore &store)>;

    explicit ProgressWorker(Factory factory);
    ~ProgressWorker();

    ProgressWorker(const ProgressWorker &) = delete;
    ProgressWorker &operator=(const ProgressWorker &) = delete;

    void Post(Job job);
    void PostAfter(std::chrono::milliseconds delay, Job job);

    // Runs fn on receiver's thread, later, if receiver still exists.
    static void Deliver(QObject *receiver, std::function<void()> fn);

private:
    void Run(const Job &job);

    Factory _factory;
    std::atomic<bool> _bClosing{false};  // the store is closed: delayed jobs are dropped
    QThread _thread;
    std::unique_ptr<QObject> _pInThread;      // lives on _thread; jobs are queued to it
    std::unique_ptr<IProgressStore> _pStore;  // touched on _thread only
};
