/*
 * Writes a small callsign file, starts a run with OnBtSendCalls, and checks what was keyed, what
 * the view's upper and lower texts hold and how the session is left. The call returns when the run
 * is over. Random picking goes on until something ends it, so a test sets a callsign limit or
 * arranges a stop beforehand, with StopAfterCharacters or an onPump hook that calls
 * OnActionsStopcw. The hooks tell from the count of audio buffers how far the sending has come,
 * and the shared stopped flag makes them ask for the stop once. FirstField and LoadCallsigns are
 * also tested without a run.
 */
#include "material/CallsignSender.h"

#include "support/SenderFixture.h"

namespace {
class CallsignSenderTest : public SenderFixture {
protected:
    // LoadCallsigns takes no path, so the file must have exactly this name in the place where it
    // looks.
    void WriteCalls(const QByteArray &content) { WriteFile(QStringLiteral("lotw-user-activity.csv"), content); }
    void ExpectIdle() const
    {
        EXPECT_FALSE(session._bSending);
        EXPECT_EQ(view.Activity(), QStringLiteral("Idle"));
    }
    CallsignSender sender{session};
};

TEST_F(CallsignSenderTest, OnlyTheFirstFieldIsEverSent)
{
    WriteCalls("W1AW,2023-01-01,12:00:00\nK1ABC\n");
    StopAfterCharacters(60);
    sender.OnBtSendCalls();
    const QStringList calls = Sent().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // The longer call has five characters, so 60 characters make at least 60 / 5 = 12 callsigns,
    // whichever are drawn.
    ASSERT_GE(calls.size(), 12);
    // The callsign sounding at Stop is cut short.
    for (qsizetype i = 0; i < calls.size(); ++i) {
        const QString &call = calls.at(i);
        if (i + 1 == calls.size())
            EXPECT_TRUE(QStringLiteral("W1AW").startsWith(call) || QStringLiteral("K1ABC").startsWith(call));
        else
            EXPECT_TRUE(call == QStringLiteral("W1AW") || call == QStringLiteral("K1ABC")) << call.toStdString();
    }
    EXPECT_TRUE(calls.contains(QStringLiteral("W1AW")));
    EXPECT_TRUE(calls.contains(QStringLiteral("K1ABC")));
    EXPECT_EQ(view.activities.first(), QStringLiteral("Send Random Callsigns"));
    ExpectIdle();
}

struct LineUpCase {
    const char *name;
    const char *typed;  // typed while the callsign sounds
    QString lower;
    QString upper;
};

class CallsignLineUp : public CallsignSenderTest, public ::testing::WithParamInterface<LineUpCase> {};

TEST_P(CallsignLineUp, CopyIsPaddedToTheSentCallsign)
{
    WriteCalls("W1AW\n");
    // Each character sounds as one tone buffer, so W1AW gives four. Typing at 2 falls inside the
    // callsign; the stop at 4 comes with its last character, and the line-up must still be done
    // after it. The isEmpty test keeps a repeated pump at the same count from typing twice.
    view.onPump = [&] {
        if (ToneBuffers() == 2 && view.lower.isEmpty())
            view.lower = QString::fromLatin1(GetParam().typed);
        if (ToneBuffers() >= 4 && !stopped) {
            stopped = true;
            session.OnActionsStopcw();
        }
    };
    sender.OnBtSendCalls();
    EXPECT_EQ(view.lower, GetParam().lower);
    EXPECT_EQ(view.upper, GetParam().upper);
    // Start equals end, so nothing is selected: for "W1__ " with its 5 characters both are 6.
    EXPECT_EQ(view.selectionStart, GetParam().lower.size() + 1);
    EXPECT_EQ(view.selectionEnd, GetParam().lower.size() + 1);
    ExpectIdle();
}

INSTANTIATE_TEST_SUITE_P(Copies, CallsignLineUp,
                         ::testing::Values(LineUpCase{"Short", "W1", "W1__ ", "W1AW "},
                                           LineUpCase{"Exact", "W1AW", "W1AW ", "W1AW "},
                                           LineUpCase{"LongerIsNotCut", "W1AWX", "W1AWX ", "W1AW "},
                                           LineUpCase{"Nothing", "", "____ ", "W1AW "}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(CallsignSenderTest, LaterCallsignsLineUpWithTheirOwnStart)
{
    WriteCalls("K1ABC\n");
    // K1ABC takes buffers 1 to 5, so 7 is inside the second one. By then the untouched first copy
    // has become "_____ ", and the K1 added behind it is padded by three, counted from position 6
    // and not from the start of the text.
    view.onPump = [&] {
        if (ToneBuffers() == 7 && view.lower == QStringLiteral("_____ "))
            view.lower += QStringLiteral("K1");
        if (ToneBuffers() >= 10 && !stopped) {
            stopped = true;
            session.OnActionsStopcw();
        }
    };
    sender.OnBtSendCalls();
    EXPECT_EQ(view.upper, QStringLiteral("K1ABC K1ABC "));
    EXPECT_EQ(view.lower, QStringLiteral("_____ K1___ "));
}

TEST(CallsignFields, FirstFieldFollowsTheTokenizer)
{
    // Leading commas are skipped rather than giving an empty field, so ",,K1ABC" yields K1ABC.
    // Spaces are not trimmed.
    const std::pair<const char *, const char *> cases[] = {
        {"W1AW,2023-01-01,12:00:00", "W1AW"}, {",,K1ABC", "K1ABC"},  {"K1ABC", "K1ABC"}, {"", ""}, {",,,", ""},
        {"DL/K1ABC,2024-02-02", "DL/K1ABC"},  {"W1AW/P,", "W1AW/P"}, {"  ,X", "  "}};
    for (const auto &[line, field] : cases)
        EXPECT_EQ(CallsignSender::FirstField(QString::fromLatin1(line)), QString::fromLatin1(field)) << line;
}

TEST_F(CallsignSenderTest, LoadKeepsEmptyEntriesAndDuplicatesInFileOrder)
{
    WriteCalls("A1A,x\r\n\n,,B2B\nA1A\n,,,\nC3C");
    // The blank line and the line of commas each keep their place as an empty entry.
    EXPECT_EQ(CallsignSender::LoadCallsigns(), (QStringList{"A1A", "", "B2B", "A1A", "", "C3C"}));
    QFile::remove(QStringLiteral("lotw-user-activity.csv"));
    EXPECT_TRUE(CallsignSender::LoadCallsigns().isEmpty());
}

TEST_F(CallsignSenderTest, WaitBeforeNextSleepsFifteenSecondsPerCallsignAndIsRestored)
{
    WriteCalls("E\n");
    session._bWaitBeforeNext = true;
    bool clearedDuringRun = false;
    // The flag has its old value again after the run, so only a look from inside the run can show
    // that it was cleared.
    view.onPump = [&] {
        if (session._bSending && !session._bWaitBeforeNext)
            clearedDuringRun = true;
        if (ToneBuffers() >= 3 && !stopped) {
            stopped = true;
            session.OnActionsStopcw();
        }
    };
    sender.OnBtSendCalls();
    EXPECT_TRUE(clearedDuringRun);
    EXPECT_EQ(sleeps, (std::vector<int>{15000, 15000, 15000}));
    EXPECT_TRUE(session._bWaitBeforeNext);
    ExpectIdle();
}

TEST_F(CallsignSenderTest, NoCallsignFileEndsAtOnce)
{
    sender.OnBtSendCalls();
    EXPECT_EQ(view.activities, (QStringList{"Send Random Callsigns", "Idle"}));
    EXPECT_TRUE(audio.buffers.empty());
    EXPECT_FALSE(view.waitCursor);
    ExpectIdle();
}

TEST_F(CallsignSenderTest, EmptyEntryStillGivesThePauseAndTheSpaces)
{
    WriteCalls("\n");
    // An empty entry makes no tones, so this hook counts all buffers; with ToneBuffers it would
    // never ask for the stop.
    view.onPump = [&] {
        if (audio.buffers.size() >= 3 && !stopped) {
            stopped = true;
            session.OnActionsStopcw();
        }
    };
    sender.OnBtSendCalls();
    EXPECT_EQ(ToneBuffers(), 0);
    EXPECT_FALSE(view.upper.isEmpty());
    EXPECT_EQ(view.upper.trimmed(), QString());
    EXPECT_EQ(view.lower, view.upper);
}

TEST_F(CallsignSenderTest, ComparedStateIsLeftAsItWas)
{
    WriteCalls("E\n");
    StopAfterCharacters(1);
    sender.OnBtSendCalls();
    EXPECT_TRUE(session._bCompared);
    EXPECT_TRUE(messages.shown.empty());

    session._bCompared = false;
    messages.answer = IMessageBox::Yes;
    // The first run left this set; reset, it lets the second run be stopped too.
    stopped = false;
    StopAfterCharacters(2);
    sender.OnBtSendCalls();
    EXPECT_EQ(messages.shown.size(), 1u);
    EXPECT_FALSE(session._bCompared);
}

TEST_F(CallsignSenderTest, RecordingStartsWhenAskedAndStaysOpenUntilStopCloses)
{
    WriteCalls("E\n");
    session._bSave2File = true;
    bool writingWhileSending = false;
    // The recorder is closed again by the time the run returns, so writing has to be observed
    // while the first tone is out.
    view.onPump = [&] {
        if (ToneBuffers() == 1 && engine.Recorder().IsWriting())
            writingWhileSending = true;
        if (ToneBuffers() >= 2 && !stopped) {
            stopped = true;
            session.OnActionsStopcw();
        }
    };
    sender.OnBtSendCalls();
    EXPECT_TRUE(writingWhileSending);
    EXPECT_FALSE(engine.Recorder().IsWriting());
}
}  // namespace

namespace {
TEST_F(CallsignSenderTest, CallsignLimitEndsTheRunAfterTheLastLineUp)
{
    WriteCalls("K1A\n");
    // No stop is arranged here: the limit alone must end the run, after the second copy has been
    // padded.
    sender.SetCallsignLimit(2);
    sender.OnBtSendCalls();
    EXPECT_EQ(Sent(), QStringLiteral("K1A K1A "));
    EXPECT_EQ(view.upper, QStringLiteral("K1A K1A "));
    EXPECT_EQ(view.lower, QStringLiteral("___ ___ "));
    ExpectIdle();
}
}  // namespace
