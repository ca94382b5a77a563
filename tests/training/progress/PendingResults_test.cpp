/*
 * Results are added to a queue that tries to hand them to a store and tells how many are still
 * waiting. The tests set the fake store's state first, then call Add and WriteInto, and compare
 * the queue's count with what reached the store. Failed writes keep results queued, while a store
 * that can never record empties the queue.
 */
#include "training/progress/PendingResults.h"

#include "support/FakeProgressStore.h"

#include <gtest/gtest.h>

namespace {
// The records differ in their start time only, so that time tells them apart in the store.
SessionRecord At(int64_t startedAtSec)
{
    SessionRecord r;
    r.startedAtSec = startedAtSec;
    r.source = ProgressSource::Lesson(0, 0);
    r.sentAligned = r.typedAligned = QStringLiteral("KM");
    return r;
}
}  // namespace

// A store that refuses for a while (locked by another copy, a full disk)
// loses nothing: the results wait, in order, until it takes them.
TEST(PendingResults, ResultsWaitInOrderUntilTheStoreTakesThem)
{
    FakeProgressStore store;
    store.Open();
    PendingResults pending;
    store.SetWritesFail(true);
    // The times are out of order on purpose: a queue that sorted by time would hand over 10, 20,
    // 30 and fail below.
    for (int64_t at : {30, 10, 20}) {
        pending.Add(At(at));
        EXPECT_GT(pending.WriteInto(store), 0);
    }
    EXPECT_EQ(pending.Count(), 3);
    EXPECT_TRUE(store.Records().isEmpty());

    store.SetWritesFail(false);
    EXPECT_EQ(pending.WriteInto(store), 0);
    EXPECT_TRUE(pending.IsEmpty());
    ASSERT_EQ(store.Records().size(), 3);
    EXPECT_EQ(store.Records()[0].startedAtSec, 30);  // in the order compared
    EXPECT_EQ(store.Records()[1].startedAtSec, 10);
    EXPECT_EQ(store.Records()[2].startedAtSec, 20);
}

TEST(PendingResults, AStoreThatWillNeverRecordIsNotWaitedFor)
{
    struct Case {
        IProgressStore::State state;
        int left;
    };
    // Only Unavailable may pass, so only there does the result stay queued and the store's problem
    // get reported.
    for (const Case &c : {Case{IProgressStore::State::ReadOnly, 0}, Case{IProgressStore::State::WrongFormat, 0},
                          Case{IProgressStore::State::NewerSchema, 0}, Case{IProgressStore::State::Unavailable, 1}}) {
        SCOPED_TRACE(int(c.state));
        FakeProgressStore store;
        store.SetOpenState(c.state, QStringLiteral("why"));
        store.Open();
        PendingResults pending;
        pending.Add(At(1));
        EXPECT_EQ(pending.WriteInto(store), c.left);
        EXPECT_EQ(pending.Count(), c.left);
        EXPECT_EQ(pending.Problem(), c.left ? QStringLiteral("why") : QString());
    }
}
