// Instant Recognition played through the engine: the response time counted
// from the device's played position, early keys, the buzz and the replay
// after a miss, the records handed to the store, Stop in the middle of an
// item, and a device that vanishes.

#include "support/PracticeRig.h"
#include "support/ScriptedRecognitionItems.h"
#include "training/recognition/RecognitionRun.h"

#include <gtest/gtest.h>

#include <map>

namespace {
constexpr int64_t kMs = 1000000;
constexpr int kRateHz = 44100;
// The wall clock stands still in these tests, so the stamps of each record can be compared
// exactly. Response times come from the other clock, nowNs.
constexpr int64_t kWallMs = 1760000000000;

std::chrono::steady_clock::time_point TimeOf(int64_t ns)
{
    // The cast is needed because the tick of steady_clock is not fixed by the standard and may be
    // coarser than a nanosecond.
    return std::chrono::steady_clock::time_point(
        std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::nanoseconds(ns)));
}

// What the learner does once the item has sounded: a key after a delay, or
// nothing (late).
struct Reply {
    QChar key;
    int delayMs;  // after the tones stopped sounding; -1: no key
};

// Plays a whole run in one thread on a clock that moves only when the run pumps or waits. A pump
// adds 1 ms; a wait jumps straight to the learner's key or to the deadline. The callbacks keep a
// pointer to this rig, so it must not be copied or moved.
struct RunRig : PracticeRig {
    explicit RunRig(QStringList items, RecognitionRun::Settings settings = {300, 3000})
        : items(std::move(items)), run(session, this->items, settings)
    {
        engine.IniSoundCard(kRateHz, QStringLiteral("Speakers"));
        view.canWait = true;
        run.SetNowNs([this] { return nowNs; });
        run.SetWallMs([] { return kWallMs; });
        run.SetAnswerSink([this](const AnswerRecord &r) { records.push_back(r); });
        // The device reports the tones of each piece ending 180 ms after the
        // piece was handed over (the lead it still holds), by its played position.
        view.onPump = [this] {
            // Set anew at every pump, so the value left when the last piece is handed over is the
            // one that tells when the item ended.
            audio.toneEndsAt = TimeOf(nowNs + kLeadMs * kMs);
            nowNs += kMs;
            if (onPump)
                onPump();
        };
        view.onWait = [this] { Answer(); };
    }

    void Answer()
    {
        // The run is waiting either for an answer or for a gap to pass, and the state of the
        // practice tells which.
        const RecognitionPractice &p = run.Practice();
        if (p.CurrentState() == RecognitionPractice::State::Waiting) {
            // Every answer adds one record, so the number of records is the index of the answer
            // now due. A replayed item uses up an index only if it is answered again.
            const int index = int(records.size());
            const auto it = replies.find(index);
            if (it == replies.end() || it->second.delayMs < 0) {
                // No reply is planned, so time jumps to the end of the limit and the run finds the
                // item late by itself.
                nowNs = p.DeadlineNs();
            } else {
                // Measured from the played end of the tones. The clock can be behind that point
                // when the wait begins, as the device still holds sound.
                nowNs = p.ToneEndNs() + int64_t(it->second.delayMs) * kMs;
                keyNs[index] = nowNs;
                run.OnKey(it->second.key);
            }
        } else if (!view.waitDeadlines.empty()) {
            // Waiting for something other than a key, so time jumps to the newest deadline. The
            // maximum keeps the clock from running backwards when that deadline has already
            // passed.
            nowNs = std::max(nowNs, int64_t(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                                view.waitDeadlines.back().time_since_epoch())
                                                .count()));
        }
        // Stop is asked for at a wait, after the wanted number of records is there, and only once,
        // although more waits may follow.
        if (int(records.size()) >= stopAfter && !stopAsked) {
            stopAsked = true;
            session.OnActionsStopcw();
        }
    }

    static constexpr int64_t kLeadMs = 180;
    int64_t nowNs = 1000 * kMs;
    // Must stay declared before run, which is built with this object. Members are built in the
    // order of their declaration, and run would otherwise get a list not yet built.
    ScriptedRecognitionItems items;
    RecognitionRun run;
    std::vector<AnswerRecord> records;
    std::map<int, Reply> replies;
    std::map<int, int64_t> keyNs;  // when each answer's key came
    // More answers than a test here plans, so a test has to lower it, stop the run itself or let
    // the device vanish.
    int stopAfter = 1000;
    bool stopAsked = false;
    std::function<void()> onPump;
};

TEST(RecognitionRun, RightWrongAndLateAreTimedShownAndRecorded)
{
    // R runs out untouched, and so does S after it, which counts R; Stop comes
    // in S's buzz, so S, untouched just before Stop, is not counted.
    RunRig rig({QStringLiteral("K"), QStringLiteral("M"), QStringLiteral("R"), QStringLiteral("S")});
    rig.replies = {{0, {u'k', 412}}, {1, {u'X', 250}}, {2, {QChar(), -1}}, {3, {QChar(), -1}}};
    rig.stopAfter = 3;
    rig.run.Run();

    ASSERT_EQ(rig.records.size(), 3u);
    EXPECT_EQ(rig.records[0].item, QStringLiteral("K"));
    EXPECT_EQ(rig.records[0].typed, QStringLiteral("K"));
    EXPECT_TRUE(rig.records[0].correct);
    EXPECT_EQ(rig.records[0].responseMs, 412) << "timed from the played position, not from the write";
    EXPECT_EQ(rig.records[1].typed, QStringLiteral("X"));
    EXPECT_FALSE(rig.records[1].correct);
    EXPECT_EQ(rig.records[1].responseMs, 250);
    EXPECT_EQ(rig.records[2].typed, QString());
    EXPECT_FALSE(rig.records[2].correct);
    EXPECT_EQ(rig.records[2].responseMs, -1);
    for (const AnswerRecord &r : rig.records) {
        EXPECT_EQ(r.source, QStringLiteral("lesson"));
        EXPECT_EQ(r.lesson, 2);
        EXPECT_EQ(r.runStartedAtMs, kWallMs);
        EXPECT_EQ(r.answeredAtMs, kWallMs);
    }
    EXPECT_EQ(rig.items.learned.size(), 3) << "the source follows every answer";

    const QString pane = rig.view.upper;
    EXPECT_TRUE(pane.contains(QStringLiteral("K  right  412 ms"))) << pane.toStdString();
    EXPECT_TRUE(pane.contains(QStringLiteral("M  wrong  typed X  250 ms"))) << pane.toStdString();
    EXPECT_TRUE(pane.contains(QStringLiteral("R  late  typed nothing"))) << pane.toStdString();
    EXPECT_TRUE(rig.view.activities.contains(QStringLiteral("Instant Recognition: 1 of 3 right, median 331 ms")))
        << rig.view.activities.join(QLatin1Char('|')).toStdString();

    EXPECT_FALSE(pane.contains(QStringLiteral("S  late"))) << pane.toStdString();

    // Three misses: three low buzzes on the device, and each missed item played again.
    ASSERT_EQ(rig.audio.beeps.size(), 3u);
    EXPECT_EQ(rig.audio.beeps[0], std::make_pair(RecognitionRun::kBuzzHz, RecognitionRun::kBuzzMs));
    EXPECT_EQ(rig.audio.ToneBuffers(), 6) << "K, M twice, R twice, S (Stop came before its replay)";
    EXPECT_FALSE(rig.session._bSending);
    EXPECT_GE(rig.audio.resets, 1) << "the sound still queued is dropped at Stop";
}

TEST(RecognitionRun, NextItemFollowsTheGapAfterTheKey)
{
    RunRig rig({QStringLiteral("K"), QStringLiteral("M")}, {700, 3000});
    rig.replies = {{0, {u'K', 100}}, {1, {u'M', 100}}};
    rig.stopAfter = 2;
    int64_t secondStartNs = 0;
    // The clock is read as M starts. K also reaches this callback and is passed over.
    rig.run.SetItemStarted([&](const QString &item) {
        if (item == QLatin1String("M"))
            secondStartNs = rig.nowNs;
    });
    rig.run.Run();
    ASSERT_EQ(rig.records.size(), 2u);
    // Checked first, because reading a missing entry of the map would insert a 0 and give a huge
    // gap instead of a clear failure.
    ASSERT_EQ(rig.keyNs.count(0), 1u);
    const int64_t afterKeyMs = (secondStartNs - rig.keyNs[0]) / kMs;
    EXPECT_GE(afterKeyMs, 700);
    // The clock moves in steps of 1 ms, so the start may lie a few pumps past the gap of 700 ms,
    // but not ten.
    EXPECT_LT(afterKeyMs, 710);
}

TEST(RecognitionRun, SilenceAheadOfTheNextItemMakesItSoundOnTime)
{
    RunRig rig({QStringLiteral("K"), QStringLiteral("M")}, {700, 3000});
    rig.replies = {{0, {u'K', 100}}, {1, {u'M', 100}}};
    rig.stopAfter = 2;
    // A piece written now would sound 120 ms later (the way to the speaker).
    rig.onPump = [&] { rig.audio.nextWriteSoundsAt = TimeOf(rig.nowNs + 120 * kMs); };
    rig.run.Run();
    ASSERT_EQ(rig.records.size(), 2u);
    // A buffer is counted in bytes with two to a sample: 51156 bytes are 25578 samples, and 25578
    // x 1000 / 44100 = 580 ms.
    std::vector<int64_t> silencesMs;
    for (const auto &buffer : rig.audio.buffers)
        if (RecordingAudioDevice::Log::IsSilent(buffer))
            silencesMs.push_back(int64_t(buffer.size()) / 2 * 1000 / kRateHz);
    ASSERT_EQ(silencesMs.size(), 2u) << "one silence after each right answer";
    for (int64_t ms : silencesMs) {
        // 700 ms of gap less 120 ms on the way leaves 580 ms. The lower bound allows for the few
        // milliseconds that pass between the key and the writing of the silence.
        EXPECT_GE(ms, 575);
        EXPECT_LE(ms, 580) << "the gap less the device's way to the speaker";
    }
}

TEST(RecognitionRun, TheAnsweredItemsClosingGapDoesNotHoldBackTheNextItem)
{
    // The device still holds the item's closing gap (a character gap,
    // silence): a piece written now would sound 400 ms later, 20 ms once
    // that silence is dropped. The answer came after the tones, so the gap
    // after the key replaces it: 300 ms less the 20 ms way to the speaker.
    RunRig rig({QStringLiteral("K"), QStringLiteral("M")}, {300, 3000});
    rig.replies = {{0, {u'K', 100}}, {1, {u'M', 100}}};
    rig.stopAfter = 2;
    rig.onPump = [&] { rig.audio.nextWriteSoundsAt = TimeOf(rig.nowNs + 400 * kMs); };
    rig.audio.onReset = [&] { rig.audio.nextWriteSoundsAt = TimeOf(rig.nowNs + 20 * kMs); };
    rig.run.Run();
    ASSERT_EQ(rig.records.size(), 2u);
    std::vector<int64_t> silencesMs;
    for (const auto &buffer : rig.audio.buffers)
        if (RecordingAudioDevice::Log::IsSilent(buffer))
            silencesMs.push_back(int64_t(buffer.size()) / 2 * 1000 / kRateHz);
    ASSERT_EQ(silencesMs.size(), 2u) << "the next item waited behind the closing gap";
    for (int64_t ms : silencesMs) {
        EXPECT_GE(ms, 275);
        EXPECT_LE(ms, 280);
    }
}

TEST(RecognitionRun, EarlyKeysAreShownNotScored)
{
    RunRig rig({QStringLiteral("K")});
    rig.replies = {{0, {u'K', 300}}};
    rig.stopAfter = 1;
    bool pressed = false;
    rig.onPump = [&] {
        if (!pressed && rig.run.Practice().CurrentState() == RecognitionPractice::State::Playing) {
            pressed = true;
            rig.run.OnKey(u'M');  // while K still plays
        }
    };
    rig.run.Run();
    ASSERT_EQ(rig.records.size(), 1u);
    EXPECT_TRUE(rig.records[0].correct);
    EXPECT_EQ(rig.records[0].typed, QStringLiteral("K"));
    EXPECT_EQ(rig.records[0].responseMs, 300);
    EXPECT_TRUE(rig.view.upper.contains(QStringLiteral("K  right  300 ms  (early: M)")))
        << rig.view.upper.toStdString();
}

TEST(RecognitionRun, StopInTheMiddleOfAnItemRecordsNothingOfIt)
{
    RunRig rig({QStringLiteral("K"), QStringLiteral("M")});
    rig.replies = {{0, {u'K', 200}}};
    bool stopped = false;
    rig.onPump = [&] {
        // One record means that K has been answered, and Playing means that M is sounding, so Stop
        // falls in the middle of the second item.
        if (!stopped && rig.records.size() == 1 &&
            rig.run.Practice().CurrentState() == RecognitionPractice::State::Playing) {
            stopped = true;
            rig.session.OnActionsStopcw();
        }
    };
    rig.run.Run();
    EXPECT_EQ(rig.records.size(), 1u);
    EXPECT_TRUE(rig.run.Practice().Answers().size() == 1);
    EXPECT_GE(rig.audio.resets, 1) << "no sound is left going";
    EXPECT_FALSE(rig.session._bSending);
    EXPECT_FALSE(rig.run.IsRunning());
}

TEST(RecognitionRun, StopAfterAnItemRanOutUntouchedLeavesItUncounted)
{
    // Right, then nothing: the time runs out while the learner goes for Stop,
    // which comes during the buzz and the replay.
    RunRig rig({QStringLiteral("K"), QStringLiteral("M"), QStringLiteral("R")});
    rig.replies = {{0, {u'K', 200}}, {1, {QChar(), -1}}};
    bool stopped = false;
    rig.onPump = [&] {
        if (!stopped && rig.run.Practice().HasHeld()) {
            stopped = true;
            rig.session.OnActionsStopcw();
        }
    };
    rig.run.Run();
    ASSERT_TRUE(stopped);
    EXPECT_EQ(rig.records.size(), 1u) << "the untouched item reached the store";
    EXPECT_EQ(rig.run.Summary().items, 1);
    EXPECT_EQ(rig.run.Summary().right, 1);
    EXPECT_EQ(rig.view.upper, QStringLiteral("K  right  200 ms\n")) << rig.view.upper.toStdString();
}

TEST(RecognitionRun, LeavesNothingToCompareBehind)
{
    // A lesson left uncompared; the learner agrees to leave it for the practice.
    RunRig rig({QStringLiteral("K")});
    rig.replies = {{0, {u'K', 200}}};
    rig.session._bCompared = false;
    rig.messages.answer = IMessageBox::Yes;
    rig.run.Run();
    ASSERT_EQ(rig.messages.shown.size(), 1u);
    EXPECT_EQ(rig.messages.shown[0].text, QString::fromLatin1(PracticeSession::kUncomparedText));
    EXPECT_EQ(rig.records.size(), 1u);
    EXPECT_TRUE(rig.session._bCompared);
    EXPECT_TRUE(rig.session.ConfirmUncompared());
    EXPECT_EQ(rig.messages.shown.size(), 1u) << "asked again after a run that left no copy";
}

TEST(RecognitionRun, VanishedDeviceEndsWithOneMessageAndKeepsTheAnswers)
{
    RunRig rig({QStringLiteral("K"), QStringLiteral("M"), QStringLiteral("R")});
    rig.replies = {{0, {u'K', 200}}, {1, {u'M', 200}}};
    rig.onPump = [&] {
        // The loss comes while M plays, so the reply planned for M is not used and one record
        // remains. The test asks for no Stop: the run has to end by itself.
        if (rig.records.size() == 1 && rig.run.Practice().CurrentState() == RecognitionPractice::State::Playing)
            rig.audio.lost = true;
    };
    rig.run.Run();
    EXPECT_TRUE(rig.run.DeviceVanished());
    EXPECT_EQ(rig.records.size(), 1u);
    // The device is marked as lost again at every further pump, yet the learner must see a single
    // message.
    ASSERT_EQ(rig.messages.shown.size(), 1u);
    EXPECT_EQ(rig.messages.shown[0].text, QString::fromLatin1(RecognitionRun::kDeviceGoneText));
    EXPECT_FALSE(rig.session._bSending);
}

TEST(RecognitionRun, ADeviceLostWhileTheAnswerIsAwaitedEndsTheRunWithoutJudgingTheItem)
{
    RunRig rig({QStringLiteral("K"), QStringLiteral("M"), QStringLiteral("R")});
    rig.replies = {{0, {u'K', 200}}, {1, {u'M', 200}}};
    int waitsAfterLoss = 0;
    rig.view.onWait = [&] {
        const bool waiting = rig.run.Practice().CurrentState() == RecognitionPractice::State::Waiting;
        if (rig.records.size() == 1 && waiting && !rig.audio.lost) {
            rig.audio.lost = true;  // the server is killed while the learner thinks
            return;
        }
        if (rig.audio.lost)
            ++waitsAfterLoss;
        rig.Answer();
    };
    rig.run.Run();
    EXPECT_TRUE(rig.run.DeviceVanished());
    EXPECT_EQ(waitsAfterLoss, 0) << "the run waited on for an answer to a lost device";
    ASSERT_EQ(rig.records.size(), 1u) << "the item awaited when the device went was judged";
    ASSERT_EQ(rig.messages.shown.size(), 1u);
    EXPECT_EQ(rig.messages.shown[0].text, QString::fromLatin1(RecognitionRun::kDeviceGoneText));
    EXPECT_FALSE(rig.session._bSending);
    EXPECT_EQ(rig.audio.ToneBuffers(), 2) << "K and M only";
}

TEST(RecognitionRun, WithoutAnOutputItDoesNotStart)
{
    RunRig rig({QStringLiteral("K")});
    // Replaces the output that the rig's constructor has set up, so it has to come before Run. No
    // reply or Stop is planned, and Run must return by itself.
    rig.engine.IniSoundCard(kRateHz, QString());
    rig.run.Run();
    EXPECT_TRUE(rig.records.empty());
    ASSERT_EQ(rig.messages.shown.size(), 1u);
    EXPECT_EQ(rig.messages.shown[0].text, QString::fromLatin1(PracticeSession::kNoOutputText));
}
}  // namespace
