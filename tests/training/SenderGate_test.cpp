// One sender at a time: a start, or a close, asked for while a stopped sender
// is still on the stack is refused, and Stop silences whatever waits to be
// sent. Driven without a window: the fake view's pump is where the learner's
// Ctrl+S and Ctrl+Enter arrive.

#include "material/CallsignSender.h"
#include "material/PracticeFileLists.h"
#include "material/QsoFileSender.h"
#include "material/TypeAndHear.h"
#include "material/WordFileSender.h"
#include "support/SenderFixture.h"

#include <functional>

namespace {
class SenderGateTest : public SenderFixture {
protected:
    SenderGateTest()
    {
        // Lesson time follows the sound played, so a run that wrongly starts
        // ends after a minute of fake sound instead of five of real time.
        session.SetWallClock([this] { return PlayedValues() / 2 / kRateHz; });
        session._iLessonLength = 1;
        messages.answer = IMessageBox::Yes;
        WriteFile(QStringLiteral("Word Files/words.txt"), "THE QUICK BROWN FOX\r\n");
        WriteFile(QStringLiteral("QSO Files/qsos.txt"), "CQ CQ DE W1AW ^K\r\n");
        WriteFile(QStringLiteral("lotw-user-activity.csv"), "W1AW,2023-01-01\r\nK1ABC\r\n");
        lists.Scan();
    }

public:
    // The senders of the table, and when the learner's Stop and Start come.
    static void Lesson(SenderGateTest &t) { t.session.OnActionsStartcw(); }
    static void Words(SenderGateTest &t) { t.words.OnSendWordsRange(int(t.lists._arrWordFiles.at(0).iCommand)); }
    static void Qsos(SenderGateTest &t) { t.qsos.OnSendQsoRange(int(t.lists._arrQsoFiles.at(0).iCommand)); }
    static void CallsWithRest(SenderGateTest &t)
    {
        t.session._bWaitBeforeNext = true;
        t.calls.OnBtSendCalls();
    }
    static void TypedKeys(SenderGateTest &t)
    {
        t.typeAndHear.OnTypehear();
        t.session.OnKeyReleased('E');
    }
    static bool AfterFirstCharacter(SenderGateTest &t) { return t.ToneBuffers() >= 1; }
    static bool AfterTheRest(SenderGateTest &t) { return !t.sleeps.empty(); }

protected:
    int64_t PlayedValues() const
    {
        int64_t values = 0;
        for (const auto &b : audio.buffers)
            values += static_cast<int64_t>(b.size());
        return values;
    }

    PracticeFileLists lists;
    WordFileSender words{session, lists};
    QsoFileSender qsos{session, lists};
    CallsignSender calls{session};
    TypeAndHear typeAndHear{session};
};

struct RunningSender {
    const char *name;
    // Starts the sender; returns when it has ended.
    std::function<void(SenderGateTest &)> run;
    // The learner's Stop and Start come in the first pump where this holds.
    std::function<bool(SenderGateTest &)> ready;
};

class StopThenStart : public SenderGateTest, public ::testing::WithParamInterface<RunningSender> {};

TEST_P(StopThenStart, AStartBeforeTheStoppedSenderReturnedIsRefused)
{
    bool fired = false;
    bool enabledInside = true;
    int tonesAtStop = 0;
    view.onPump = [&] {
        // Keys the learner released a moment earlier wait to be heard (Type and Hear).
        if (session._bTypeAndHear && ToneBuffers() == 1 && !fired) {
            session.OnKeyReleased('T');
            session.OnKeyReleased('M');
        }
        if (fired || !GetParam().ready(*this))
            return;
        fired = true;
        session.OnActionsStopcw();
        tonesAtStop = ToneBuffers();
        enabledInside = session.StartCommandsEnabled();
        session._bCompared = false;  // the question would come, and be answered Yes
        session.OnActionsStartcw();
    };
    GetParam().run(*this);

    ASSERT_TRUE(fired);
    EXPECT_FALSE(enabledInside);
    EXPECT_TRUE(messages.shown.empty()) << "the refused start asked " << messages.shown.front().text.toStdString();
    EXPECT_EQ(ToneBuffers(), tonesAtStop) << "sound went on after Stop";
    EXPECT_FALSE(session.SenderOnStack());
    EXPECT_FALSE(session._bSending);
    EXPECT_EQ(view.Activity(), QStringLiteral("Idle"));
    EXPECT_TRUE(session.StartCommandsEnabled());
}

INSTANTIATE_TEST_SUITE_P(
    Senders, StopThenStart,
    ::testing::Values(RunningSender{"Lesson", SenderGateTest::Lesson, SenderGateTest::AfterFirstCharacter},
                      RunningSender{"WordFile", SenderGateTest::Words, SenderGateTest::AfterFirstCharacter},
                      RunningSender{"QsoFile", SenderGateTest::Qsos, SenderGateTest::AfterFirstCharacter},
                      RunningSender{"CallsignRest", SenderGateTest::CallsWithRest, SenderGateTest::AfterTheRest},
                      RunningSender{"TypeAndHearKeys", SenderGateTest::TypedKeys, SenderGateTest::AfterFirstCharacter}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(SenderGateTest, StopDropsTheCharactersTheEngineHolds)
{
    bool stopped = false;
    view.onPump = [&] {
        if (stopped || !engine.IsBusy())
            return;
        // Requests made while a character sounds are held by the engine...
        engine.SendCharacter('T');
        engine.SendCharacter('M');
        ASSERT_EQ(engine.HeldRequests(), 2);
        stopped = true;
        session.OnActionsStopcw();
        EXPECT_EQ(engine.HeldRequests(), 0);
    };
    session.OnActionsStartcw();

    ASSERT_TRUE(stopped);
    // ...and after Stop none of them is heard: only the lesson's first character.
    EXPECT_EQ(ToneBuffers(), 1);
}

TEST_F(SenderGateTest, CloseIsRefusedWhileASenderIsOnTheStackEvenBeforeItSends)
{
    EXPECT_TRUE(session.OnCloseRequest()) << "idle: the window may close";

    // The pump of Send Words that runs before the file is opened and before
    // _bSending is set.
    bool asked = false;
    bool closeAllowed = true;
    view.onPump = [&] {
        if (asked || session._bSending)
            return;
        asked = true;
        closeAllowed = session.OnCloseRequest();
    };
    SenderGateTest::Words(*this);

    ASSERT_TRUE(asked);
    EXPECT_FALSE(closeAllowed);
    EXPECT_EQ(ToneBuffers(), 0) << "the close stopped the sender before its first character";
    EXPECT_FALSE(session._bSending);
    EXPECT_EQ(view.Activity(), QStringLiteral("Idle"));
    EXPECT_TRUE(session.OnCloseRequest()) << "once the sender has returned the window may close";
}

TEST_F(SenderGateTest, CloseDuringALessonStopsItAndKeepsTheWindow)
{
    bool asked = false;
    bool closeAllowed = true;
    view.onPump = [&] {
        if (ToneBuffers() != 2 || asked)
            return;
        asked = true;
        closeAllowed = session.OnCloseRequest();
    };
    session.OnActionsStartcw();

    EXPECT_FALSE(closeAllowed);
    EXPECT_EQ(ToneBuffers(), 2);
    EXPECT_TRUE(session._bMustStop);
    EXPECT_EQ(view.Activity(), QStringLiteral("Idle"));
}

TEST_F(SenderGateTest, TheLessonAndTheOtherCommandsAskTheirOwnQuestion)
{
    session._bCompared = false;
    messages.answer = IMessageBox::No;
    EXPECT_FALSE(session.ConfirmUncompared(PracticeSession::Question::Lesson));
    EXPECT_FALSE(session.ConfirmUncompared());
    ASSERT_EQ(messages.shown.size(), 2u);
    EXPECT_EQ(messages.shown[0].text, QStringLiteral("You Haven't compared!\r\nContinue?"));
    EXPECT_EQ(messages.shown[1].text, QStringLiteral("You Havent compared!\r\nContinue?"));
    for (const auto &shown : messages.shown) {
        EXPECT_EQ(shown.caption, QStringLiteral("Morse Trainer"));
        EXPECT_EQ(shown.buttons, IMessageBox::Buttons::YesNo);
    }
}
}  // namespace
