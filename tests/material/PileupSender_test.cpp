// The pileup as a sender, without a window: its events (start, keys, the
// card's pieces, ticks, stop) driven one by one on a recording card that
// pulls (the test renders its blocks, as the card's thread would) or only
// takes written pieces, and the whole run inside the view's wait.

#include "material/pileup/PileupSender.h"

#include "support/PracticeRig.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>

namespace {
constexpr int kRateHz = 8000;
// 8000 * 5 / 1000 = 40 frames, a whole number, so the frame counts below can be compared exactly.
constexpr std::size_t kBlockFrames = kRateHz * PileupSender::kBlockMs / 1000;  // 40
// A whole number of seconds, so the start time in the record is exactly this divided by 1000.
constexpr int64_t kWallMs = 1760000000000;

const QStringList kCalls = {QStringLiteral("K7ABC"), QStringLiteral("W1AW"), QStringLiteral("JA1RL"),
                            QStringLiteral("OH2BH")};

// A sender on a recording sound card, with the test playing both the card's thread, through
// Pull(), and the window, through OnPiecePlayed() and Tick(). Nothing moves on by itself: a test
// has to pull or serve the pieces for time to pass in the run.
struct SenderRig : PracticeRig {
    explicit SenderRig(bool pulls, int minutes = 1)
    {
        engine.IniSoundCard(kRateHz, QStringLiteral("Speakers"));
        // Set before Start(), which finds out there whether the card pulls the mix or has to be
        // fed with written pieces.
        Device().pulls = pulls;
        session._iSpeed = 30;
        PileupSender::Settings settings;
        settings.minutes = minutes;
        settings.myCall = QStringLiteral("DL1ABC");
        // A fixed seed and a short list of calls keep the stations the same from one run of the
        // tests to the next.
        settings.seed = 4;
        settings.calls = kCalls;
        // Built in place here because the sender needs the session and the settings, which are
        // ready only now.
        sender.emplace(session, settings);
        sender->SetWallMs([] { return kWallMs; });
        sender->SetRecordSink([this](const PileupRunRecord &r) { records.push_back(r); });
        sender->onState = [this](const QString &state) { states << state; };
        // Keeps how many messages had been shown when the end was told. The starting value of -1
        // means that the end was never told.
        sender->onEnded = [this] { endedWithMessages = int(messages.shown.size()); };
    }

    RecordingAudioDevice &Device() { return static_cast<RecordingAudioDevice &>(engine.SoundCard().Device()); }

    // One block as the pulling card's thread asks for it; the frames made.
    std::size_t Pull(std::size_t frames = kBlockFrames)
    {
        // Two samples a frame. The filler is not zero, so a frame that render() counts as made but
        // leaves unwritten would break the checks for silence.
        std::vector<int16_t> block(2 * frames, 0x5555);
        const std::size_t made = audio.render(block.data(), frames);
        // Only the frames made are kept, so a short last block adds no filler to the sound.
        pulled.insert(pulled.end(), block.begin(), block.begin() + std::ptrdiff_t(2 * made));
        return made;
    }
    // Pulls ms of sound, with the run's events in between as the window would.
    void PullMs(int ms)
    {
        // Works in whole blocks: 200 ms is 1600 frames, or 40 blocks, and a time that is no
        // multiple of the block is rounded up.
        for (int64_t n = int64_t(ms) * kRateHz / 1000; n > 0; n -= int64_t(kBlockFrames)) {
            ASSERT_EQ(Pull(), kBlockFrames);
            sender->OnPiecePlayed();
            sender->Tick();
        }
    }
    // Pulls until the condition holds (at most the given seconds of sound).
    bool PullUntil(const std::function<bool(const PileupRun &)> &done, int seconds = 20)
    {
        // The condition is tested before each block, so one that already holds pulls nothing. The
        // sender must have been started, or Mix() is null. A short block means the mix has ended,
        // and waiting longer would be useless.
        for (int64_t n = int64_t(seconds) * kRateHz; n > 0; n -= int64_t(kBlockFrames)) {
            if (done(*sender->Mix()))
                return true;
            if (Pull() != kBlockFrames)
                return false;
            sender->OnPiecePlayed();
        }
        // One last look, since the final block may have met the condition.
        return done(*sender->Mix());
    }
    // Nobody is keying and more than 4000 frames, half a second, have passed in silence. The pause
    // keeps a test from pressing a key in a gap between signs.
    static bool Quiet(const PileupRun &r) { return !r.BandBusy() && r.QuietFrames() > kRateHz / 2; }
    // Gives back a copy of the first calling station, so its call and exchange can still be read
    // after the run has moved on.
    std::optional<PileupStation> Calling(const PileupRun &r) const
    {
        for (const PileupStation &s : r.Contest().Stations())
            if (s.state == PileupStation::State::Calling)
                return s;
        return std::nullopt;
    }
    // Frames of the recording in the documents folder, or -1 without one.
    int64_t RecordedFrames() const
    {
        // Several recordings count as a failure too, so a run that wrote two files does not pass.
        const QStringList wavs = QDir(docs.path()).entryList({QStringLiteral("*.wav")}, QDir::Files);
        if (wavs.size() != 1)
            return -1;
        QFile file(QDir(docs.path()).filePath(wavs.front()));
        if (!file.open(QIODevice::ReadOnly))
            return -1;
        const QByteArray all = file.readAll();
        // The sound starts after the word "data" and its four-byte length, and a frame is two
        // 16-bit samples. With "data" at byte 36 and 204 bytes in the file, (204 - 44) / 4 = 40
        // frames.
        return (all.size() - (all.indexOf("data") + 8)) / 4;
    }
    // The bounds are positions in the samples, two to a frame, and the last one is left out.
    static bool Silent(const std::vector<int16_t> &v, std::size_t from, std::size_t to)
    {
        return std::all_of(v.begin() + std::ptrdiff_t(from), v.begin() + std::ptrdiff_t(to),
                           [](int16_t x) { return x == 0; });
    }

    std::optional<PileupSender> sender;
    std::vector<PileupRunRecord> records;
    QStringList states;
    std::vector<int16_t> pulled;
    int endedWithMessages = -1;
};
}  // namespace

TEST(PileupSenderTest, WithoutASoundCardItSaysSoOnceAndDoesNotStart)
{
    struct Case {
        const char *name;
        std::function<void(SenderRig &)> output;
    };
    // Two ways to be without a card: keying goes to a serial port, or the card is chosen but its
    // device is closed.
    const Case cases[] = {
        {"serial keying", [](SenderRig &r) { r.engine.IniSerial(QStringLiteral("ttyUSB0 with RTS")); }},
        {"no device open", [](SenderRig &r) { r.engine.SoundCard().CloseDevice(); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SenderRig rig(true);
        c.output(rig);
        EXPECT_FALSE(rig.sender->Start());
        // A refused start must leave nothing behind: no mix, no sending flag, no pulling card and
        // no record, only the one message.
        ASSERT_EQ(rig.messages.shown.size(), 1u);
        EXPECT_EQ(rig.messages.shown[0].text, QString::fromLatin1(PileupSender::kNeedsSoundCardText));
        EXPECT_FALSE(rig.sender->IsRunning());
        EXPECT_EQ(rig.sender->Mix(), nullptr);
        EXPECT_FALSE(rig.session._bSending);
        EXPECT_FALSE(rig.audio.pulling);
        EXPECT_TRUE(rig.records.empty());
    }
}

TEST(PileupSenderTest, APullingCardMakesTheMixOnItsThreadAndTheRunRecordsEveryFrameOfIt)
{
    SenderRig rig(true);
    rig.session._bSave2File = true;
    rig.view.upper = QStringLiteral("the last copy");
    ASSERT_TRUE(rig.sender->Start());
    EXPECT_TRUE(rig.audio.quick) << "the card plays its quick blocks";
    EXPECT_TRUE(rig.audio.pulling);
    EXPECT_TRUE(rig.session._bSending);
    EXPECT_EQ(rig.view.Activity(), QStringLiteral("Pileup"));
    EXPECT_EQ(rig.view.upper, QStringLiteral("the last copy")) << "the copy on screen is kept";

    rig.PullMs(200);
    EXPECT_TRUE(std::all_of(rig.pulled.begin(), rig.pulled.end(), [](int16_t v) { return v == 0; }))
        << "nobody keys before the learner's CQ";
    QString call, exchange;
    EXPECT_TRUE(rig.sender->OnKey(PileupOperator::Key::F1, call, exchange).empty());
    // A position in samples, not frames, as Silent() expects.
    const std::size_t keyedAt = rig.pulled.size();
    rig.PullMs(100);
    EXPECT_FALSE(SenderRig::Silent(rig.pulled, keyedAt, rig.pulled.size())) << "the CQ sounds in the next block";
    EXPECT_TRUE(rig.audio.buffers.empty()) << "nothing is written while the card pulls";

    const std::size_t framesBefore = rig.pulled.size() / 2;
    rig.sender->Stop();
    // The tail: kTailBlocks blocks fade what sounds, then the short block ends the mix.
    for (int i = 0; i < 10 && rig.Pull() == kBlockFrames; ++i) {
    }
    // Only whole tail blocks may add frames, so the short block that ended the loop must have made
    // none: two blocks of 40 give 80.
    EXPECT_EQ(rig.pulled.size() / 2 - framesBefore, PileupSender::kTailBlocks * kBlockFrames);
    EXPECT_EQ(rig.pulled.back(), 0) << "the tail falls silent";
    // The end of the mix does not end the run. It takes one more OnPiecePlayed() on the window's
    // side, and a test that leaves it out never sees Finished().
    EXPECT_TRUE(rig.sender->IsRunning()) << "until the card's pieces are taken";
    rig.sender->OnPiecePlayed();

    EXPECT_FALSE(rig.sender->IsRunning());
    EXPECT_TRUE(rig.sender->Finished());
    EXPECT_FALSE(rig.audio.pulling);
    EXPECT_FALSE(rig.audio.quick) << "lessons go back to the usual blocks";
    EXPECT_FALSE(rig.session._bSending);
    EXPECT_EQ(rig.view.Activity(), QStringLiteral("Idle"));
    // Compares the file with what was pulled, tail included, so a frame lost or written twice at
    // the end shows up here.
    EXPECT_EQ(rig.RecordedFrames(), int64_t(rig.pulled.size() / 2)) << "every frame made is recorded, once";
    ASSERT_EQ(rig.records.size(), 1u);
    EXPECT_EQ(rig.records[0].startedAtSec, kWallMs / 1000);
    // About 310 ms were played, which is no whole second. The run is recorded all the same.
    EXPECT_EQ(rig.records[0].seconds, 0);
    EXPECT_EQ(rig.records[0].contacts, 0);
    EXPECT_EQ(rig.records[0].speedWpm, 30);
    EXPECT_EQ(rig.records[0].exchange, QStringLiteral("RST and serial number"));
    EXPECT_TRUE(rig.messages.shown.empty());
}

TEST(PileupSenderTest, StopFromTheRibbonIsTakenAtTheNextTick)
{
    SenderRig rig(true);
    ASSERT_TRUE(rig.sender->Start());
    rig.PullMs(100);
    // The ribbon only leaves its wish with the session. The mix goes on until Tick() hands the
    // stop to the run.
    rig.session.OnActionsStopcw();
    ASSERT_EQ(rig.Pull(), kBlockFrames) << "the block before the tick is a whole one";
    rig.sender->Tick();
    std::size_t frames = 0, made = 0;
    // The short block ends the loop before it is added, so its frames are still in made and are
    // added in the check.
    while ((made = rig.Pull()) == kBlockFrames)
        frames += made;
    EXPECT_EQ(frames + made, PileupSender::kTailBlocks * kBlockFrames);
    rig.sender->OnPiecePlayed();
    EXPECT_TRUE(rig.sender->Finished());
    EXPECT_EQ(rig.records.size(), 1u);
}

TEST(PileupSenderTest, ACardThatDoesNotPullIsFedPieceByPieceUntilTheTimeIsUp)
{
    SenderRig rig(false, 1);
    ASSERT_TRUE(rig.sender->Start());
    EXPECT_FALSE(rig.audio.pulling);
    int serves = 0;
    // The limit lies well above the 12003 rounds needed, so a run that never ends fails here and
    // does not hang.
    while (rig.sender->IsRunning() && serves < 20000) {
        rig.sender->OnPiecePlayed();
        rig.sender->Tick();
        ++serves;
    }
    ASSERT_FALSE(rig.sender->IsRunning()) << "the run did not end when its minute was up";
    // A minute of 5 ms pieces, the two pieces of the tail, and the empty one that ends it.
    const std::size_t pieces = 60 * 1000 / PileupSender::kBlockMs + PileupSender::kTailBlocks;
    // 60000 / 5 + 2 = 12002 pieces, and one more round to find that nothing is left. The card was
    // given 12002 buffers, so the empty piece is not written.
    EXPECT_EQ(serves, int(pieces + 1));
    ASSERT_EQ(rig.audio.buffers.size(), pieces);
    for (const auto &b : rig.audio.buffers)
        ASSERT_EQ(b.size(), 2 * kBlockFrames);
    ASSERT_EQ(rig.records.size(), 1u);
    EXPECT_EQ(rig.records[0].seconds, 60);
    // The state was told once a second: 1:00 left at the start down to 0:00.
    ASSERT_EQ(rig.states.size(), 61);
    EXPECT_EQ(rig.states.front(), QStringLiteral("Time left 1:00   Stations calling: 0"));
    EXPECT_TRUE(rig.states[1].startsWith(QStringLiteral("Time left 0:59   "))) << rig.states[1].toStdString();
    EXPECT_TRUE(rig.states.back().startsWith(QStringLiteral("Time left 0:00   "))) << rig.states.back().toStdString();
}

TEST(PileupSenderTest, AVanishedCardEndsTheRunWithOneMessageKeepsTheLogAndRecordsNothing)
{
    for (const bool pulls : {true, false}) {
        SCOPED_TRACE(pulls ? "pulls" : "writes");
        SenderRig rig(pulls);
        ASSERT_TRUE(rig.sender->Start());
        // 100 ms of normal running first, so that the card is lost during a run and not at its
        // start.
        for (int i = 0; i < 20; ++i) {
            if (pulls)
                rig.Pull();
            rig.sender->OnPiecePlayed();
        }
        QString call, exchange;
        rig.sender->OnKey(PileupOperator::Key::F1, call, exchange);
        // The loss is noticed when the next piece is served. No tail is pulled or played, since
        // there is no card left to take it.
        rig.audio.lost = true;
        rig.sender->OnPiecePlayed();
        EXPECT_FALSE(rig.sender->IsRunning());
        EXPECT_TRUE(rig.sender->DeviceGone());
        // Zero says two things: the end was told, and no message had been shown by then.
        EXPECT_EQ(rig.endedWithMessages, 0) << "the window is told of the end before the message";
        ASSERT_EQ(rig.messages.shown.size(), 1u);
        EXPECT_EQ(rig.messages.shown[0].text, QString::fromLatin1(PileupSender::kSoundGoneText));
        EXPECT_TRUE(rig.records.empty());
        EXPECT_FALSE(rig.session._bSending);
        EXPECT_FALSE(rig.audio.pulling);
    }
}

TEST(PileupSenderTest, AContactWorkedByKeysIsLoggedJudgedAndRecorded)
{
    // Five minutes, because the two waits below may take up to 40 seconds of sound and the run
    // must not run out of time meanwhile.
    SenderRig rig(true, 5);
    ASSERT_TRUE(rig.sender->Start());
    QString call, exchange;
    rig.sender->OnKey(PileupOperator::Key::F1, call, exchange);
    // A caller counts only once the band is quiet, when its call has been sent to the end.
    ASSERT_TRUE(rig.PullUntil([&](const PileupRun &r) { return SenderRig::Quiet(r) && rig.Calling(r); }));
    // The copy supplies the right answers: its call and exchange are typed in below as if the
    // learner had heard them perfectly.
    const PileupStation station = *rig.Calling(*rig.sender->Mix());
    call = station.call;
    // The first Enter has only a call, so it answers the station and logs nothing. The second,
    // with the exchange filled in, logs the contact.
    EXPECT_TRUE(rig.sender->OnKey(PileupOperator::Key::Enter, call, exchange).empty());
    // Current() is set while a station is being worked. Quiet after that means its exchange has
    // been sent.
    ASSERT_TRUE(rig.PullUntil([](const PileupRun &r) { return SenderRig::Quiet(r) && r.Contest().Current(); }));
    exchange = station.exchange;
    const std::vector<PileupLoggedContact> logged = rig.sender->OnKey(PileupOperator::Key::Enter, call, exchange);
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_EQ(logged[0].call, station.call);
    EXPECT_FALSE(logged[0].bustedCall);
    EXPECT_FALSE(logged[0].bustedExchange);
    EXPECT_TRUE(call.isEmpty() && exchange.isEmpty()) << "the fields are emptied for the next";

    rig.sender->Stop();
    // Lets the tail play out up to the short block. The OnPiecePlayed() after it closes the run
    // and writes the record.
    while (rig.Pull() == kBlockFrames) {
    }
    rig.sender->OnPiecePlayed();
    ASSERT_TRUE(rig.sender->Finished());
    ASSERT_EQ(rig.sender->Contacts().size(), 1u);
    ASSERT_EQ(rig.sender->Log().Contacts().size(), 1);
    const PileupContact &kept = rig.sender->Log().Contacts().front();
    EXPECT_EQ(kept.call, station.call);
    // atMs counts from the start of the run, and the log adds the wall time to it. The fixed clock
    // makes the sum exact.
    EXPECT_EQ(kept.loggedAtMs, kWallMs + logged[0].atMs);
    EXPECT_TRUE(kept.callRight && kept.exchangeRight && kept.inTheirLog);
    ASSERT_EQ(rig.records.size(), 1u);
    EXPECT_EQ(rig.records[0].contacts, 1);
    EXPECT_EQ(rig.records[0].correct, 1);
    EXPECT_EQ(rig.records[0].activity, 3);
    EXPECT_GT(rig.records[0].seconds, 0);
}

TEST(PileupSenderTest, RunWaitsInTheWindowsWaitAsASenderAndEndsWithTheMix)
{
    SenderRig rig(true);
    rig.view.canWait = true;
    int waits = 0;
    bool onStack = true;
    std::chrono::steady_clock::duration longest{};
    // Stands in for the window's wait. Without the Pull() no sound would be made and Run() would
    // not come back.
    rig.view.onWait = [&] {
        ++waits;
        // Once false it stays false, so a single wait outside the sender stack fails the test.
        onStack = onStack && rig.session.SenderOnStack();
        // Measured inside the wait, after the deadline was set, so the time left can only be
        // shorter than the tick allowed.
        longest = std::max(longest, rig.view.waitDeadlines.back() - std::chrono::steady_clock::now());
        // The card's thread makes a block; the tenth wait brings Stop.
        rig.Pull();
        if (waits == 10)
            rig.session.OnActionsStopcw();
    };
    rig.sender->Run();
    EXPECT_TRUE(rig.sender->Finished());
    EXPECT_TRUE(onStack) << "the run is a sender on the stack while it waits";
    EXPECT_FALSE(rig.session.SenderOnStack());
    EXPECT_LE(longest, std::chrono::milliseconds(PileupSender::kTickMs));
    // Ten blocks, then the tail of two and the short one, each taken by the next wait.
    EXPECT_EQ(waits, 10 + PileupSender::kTailBlocks + 1);
    EXPECT_EQ(rig.records.size(), 1u);
    EXPECT_FALSE(rig.audio.pulling);
}
