// The way of compared results into the progress store, driven by its events
// as the store's thread would: results taken, retries when due, the close.
// No thread and no window: the retry asked for is noted, and called by hand.

#include "training/progress/ResultRetry.h"

#include "support/FakeProgressStore.h"

#include <gtest/gtest.h>

#include <vector>

namespace {
// The fake store, with a full disk that can be switched on.
class DiskStore : public IProgressStore {
public:
    DiskStore() { fake.Open(); }
    State Open() override { return fake.Open(); }
    State CurrentState() const override { return fake.CurrentState(); }
    QString Problem() const override { return noSpace ? QStringLiteral("No space left on device") : fake.Problem(); }
    bool Record(SessionRecord &record) override { return !noSpace && fake.Record(record); }
    QList<SessionRecord> Sessions() override { return fake.Sessions(); }
    QList<CharTally> Tallies(const QString &key) override { return fake.Tallies(key); }
    QList<CharTally> AlignedTallies(const QString &key) override { return fake.AlignedTallies(key); }
    bool WaitsForSpace() const override { return noSpace; }

    FakeProgressStore fake;
    bool noSpace = false;
};

// A five-minute session of lesson `lesson` (1-based, Koch) with 100
// characters, pct of them right.
SessionRecord Lesson(int lesson, int64_t at, int pct = 95)
{
    SessionRecord r;
    r.startedAtSec = at;
    r.source = ProgressSource::Lesson(lesson - 1, 0);
    r.seconds = 300;
    r.aligned = true;
    r.alignedChars = 100;
    r.alignedRight = pct;
    r.alignedWrong = 100 - pct;
    r.alignedErrors = 100 - pct;
    r.alignedPct = pct;
    r.accuracyPct = pct;
    return r;
}

struct Rig {
    Rig()
    {
        retry.onSay = [this](const QString &text) { said << text; };
        retry.onReady = [this](int next) { ready.push_back(next); };
        retry.onRetryAfter = [this](std::chrono::milliseconds delay) { retries.push_back(delay); };
    }
    DiskStore store;
    ResultRetry retry;
    QStringList said;
    std::vector<int> ready;
    std::vector<std::chrono::milliseconds> retries;
};
}  // namespace

TEST(ResultRetry, AResultTheStoreRefusesWaitsAndOneRetryAtATimeIsAskedFor)
{
    Rig rig;
    rig.store.fake.SetWritesFail(true);  // another copy is writing
    rig.retry.Take(Lesson(5, 30), rig.store);
    rig.retry.Take(Lesson(5, 10), rig.store);
    EXPECT_EQ(rig.retry.Waiting(), 2);
    ASSERT_EQ(rig.retries.size(), 1u) << "one retry waits at a time";
    EXPECT_EQ(rig.retries[0], std::chrono::milliseconds(2000));

    rig.retry.Retry(rig.store);
    EXPECT_EQ(rig.retries.size(), 2u) << "still refused: tried again later";
    rig.store.fake.SetWritesFail(false);
    rig.retry.Retry(rig.store);
    EXPECT_EQ(rig.retry.Waiting(), 0);
    EXPECT_FALSE(rig.retry.RetryDue());
    EXPECT_EQ(rig.retries.size(), 2u) << "nothing left: no more retries";
    ASSERT_EQ(rig.store.fake.Records().size(), 2);
    EXPECT_EQ(rig.store.fake.Records()[0].startedAtSec, 30);  // in the order compared
    EXPECT_EQ(rig.store.fake.Records()[1].startedAtSec, 10);
    EXPECT_TRUE(rig.said.isEmpty()) << "a locked store is not said";
}

TEST(ResultRetry, AFullDiskIsSaidOnceWhileItLastsAndTheWriteOnceItIsDone)
{
    Rig rig;
    rig.store.noSpace = true;
    rig.retry.Take(Lesson(3, 1), rig.store);
    rig.retry.Retry(rig.store);
    rig.retry.Take(Lesson(3, 2), rig.store);
    rig.retry.Retry(rig.store);
    EXPECT_EQ(rig.said, QStringList{QString::fromLatin1(ResultRetry::kWaitingForSpaceText)});
    rig.store.noSpace = false;
    rig.retry.Retry(rig.store);
    rig.retry.Take(Lesson(3, 3), rig.store);
    EXPECT_EQ(rig.said, (QStringList{QString::fromLatin1(ResultRetry::kWaitingForSpaceText),
                                     QString::fromLatin1(ResultRetry::kWrittenAfterWaitText)}));
    EXPECT_EQ(rig.store.fake.Records().size(), 3);
}

TEST(ResultRetry, ReadyForTheNextLessonIsToldOnceAsTheResultThatMakesItTrueIsIn)
{
    // Three sessions of lesson 5 at 90 % or more make it ready for lesson 6,
    // whenever the store takes the third; a fourth tells nothing new.
    struct Case {
        const char *name;
        int refusedFrom;  // the results from this one on wait for a retry (0: none)
    };
    for (const Case &c : {Case{"written at once", 0}, Case{"the third waits", 3}, Case{"all three wait", 1}}) {
        SCOPED_TRACE(c.name);
        Rig rig;
        for (int i = 1; i <= 3; ++i) {
            rig.store.fake.SetWritesFail(c.refusedFrom > 0 && i >= c.refusedFrom);
            rig.retry.Take(Lesson(5, i), rig.store);
            if (i < 3) {
                EXPECT_TRUE(rig.ready.empty()) << "ready after " << i << " sessions";
            }
        }
        if (c.refusedFrom > 0) {
            EXPECT_TRUE(rig.ready.empty()) << "told before the result was in the store";
            rig.store.fake.SetWritesFail(false);
            rig.retry.Retry(rig.store);
        }
        EXPECT_EQ(rig.ready, std::vector<int>{6});
        rig.retry.Take(Lesson(5, 4), rig.store);
        EXPECT_EQ(rig.ready, std::vector<int>{6}) << "already ready: not told again";
    }
}

TEST(ResultRetry, ALessonBelowNinetyOrAnotherLessonMakesNothingReady)
{
    Rig rig;
    rig.retry.Take(Lesson(5, 1), rig.store);
    rig.retry.Take(Lesson(5, 2), rig.store);
    rig.retry.Take(Lesson(5, 3, 89), rig.store);
    rig.retry.Take(Lesson(7, 4), rig.store);
    EXPECT_TRUE(rig.ready.empty());
}

TEST(ResultRetry, CloseMakesOneLastTryAndSaysWhatIsLost)
{
    Rig rig;
    rig.store.noSpace = true;
    rig.retry.Take(Lesson(2, 1), rig.store);
    rig.retry.Take(Lesson(2, 2), rig.store);
    EXPECT_EQ(rig.retry.Close(rig.store),
              QStringLiteral("2 compared session(s) were not recorded. No space left on device"));

    Rig written;
    written.store.noSpace = true;
    written.retry.Take(Lesson(2, 1), written.store);
    written.store.noSpace = false;
    EXPECT_EQ(written.retry.Close(written.store), QString()) << "the last try wrote it";
    EXPECT_EQ(written.store.fake.Records().size(), 1);
}
