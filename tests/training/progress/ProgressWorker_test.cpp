/*
 * Jobs are posted to a worker that makes a store on its own thread and runs them there one after
 * another; answers go back through Deliver to the thread of a receiver object. The tests note
 * threads and order from inside the jobs, let the event loop run so that answers arrive, and end a
 * block to destroy the worker. Locals that jobs capture by reference are declared before the
 * worker, so they outlive it.
 */
#include "training/progress/ProgressWorker.h"

#include "support/FakeProgressStore.h"

#include <QCoreApplication>
#include <QThread>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include <atomic>

namespace {
// The application object keeps referring to argc and argv, so they are static. It is made once, by
// the first test that needs it, and stays for the whole run.
void EnsureApplication()
{
    static int argc = 1;
    static char name[] = "ProgressWorker_test";
    static char *argv[] = {name, nullptr};
    if (!QCoreApplication::instance())
        new QCoreApplication(argc, argv);
}

// A fake store that notes the threads it was opened and destroyed on.
class ThreadNotingStore : public IProgressStore {
public:
    // The thread of destruction is written to a variable of the test, since the store's own
    // members are gone by the time it is read. It is atomic because two threads use it.
    explicit ThreadNotingStore(std::atomic<QThread *> *destroyedOn) : _destroyedOn(destroyedOn) {}
    ~ThreadNotingStore() override { *_destroyedOn = QThread::currentThread(); }
    State Open() override
    {
        openedOn = QThread::currentThread();
        return fake.Open();
    }
    State CurrentState() const override { return fake.CurrentState(); }
    QString Problem() const override { return fake.Problem(); }
    bool Record(SessionRecord &record) override { return fake.Record(record); }
    QList<SessionRecord> Sessions() override { return fake.Sessions(); }
    QList<CharTally> Tallies(const QString &key) override { return fake.Tallies(key); }
    QList<CharTally> AlignedTallies(const QString &key) override { return fake.AlignedTallies(key); }

    FakeProgressStore fake;
    QThread *openedOn = nullptr;

private:
    std::atomic<QThread *> *_destroyedOn;
};
}  // namespace

TEST(ProgressWorker, JobsRunInOrderOnTheWorkerThreadAndAnswerOnTheCallersThread)
{
    EnsureApplication();
    std::atomic<QThread *> destroyedOn{nullptr};
    std::atomic<int> made{0};
    // Lives on the test's thread, and that is where its answers must run.
    QObject receiver;
    QList<int64_t> ids;
    QList<QThread *> answeredOn;
    QThread *workerThread = nullptr;
    {
        // Counts its calls, to show that one store serves all five jobs.
        ProgressWorker worker([&]() -> std::unique_ptr<IProgressStore> {
            ++made;
            return std::make_unique<ThreadNotingStore>(&destroyedOn);
        });
        for (int i = 1; i <= 5; ++i) {
            // The number is captured by value, as the loop has moved on by the time the job runs.
            worker.Post([&, i](IProgressStore &store) {
                workerThread = static_cast<ThreadNotingStore &>(store).openedOn;
                SessionRecord r;
                r.startedAtSec = i;
                store.Record(r);
                // Copied out because the record ends with the job, before the answer runs.
                const int64_t id = r.id;
                ProgressWorker::Deliver(&receiver, [&, id] {
                    ids.append(id);
                    answeredOn.append(QThread::currentThread());
                });
            });
        }
        // Runs the event loop while it waits; without it the queued answers would never be handled
        // on this thread.
        QTRY_COMPARE_WITH_TIMEOUT(ids.size(), 5, 5000);
    }
    EXPECT_EQ(made.load(), 1);
    EXPECT_EQ(ids, (QList<int64_t>{1, 2, 3, 4, 5}));
    for (QThread *t : answeredOn)
        EXPECT_EQ(t, QThread::currentThread());
    ASSERT_NE(workerThread, nullptr);
    EXPECT_NE(workerThread, QThread::currentThread());
    // The store was closed on its own thread, when the worker went.
    EXPECT_EQ(destroyedOn.load(), workerThread);
}

TEST(ProgressWorker, JobsQueuedBeforeTheWorkerGoesStillRun)
{
    EnsureApplication();
    std::atomic<int> ran{0};
    std::atomic<QThread *> destroyedOn{nullptr};
    {
        ProgressWorker worker([&] { return std::make_unique<ThreadNotingStore>(&destroyedOn); });
        for (int i = 0; i < 50; ++i)
            worker.Post([&](IProgressStore &) { ++ran; });
    }
    // Read right after the block ends, so the worker's destructor must both run the queue to its
    // end and wait for it.
    EXPECT_EQ(ran.load(), 50);
}

TEST(ProgressWorker, AnswerToAReceiverThatIsGoneIsDropped)
{
    EnsureApplication();
    bool answered = false;
    {
        auto receiver = std::make_unique<QObject>();
        ProgressWorker::Deliver(receiver.get(), [&] { answered = true; });
    }
    // The answer was queued while the receiver lived. Events are handled only after its end, so an
    // answer that was kept would run here.
    QCoreApplication::processEvents();
    EXPECT_FALSE(answered);
}

TEST(ProgressWorker, ADelayedJobRunsLaterOnTheWorkerAndIsDroppedWhenTheWorkerEnds)
{
    EnsureApplication();
    std::atomic<int> ran{0};
    std::atomic<QThread *> ranOn{nullptr};
    QThread *workerThread = nullptr;
    {
        ProgressWorker worker([] { return std::make_unique<FakeProgressStore>(); });
        // Posted first, so the thread is noted before the delayed job can raise the counter the
        // test waits for.
        worker.Post([&](IProgressStore &) { workerThread = QThread::currentThread(); });
        worker.PostAfter(std::chrono::milliseconds(200), [&](IProgressStore &) {
            // Set before the counter, so that whoever sees a count of 1 also sees the thread.
            ranOn = QThread::currentThread();
            ++ran;
        });
        QTest::qWait(50);
        EXPECT_EQ(ran.load(), 0) << "ran before its time";
        // Waits up to about 2 more seconds on a slow machine but stops as soon as the job has run.
        for (int i = 0; i < 200 && ran.load() == 0; ++i)
            QTest::qWait(10);
        EXPECT_EQ(ran.load(), 1);
        EXPECT_EQ(ranOn.load(), workerThread);
        worker.PostAfter(std::chrono::seconds(30), [&](IProgressStore &) { ++ran; });
    }  // does not wait 30 s
    EXPECT_EQ(ran.load(), 1);
}
