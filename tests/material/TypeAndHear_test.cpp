/*
 * Checks the mode in which released keys are played as Morse at once. A fake window queue feeds
 * keys to the session from inside the view's pump, and playing a character pumps again, so new
 * keys arrive while an earlier one is still sounding. The tests check that keys keep their order,
 * that none is lost and that the pumps do not nest deeper with each key. The mode has to be
 * switched on with OnTypehear before keys are released.
 */
#include "material/TypeAndHear.h"

#include "support/SenderFixture.h"

#include <deque>

namespace {
// The window's queue of key releases: each pump dispatches what is waiting,
// as PumpMessages does, and the depth of nested pumps is measured.
class TypeAndHearTest : public SenderFixture {
protected:
    TypeAndHearTest()
    {
        view.onPump = [this] {
            ++depth;
            maxDepth = std::max(maxDepth, depth);
            int dispatched = 0;
            // The count is local, so a nested pump has its own allowance of keysPerPump keys.
            while (!queue.empty() && (keysPerPump == 0 || dispatched < keysPerPump)) {
                const int32_t key = queue.front();
                // Taken off the queue before it is dispatched, because OnKeyReleased can pump
                // again and the nested call would otherwise play the same key twice.
                queue.pop_front();
                ++dispatched;
                session.OnKeyReleased(key);
            }
            --depth;
        };
    }
    // Only fills the queue; nothing is heard until something pumps.
    void Release(const QString &keys)
    {
        for (const QChar c : keys)
            queue.push_back(c.unicode());
    }

    TypeAndHear typeAndHear{session};
    std::deque<int32_t> queue;
    int keysPerPump = 0;  // 0: every waiting key at each pump
    int depth = 0;
    // The deepest nesting seen. Playing each key from within the previous one would drive it
    // towards the number of keys.
    int maxDepth = 0;
};

TEST_F(TypeAndHearTest, SwitchingOnClearsThePanesAndShowsTheMode)
{
    view.upper = QStringLiteral("OLD");
    view.lower = QStringLiteral("OLD");
    // The mode counts as sending from the moment it is on, although no sound has been made and no
    // recording begun.
    typeAndHear.OnTypehear();
    EXPECT_TRUE(view.upper.isEmpty());
    EXPECT_TRUE(view.lower.isEmpty());
    EXPECT_EQ(view.Activity(), QStringLiteral("Type and Hear."));
    EXPECT_TRUE(session._bTypeAndHear);
    EXPECT_TRUE(session._bSending);
    EXPECT_FALSE(session._bCompared);
    EXPECT_FALSE(session._bMustStop);
    EXPECT_FALSE(engine.Recorder().IsWriting());
    EXPECT_TRUE(audio.buffers.empty());
}

TEST_F(TypeAndHearTest, UncomparedAnsweredNoLeavesTheModeOff)
{
    session._bCompared = false;
    messages.answer = IMessageBox::No;
    typeAndHear.OnTypehear();
    EXPECT_FALSE(session._bTypeAndHear);
    EXPECT_FALSE(session._bSending);
}

TEST_F(TypeAndHearTest, TwoHundredKeysInOneBurstAreAllHeardInOrder)
{
    typeAndHear.OnTypehear();
    QString keys;
    const QString alphabet = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.,?/=");
    // The alphabet has 41 characters and 7 shares no factor with it, so all are used before one
    // repeats: A, H, O, V, 2 and so on. Neighbours always differ, so a swapped pair would show.
    for (int i = 0; i < 200; ++i)
        keys += alphabet.at((i * 7) % alphabet.size());
    Release(keys);
    view.PumpMessages();  // the window's own loop dispatches the burst
    EXPECT_EQ(Sent(), keys);
    EXPECT_TRUE(queue.empty());
    // A burst of 200 keys must be queued and played in a loop, not by recursion.
    EXPECT_LE(maxDepth, 3);
}

TEST_F(TypeAndHearTest, KeysArrivingOneAtATimeWhileCharactersSoundKeepTheirOrder)
{
    typeAndHear.OnTypehear();
    // One key per pump makes most keys arrive during the sound of another, instead of all before
    // the first.
    keysPerPump = 1;
    QString keys;
    for (int i = 0; i < 200; ++i)
        keys += QChar(u'A' + (i * 11) % 26);
    Release(keys);
    while (!queue.empty())
        view.PumpMessages();
    EXPECT_EQ(Sent(), keys);
    EXPECT_LE(maxDepth, 3);
}

TEST_F(TypeAndHearTest, KeysWithoutASoundAreSkippedAndWaitBeforeNextIsIgnored)
{
    session._bWaitBeforeNext = true;
    typeAndHear.OnTypehear();
    // The space is skipped like the other silent keys: it does not even leave a pause between Q
    // and K.
    queue = {'C', PracticeSession::kNoCharacterKey, 'Q', ' ', '\r', 'K'};
    view.PumpMessages();
    EXPECT_EQ(Sent(), QStringLiteral("CQK"));
}

TEST_F(TypeAndHearTest, StopEndsTheModeAndLaterKeysAreNotHeard)
{
    typeAndHear.OnTypehear();
    Release(QStringLiteral("CQ"));
    view.PumpMessages();
    session.OnActionsStopcw();
    EXPECT_FALSE(session._bTypeAndHear);
    EXPECT_FALSE(session._bSending);
    EXPECT_EQ(view.Activity(), QStringLiteral("Idle"));
    // These keys still reach the session through the pump, so it is the ended mode that keeps them
    // silent, not an idle queue.
    Release(QStringLiteral("TEST"));
    view.PumpMessages();
    EXPECT_EQ(Sent(), QStringLiteral("CQ"));
}
}  // namespace
