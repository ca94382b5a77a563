// The entry every sending command shares: refused while a sender runs, the
// output checked before the question about comparing, the question's answer
// deciding, and the sender marked on the stack for as long as it runs (but
// not for Type and Hear, whose mode holds the start commands back instead).
#include "training/SenderRun.h"

#include "support/PracticeRig.h"

#include <gtest/gtest.h>

namespace {
// The rig is a base, so test bodies name engine, session, store and view directly. The table test
// below builds a separate PracticeRig per row instead and leaves the inherited one alone.
class SenderRunTest : public ::testing::Test, protected PracticeRig {
protected:
    void SelectSoundCard() { engine.IniSoundCard(8000, QStringLiteral("Speakers")); }
};

TEST_F(SenderRunTest, WhatIsAskedAndWhetherTheCommandGoesOn)
{
    using Q = PracticeSession::Question;
    struct Case {
        const char *what;
        bool output, compared, sending;
        SenderRun::Entry entry;
        int answer;
        bool admitted;
        const char *asked;  // nullptr: nothing shown
    };
    // Two rows fix the order of the checks. The sending row is also uncompared, yet nothing is
    // shown, so a running sender refuses before any question. The lesson without output is
    // uncompared too, yet the one message is kNoOutputText, so the output is checked before the
    // comparing question.
    const Case cases[] = {
        {"compared text, output, not sending", true, true, false, {}, IMessageBox::Yes, true, nullptr},
        {"a sender is sending", true, false, true, {}, IMessageBox::Yes, false, nullptr},
        {"a lesson without output",
         false,
         false,
         false,
         {Q::Lesson, true, true},
         IMessageBox::Yes,
         false,
         PracticeSession::kNoOutputText},
        {"a lesson with output, uncompared, Yes",
         true,
         false,
         false,
         {Q::Lesson, true, true},
         IMessageBox::Yes,
         true,
         PracticeSession::kLessonUncomparedText},
        {"a lesson with output, uncompared, No",
         true,
         false,
         false,
         {Q::Lesson, true, true},
         IMessageBox::No,
         false,
         PracticeSession::kLessonUncomparedText},
        {"a file sender needs no output",
         false,
         false,
         false,
         {},
         IMessageBox::Yes,
         true,
         PracticeSession::kUncomparedText},
        {"a file sender, No", false, false, false, {}, IMessageBox::No, false, PracticeSession::kUncomparedText},
        {"Type and Hear, Yes",
         false,
         false,
         false,
         {Q::Other, false, false},
         IMessageBox::Yes,
         true,
         PracticeSession::kUncomparedText},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh rig per row keeps the count of shown messages at one; with the fixture's rig,
        // messages and flags of earlier rows would carry over.
        PracticeRig rig;
        if (c.output)
            rig.engine.IniSoundCard(8000, QStringLiteral("Speakers"));
        rig.session._bCompared = c.compared;
        rig.session._bSending = c.sending;
        rig.messages.answer = c.answer;
        {
            // The inner block ends the run before the checks below it, so they see the session
            // after the destructor as well as the constructor.
            const SenderRun run(rig.session, c.entry);
            EXPECT_EQ(bool(run), c.admitted);
            if (c.asked) {
                ASSERT_EQ(rig.messages.shown.size(), 1u);
                EXPECT_EQ(rig.messages.shown[0].text, QString::fromLatin1(c.asked));
                EXPECT_EQ(rig.messages.shown[0].caption, QStringLiteral("Morse Trainer"));
            } else {
                EXPECT_TRUE(rig.messages.shown.empty());
            }
        }
        // Nothing of the run's own is changed by the entry.
        EXPECT_EQ(rig.session._bCompared, c.compared);
        // In the sending row the flag belongs to another sender: the refused run must leave it
        // true, both on entry and when it is destroyed.
        EXPECT_EQ(rig.session._bSending, c.sending);
        EXPECT_FALSE(rig.session.SenderOnStack());
    }
}

TEST_F(SenderRunTest, AnAdmittedSenderHoldsTheStartCommandsBackUntilItReturns)
{
    SelectSoundCard();
    {
        const SenderRun run(session);
        ASSERT_TRUE(run);
        EXPECT_TRUE(session.SenderOnStack());
        EXPECT_FALSE(session.StartCommandsEnabled());
        // Refused although this test never sets _bSending: the mark left by the outer run is
        // enough.
        const SenderRun nested(session);
        EXPECT_FALSE(nested) << "a second sender inside the first is refused";
    }
    EXPECT_FALSE(session.SenderOnStack());
    EXPECT_TRUE(session.StartCommandsEnabled());

    {
        // This also needs the first run to have let go: a session still marked would refuse it as
        // it refused the nested one.
        const SenderRun typeAndHear(session, {.onStack = false});
        ASSERT_TRUE(typeAndHear);
        EXPECT_FALSE(session.SenderOnStack()) << "Type and Hear returns at once; its mode holds the commands";
    }
}

TEST_F(SenderRunTest, TheStartCommandsAreHeldWhileTheQuestionIsOpen)
{
    // The question's window runs its own event loop: no start command may
    // run inside it.
    struct AskingBox : IMessageBox {
        PracticeSession *session = nullptr;
        bool heldWhileAsking = false;
        // Called from inside the SenderRun constructor, the one moment at which the state during
        // the question can be sampled.
        int Show(const QString &, const QString &, Icon, Buttons) override
        {
            heldWhileAsking = !session->StartCommandsEnabled();
            return No;
        }
    };
    AskingBox box;
    PracticeSession asking(engine, charSets, store, view, box);
    // The session takes the box in its constructor, so the pointer back can be set only
    // afterwards, and before the run asks.
    box.session = &asking;
    asking._bCompared = false;
    {
        const SenderRun run(asking);
        EXPECT_FALSE(run);
    }
    EXPECT_TRUE(box.heldWhileAsking);
    // The answer was No, so the hold taken for the question must be released on the refused path
    // too.
    EXPECT_TRUE(asking.StartCommandsEnabled());
}
}  // namespace
