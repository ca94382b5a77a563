#include "engine/KestSoundCardTX.h"
#include "engine/WavRecorder.h"
#include "support/RecordingAudioDevice.h"
#include "support/RecordingMessageBox.h"
#include "support/TestEnvironment.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>
#include <thread>

namespace {
class SoundCardTest : public ::testing::Test {
protected:
    void SetUp() override { testenv::EnterTestMode(); }

    // May be called again within a test: the assignment destroys the earlier card with its device
    // and fake points to the new one, while log is shared by them all. The result of the open is
    // not checked here.
    KestSoundCardTX &Open(int rateHz, QStringList names = {QStringLiteral("Speakers")})
    {
        auto device = std::make_unique<RecordingAudioDevice>(&log, names);
        fake = device.get();
        card = std::make_unique<KestSoundCardTX>(std::move(device), &messages);
        card->OpenDevice(rateHz, names.value(0));
        return *card;
    }

    // The left values of the buffer written so far (frames).
    std::vector<int16_t> Left() const
    {
        std::vector<int16_t> left;
        // The write position counts single values, two to a frame, so the left ones sit at the
        // even indexes.
        for (int i = 0; i + 1 < card->WritePosition(); i += 2)
            left.push_back(card->Samples()[i]);
        return left;
    }

    // Until the fake device pulls (PlayRendered started it), at most 5 s.
    bool WaitUntilPulling() const
    {
        // The device starts pulling on the other thread, so this looks again every millisecond.
        // The limit turns a device that never pulls into a false result instead of a hang.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!log.pulling && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return log.pulling;
    }

    RecordingAudioDevice::Log log;
    RecordingAudioDevice *fake = nullptr;
    RecordingMessageBox messages;
    std::unique_ptr<KestSoundCardTX> card;
};

struct Length {
    int rateHz;
    int durationMs;
    int frames;
};
const Length kLengths[] = {
    {22050, 60, 1323},  // rise 176, steady 971, fall 176
    {22050, 13, 286},   // rise 176, fall 110
    {22050, 5, 176},    // shorter than the ramp: stretched to the rise
    {22050, 0, 176},    // a pause of 0 ms still gives 8 ms
    {22050, -40, 176}, {44100, 5, 352}, {11025, 60, 661}, {11025, 1, 88}, {44100, 1000, 44100},
};
}  // namespace

TEST_F(SoundCardTest, FrameCountsFollowDurationAndRamp)
{
    for (const Length &c : kLengths) {
        SCOPED_TRACE(testing::Message() << c.rateHz << " Hz, " << c.durationMs << " ms");
        Open(c.rateHz);
        card->AppendTone(850, c.durationMs);
        EXPECT_EQ(card->WritePosition(), 2 * c.frames);
        card->AppendTone(0, c.durationMs);
        // Silence obeys the same minimum as a tone, so the second piece is exactly as long as the
        // first.
        EXPECT_EQ(card->WritePosition(), 4 * c.frames);
    }
}

TEST_F(SoundCardTest, ToneValuesOfRiseSteadyAndFall)
{
    Open(22050);
    card->AppendTone(850, 60);
    const std::vector<int16_t> left = Left();
    ASSERT_EQ(left.size(), 1323u);
    // Worked out by hand from the sine and the raised-cosine factor.
    const std::pair<int, int> expected[] = {
        {0, 0},       {1, 0},        {5, 61},       {100, -15706}, {175, -32753}, {176, -31996}, {177, -29368},
        {500, 32383}, {1000, -9881}, {1146, 29368}, {1147, 31993}, {1200, 25690}, {1322, 0},
    };
    for (auto [index, value] : expected)
        EXPECT_EQ(left[index], value) << "frame " << index;
    for (int i = 0; i < card->WritePosition(); i += 2)
        ASSERT_EQ(card->Samples()[i], card->Samples()[i + 1]) << "frame " << i / 2;
}

TEST_F(SoundCardTest, ShortToneRisesThenFallsWithoutSteadyPart)
{
    Open(22050);
    card->AppendTone(850, 13);
    const std::vector<int16_t> left = Left();
    ASSERT_EQ(left.size(), 286u);
    EXPECT_EQ(left[175], -32753);  // last frame of the rise
    // The factor of the fall counts from the end, 285 - 176 = 109, so without a steady part the
    // fall starts at about 0.683 and not near 1. The full value of this frame, -31996 in the test
    // above, becomes -21855.
    EXPECT_EQ(left[176], -21855);  // first of the fall, factor w(109)
    EXPECT_EQ(left[200], -15012);
    EXPECT_EQ(left[285], 0);
}

TEST_F(SoundCardTest, EveryToneRestartsAtPhaseZeroAndSilenceIsZero)
{
    Open(22050);
    card->AppendTone(700, 60);
    const std::vector<int16_t> first = Left();
    card->AppendTone(0, 60);
    card->AppendTone(700, 60);
    const std::vector<int16_t> all = Left();
    // Tone, silence and tone are equally long, so one index walks through all three. The second
    // tone matches the first only if its phase starts again at zero after the silence.
    ASSERT_EQ(all.size(), 3 * first.size());
    for (std::size_t i = 0; i < first.size(); ++i) {
        ASSERT_EQ(all[first.size() + i], 0);
        ASSERT_EQ(all[2 * first.size() + i], first[i]);
    }
    int peak = 0;
    for (int16_t v : first)
        peak = std::max(peak, std::abs(static_cast<int>(v)));
    // The tone must come close to full scale yet stay inside the 16-bit range.
    EXPECT_GE(peak, 32000);
    EXPECT_LE(peak, 32767);
}

namespace {
// The tone by the synthesis rules, every value computed afresh (left values).
std::vector<int16_t> FreshTone(int rateHz, int toneHz, int durationMs)
{
    const double pi = 3.14159265358979323846;
    const double r = rateHz;
    const int ramp = static_cast<int>(r * 0.008);
    const int dur = static_cast<int>(durationMs / 1000.0 * r);
    // A tone shorter than the ramp is lengthened to it. All its frames then fall into the rise
    // branch, so the fall never sees a negative distance from the end.
    const int frames = std::max(dur, ramp);
    std::vector<int16_t> out;
    for (int i = 0; i < frames; ++i) {
        // The sine value is cut to an integer before the factor is applied, and the product is cut
        // again. Doing both in one multiplication could change a sample by one.
        const int v = static_cast<int>(std::sin(i * 2.0 * pi * toneHz / r) * 32767.0);
        int value = v;
        if (i < ramp)
            value = static_cast<int>(v * ((1.0 - std::cos(pi * i / ramp)) / 2.0));
        else if (i >= dur - ramp)
            value = static_cast<int>(v * ((1.0 - std::cos(pi * (dur - 1 - i) / ramp)) / 2.0));
        out.push_back(static_cast<int16_t>(value));
    }
    return out;
}
}  // namespace

TEST_F(SoundCardTest, TonesStayExactWhenToneLengthAndRateChange)
{
    // A sequence that reuses, lengthens, shortens and switches: any value
    // kept from an earlier tone, length or rate would show here.
    struct Step {
        int rateHz;
        int toneHz;
        int durationMs;
    };
    const Step steps[] = {
        {44100, 700, 30},  {44100, 700, 90},   {44100, 700, 30}, {44100, 700, 13}, {44100, 701, 90},
        {44100, 700, 90},  {44100, 700, 1500}, {22050, 700, 90}, {22050, 700, 5},  {48000, 700, 90},
        {48000, 1200, 60}, {8000, 700, 240},   {44100, 700, 90},
    };
    int openRate = 0;
    for (const Step &step : steps) {
        SCOPED_TRACE(testing::Message() << step.rateHz << " Hz, tone " << step.toneHz << " Hz, " << step.durationMs
                                        << " ms");
        if (step.rateHz != openRate) {
            if (!card)
                Open(step.rateHz);
            else
                ASSERT_TRUE(card->OpenDevice(step.rateHz, QStringLiteral("Speakers")));
            openRate = step.rateHz;
        }
        const int before = card->WritePosition();
        card->AppendTone(step.toneHz, step.durationMs);
        card->AppendTone(0, 10);
        const std::vector<int16_t> expected = FreshTone(step.rateHz, step.toneHz, step.durationMs);
        ASSERT_EQ(card->WritePosition() - before, 2 * static_cast<int>(expected.size()) + 2 * (step.rateHz / 100));
        for (std::size_t i = 0; i < expected.size(); ++i) {
            ASSERT_EQ(card->Samples()[before + 2 * i], expected[i]) << "frame " << i;
            ASSERT_EQ(card->Samples()[before + 2 * i + 1], expected[i]) << "frame " << i;
        }
        for (int i = before + 2 * static_cast<int>(expected.size()); i < card->WritePosition(); ++i)
            ASSERT_EQ(card->Samples()[i], 0);
        WavRecorder recorder;
        card->PlayBuffer(recorder);
    }
}

TEST_F(SoundCardTest, OpenSetsFormatAndBuffer)
{
    Open(44100);
    EXPECT_TRUE(card->IsOpen());
    EXPECT_EQ(card->Format().sampleRateHz, 44100u);
    EXPECT_EQ(card->Format().byteRate, 44100u * 4);
    // Capacity counts single values: 20 per hertz are ten seconds of stereo.
    EXPECT_EQ(card->Capacity(), 20u * 44100);
    EXPECT_EQ(card->WritePosition(), 0);
    EXPECT_EQ(log.openRates, std::vector<int>{44100});

    card->AppendTone(850, 60);
    // Opening again while 60 ms are still unplayed: the position goes back to 0 and those samples
    // are dropped.
    ASSERT_TRUE(card->OpenDevice(22050, QStringLiteral("Speakers")));
    EXPECT_EQ(log.resets, 1);  // the first device was closed before the second open
    EXPECT_EQ(log.closes, 1);
    EXPECT_EQ(card->WritePosition(), 0);
    EXPECT_EQ(card->Capacity(), 20u * 22050);
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(SoundCardTest, FindsDevicesByFullNameThenByTheFirst19Characters)
{
    const QStringList names = {QStringLiteral("HDA Intel PCH Analog Stereo"),  // cut to "HDA Intel PCH Analo"
                               QStringLiteral("  USB Headset"),
                               QStringLiteral("USB Headset Mono"),
                               QStringLiteral("Speakers"),
                               QStringLiteral("Built-in Audio Digital Stereo (HDMI)"),
                               QStringLiteral("Built-in Audio Digital Stereo (HDMI 2)"),
                               QStringLiteral("HDA Intel PCH Analog Stereo (2)")};  // the same card replugged
    Open(22050, names);
    const struct {
        const char *name;
        int index;
    } cases[] = {
        {"HDA Intel PCH Analog Stereo", 0},      // listed in full
        {"HDA Intel PCH Analog Stereo (2)", 6},  // listed in full, though 0 shares its start
        {"HDA Intel PCH Analog Stereo (3)", 0},  // not listed: the first 19 characters, lowest index
        {"HDA Intel", 0},                        // the cut name starts with the given one
        {"  USB Headset", 1},
        {"USB Headset", 1},                             // leading blanks skipped in the prefix rule
        {"USB Headset Mono", 2},                        // listed in full, though 1 shares its start
        {"Built-in Audio Digital Stereo (HDMI)", 4},    // two names alike in 19 characters:
        {"Built-in Audio Digital Stereo (HDMI 2)", 5},  // each is its own device
        {"Built-in Audio Digital Stereo (HDMI 3)", 4},
        {"Speakers   ", 3},  // trailing blanks removed for the prefix rule
        {"speakers", 0},     // case matters: no match gives 0
        {"Nothing like it", 0},
        {"", 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(card->FindWaveOutDevice(QString::fromLatin1(c.name)), c.index) << c.name;
}

TEST_F(SoundCardTest, ARateAboveTheHighestIsRefusedBeforeAnythingIsAllocated)
{
    // The first rate is one above the limit. 50000000 would need a buffer of a billion values, and
    // for the last two, twenty values per hertz no longer fit into a 32-bit int.
    for (int rateHz : {192001, 50000000, 1 << 30, 2147483647}) {
        SCOPED_TRACE(rateHz);
        messages.shown.clear();
        auto device = std::make_unique<RecordingAudioDevice>(&log);
        KestSoundCardTX tx(std::move(device), &messages);
        EXPECT_FALSE(tx.OpenDevice(rateHz, QStringLiteral("Speakers")));
        EXPECT_FALSE(tx.IsOpen());
        EXPECT_EQ(tx.Capacity(), 0u);
        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_EQ(messages.shown[0].text, QStringLiteral("Your SoundCard Driver cannot Support the Wave Format"));
    }
    auto device = std::make_unique<RecordingAudioDevice>(&log);
    KestSoundCardTX tx(std::move(device), &messages);
    // The limit itself is still accepted.
    EXPECT_TRUE(tx.OpenDevice(192000, QStringLiteral("Speakers")));
    EXPECT_EQ(tx.Format().byteRate, 768000u);
}

TEST_F(SoundCardTest, OpenFailuresShowTheirMessage)
{
    const struct {
        int result;
        const char *text;
    } cases[] = {
        {IAudioDevice::BadDeviceId, "Bad SoundCard Device"},
        {IAudioDevice::Allocated, "Your SoundCard is Already in use By Another Program !"},
        {IAudioDevice::NoDriver, "No SoundCard driver!"},
        {IAudioDevice::NoMemory, "Not enough memory for SoundCard"},
        {IAudioDevice::BadFormat, "Your SoundCard Driver cannot Support the Wave Format"},
        {IAudioDevice::GenericError, "An Error occured !"},
        {99, "An Error occured !"},
    };
    // Each case gets its own device and message box, so a single message in the box belongs to
    // that result. The code 99 stands for a result without a text of its own, which falls back to
    // the general one.
    for (const auto &c : cases) {
        auto device = std::make_unique<RecordingAudioDevice>(&log);
        device->openResult = c.result;
        RecordingMessageBox box;
        KestSoundCardTX failing(std::move(device), &box);
        EXPECT_FALSE(failing.OpenDevice(22050, QStringLiteral("Speakers")));
        EXPECT_FALSE(failing.IsOpen());
        ASSERT_EQ(box.shown.size(), 1u);
        EXPECT_EQ(box.shown[0].text, QString::fromLatin1(c.text));
        EXPECT_EQ(box.shown[0].caption, QStringLiteral("Telvaro"));
        EXPECT_EQ(box.shown[0].icon, IMessageBox::Icon::Error);
        EXPECT_EQ(box.shown[0].buttons, IMessageBox::Buttons::Ok);
    }
}

TEST_F(SoundCardTest, CloseRetriesTwentyTimesAndOnlyWhenOpen)
{
    Open(22050);
    // Three failures let the fourth reset succeed, while fifty are more than the card will try, so
    // closing stops after 20 attempts. The card counts as closed even then, and a second
    // CloseDevice does not touch the device.
    fake->failingResets = 3;
    fake->failingCloses = 50;
    card->CloseDevice();
    EXPECT_EQ(log.resets, 4);
    EXPECT_EQ(log.closes, 20);
    EXPECT_FALSE(card->IsOpen());
    card->CloseDevice();
    EXPECT_EQ(log.resets, 4);
    EXPECT_EQ(log.closes, 20);
}

TEST_F(SoundCardTest, QuickResponseOpensTheSameDeviceAgainOnlyWhenItChangesSomething)
{
    Open(44100, {QStringLiteral("Speakers"), QStringLiteral("Headset")});
    // Moves to the device with index 1, so that a reopening which fell back to the first device
    // would be noticed below.
    card->OpenDevice(44100, QStringLiteral("Headset"));
    const std::size_t opens = log.opens.size();

    EXPECT_TRUE(card->SetQuickResponse(true));
    ASSERT_EQ(log.opens.size(), opens + 1);
    EXPECT_EQ(log.opens.back(), 1) << "the device chosen, not the first";
    EXPECT_EQ(log.openRates.back(), 44100);
    EXPECT_TRUE(log.quickAtOpen.back());
    EXPECT_TRUE(card->IsOpen());
    EXPECT_TRUE(card->SetQuickResponse(true));
    EXPECT_EQ(log.opens.size(), opens + 1) << "asked again, nothing changes";

    // A device that went away keeps the choice for when it is opened again.
    log.lost = true;
    // With the device lost there is nothing to reopen, so the call returns false, yet the new
    // setting is kept and used by ReopenIfLost.
    EXPECT_FALSE(card->SetQuickResponse(false));
    EXPECT_EQ(log.opens.size(), opens + 1);
    EXPECT_TRUE(card->ReopenIfLost());
    EXPECT_FALSE(log.quickAtOpen.back());

    // A failed open has said so, once, and leaves the card closed.
    fake->openResult = IAudioDevice::Allocated;
    EXPECT_FALSE(card->SetQuickResponse(true));
    EXPECT_FALSE(card->IsOpen());
    EXPECT_EQ(messages.shown.size(), 1u);
    EXPECT_FALSE(card->SetQuickResponse(false)) << "a closed card opens nothing";
    // Three opens since the count was taken: the switch to quick response, the reopening of the
    // lost device, and the attempt that was refused.
    EXPECT_EQ(log.opens.size(), opens + 3);
}

TEST_F(SoundCardTest, PlayBufferRecordsFirstThenWaitsThenPumps)
{
    QTemporaryDir dir;
    WavRecorder recorder;
    ASSERT_TRUE(recorder.StartWavFileAt(dir.filePath(QStringLiteral("r.wav")), WaveFormat{}));
    Open(22050);
    uint64_t recordedAtWrite = 0;
    // Runs when the device receives the buffer. Finding all 5292 bytes recorded by then proves
    // that recording comes before writing.
    fake->onWrite = [&] { recordedAtWrite = recorder.DataBytes(); };
    // Three looks find the buffer unfinished and the fourth finds it done, hence the four polls
    // that the pump checks for.
    fake->pollsUntilDone = 3;
    int pumps = 0;
    card->SetPumpMessages([&] {
        ++pumps;
        EXPECT_EQ(log.isDonePolls, 4);
    });
    card->AppendTone(850, 60);
    card->PlayBuffer(recorder);
    ASSERT_EQ(log.buffers.size(), 1u);
    EXPECT_EQ(log.buffers[0].size(), 2646u);
    EXPECT_EQ(recordedAtWrite, 2646u * 2);
    EXPECT_EQ(card->WritePosition(), 0);
    EXPECT_EQ(pumps, 1);

    // A refused buffer is not waited for; the pump still runs.
    fake->writeResult = false;
    // Were the refused buffer waited for, the number of polls would shoot up; it has to stay at 4.
    fake->pollsUntilDone = 1000000;
    card->AppendTone(0, 10);
    card->PlayBuffer(recorder);
    EXPECT_EQ(log.isDonePolls, 4);
    EXPECT_EQ(pumps, 2);
    // The refused piece is recorded all the same: 10 ms at 22050 Hz is 220 frames, or 440 values.
    EXPECT_EQ(recorder.DataBytes(), (2646u + 2 * 220) * 2);
}

TEST_F(SoundCardTest, PieceLongerThanTheBufferLosesNoSample)
{
    QTemporaryDir dir;
    WavRecorder recorder;
    ASSERT_TRUE(recorder.StartWavFileAt(dir.filePath(QStringLiteral("long.wav")), WaveFormat{}));
    Open(8000);  // 10 s of buffer
    card->SetOverflowRecorder(&recorder);
    card->AppendTone(0, 25000);
    card->PlayBuffer(recorder);
    std::size_t values = 0;
    for (const auto &b : log.buffers) {
        values += b.size();
        EXPECT_LE(b.size(), card->Capacity());
    }
    EXPECT_EQ(values, 2u * 25 * 8000);
    EXPECT_EQ(recorder.DataBytes(), 4u * 25 * 8000);

    // A long tone goes on where it was cut: the samples are those of one piece.
    log.buffers.clear();
    card->AppendTone(500, 12000);
    card->PlayBuffer(recorder);
    std::vector<int16_t> all;
    for (const auto &b : log.buffers)
        all.insert(all.end(), b.begin(), b.end());
    ASSERT_EQ(all.size(), 2u * 12 * 8000);
    for (int frame : {0, 63, 80000, 80001, 90000, 95999}) {
        const int full = static_cast<int>(std::sin(frame * 2.0 * 3.14159265358979323846 * 500 / 8000.0) * 32767);
        const int expected =
            frame < 64 ? static_cast<int>(full * (1 - std::cos(3.14159265358979323846 * frame / 64)) / 2)
            : frame >= 96000 - 64
                ? static_cast<int>(full * (1 - std::cos(3.14159265358979323846 * (95999 - frame) / 64)) / 2)
                : full;
        EXPECT_EQ(all[2 * frame], expected) << "frame " << frame;
        EXPECT_EQ(all[2 * frame + 1], expected);
    }
}

TEST_F(SoundCardTest, PlayBufferSleepsOnTheDeviceBetweenLooksAtIt)
{
    using Clock = std::chrono::steady_clock;
    WavRecorder recorder;
    Open(22050);
    fake->pollsUntilDone = 3;
    // A device that knows when it will be done: the sleep lasts until then.
    const Clock::time_point soon = Clock::now() + std::chrono::milliseconds(40);
    fake->checkAgainAt = soon;
    card->AppendTone(850, 60);
    card->PlayBuffer(recorder);
    EXPECT_EQ(log.isDonePolls, 4);
    EXPECT_EQ(log.waitsForDone, 3) << "one sleep between two looks";
    for (const auto &deadline : log.waitDeadlines)
        EXPECT_EQ(deadline, soon);

    // One that does not: the sleep is bounded, so a lost signal costs little.
    fake->checkAgainAt = Clock::time_point::max();
    log.waitDeadlines.clear();
    const Clock::time_point before = Clock::now();
    card->AppendTone(850, 60);
    card->PlayBuffer(recorder);
    const Clock::time_point after = Clock::now();
    ASSERT_EQ(log.waitDeadlines.size(), 3u);
    for (const auto &deadline : log.waitDeadlines) {
        // The moment of each sleep is not known, but it lies between before and after, so the
        // deadline must lie between those two plus the longest wait.
        EXPECT_GE(deadline, before + KestSoundCardTX::kLongestWait);
        EXPECT_LE(deadline, after + KestSoundCardTX::kLongestWait);
    }
}

TEST_F(SoundCardTest, PlayBufferWaitsInTheMessageLoopWhereThereIsOne)
{
    using Clock = std::chrono::steady_clock;
    WavRecorder recorder;
    Open(22050);
    int wakeUps = 0;
    bool canWait = true;
    int messageWaits = 0;
    // The first function waits for messages up to a deadline and reports whether it could; the
    // second is passed on to the device as its wake-up.
    card->SetWaitMessages(
        [&](Clock::time_point) {
            ++messageWaits;
            return canWait;
        },
        [&] { ++wakeUps; });
    ASSERT_TRUE(log.wakeUp) << "the device was given the wake-up";
    log.wakeUp();
    EXPECT_EQ(wakeUps, 1);
    int pumps = 0;
    card->SetPumpMessages([&] { ++pumps; });

    fake->pollsUntilDone = 2;
    card->AppendTone(850, 60);
    card->PlayBuffer(recorder);
    EXPECT_EQ(messageWaits, 2);
    EXPECT_EQ(log.waitsForDone, 0);
    EXPECT_EQ(pumps, 1);

    // A window that cannot wait leaves the sleeping to the device.
    canWait = false;
    card->AppendTone(850, 60);
    card->PlayBuffer(recorder);
    // The window is asked first at both looks even though it refuses each time, and each refusal
    // is followed by one wait on the device.
    EXPECT_EQ(messageWaits, 4);
    EXPECT_EQ(log.waitsForDone, 2);

    // A full buffer played while a piece is still being synthesised runs no
    // other handler: only the device's own wait.
    canWait = true;
    messageWaits = 0;
    log.waitsForDone = 0;
    fake->pollsUntilDone = 1;
    // The ten seconds that fit are played from inside AppendTone, making the third buffer. The
    // last second stays behind for the PlayBuffer below, which may wait in the message loop again.
    card->AppendTone(0, 11000);  // 11 s, more than the buffer holds
    EXPECT_EQ(log.buffers.size(), 3u);
    EXPECT_EQ(log.waitsForDone, 1);
    EXPECT_EQ(messageWaits, 0);
    card->PlayBuffer(recorder);
    EXPECT_EQ(messageWaits, 1);

    // Clearing the functions also takes the wake-up back from the device, so it cannot call into
    // something that is gone.
    card->SetWaitMessages({}, {});
    EXPECT_FALSE(log.wakeUp);
}

TEST_F(SoundCardTest, PlayRenderedRecordsEveryFrameWhetherTheDevicePullsOrThisThreadWrites)
{
    // 450 frames counting up, made in whatever blocks are asked for; the
    // short block is the end. Recorded in order either way; written to the
    // device only where it does not pull, in pieces of 100 frames.
    for (const bool pulls : {true, false}) {
        SCOPED_TRACE(pulls ? "pulls" : "writes");
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("r.wav"));
        WavRecorder recorder;
        ASSERT_TRUE(recorder.StartWavFileAt(path, WaveFormat{}));
        Open(22050);
        fake->pulls = pulls;
        log.buffers.clear();
        log.pulling = false;
        std::size_t madeFrames = 0;
        // Returning fewer frames than asked for ends the piece. It runs on this thread when the
        // device pulls and on the playing thread when the card writes.
        const auto render = [&](int16_t *values, std::size_t frames) {
            const std::size_t n = std::min<std::size_t>(frames, 450 - madeFrames);
            for (std::size_t i = 0; i < n; ++i)
                values[2 * i] = values[2 * i + 1] = static_cast<int16_t>(madeFrames + i);
            madeFrames += n;
            return n;
        };
        // PlayRendered returns when the piece is over, so this thread has to stay free to act as
        // the pulling device.
        std::thread playing([&] { card->PlayRendered(render, 100, recorder); });
        if (pulls) {
            // The device's thread: blocks of 128 frames until the short one.
            ASSERT_TRUE(WaitUntilPulling());
            std::vector<int16_t> block(256);
            // 450 frames are three blocks of 128 and one of 66, and that short block ends the
            // loop.
            while (log.render(block.data(), 128) == 128) {
            }
        }
        playing.join();
        EXPECT_FALSE(log.pulling);
        ASSERT_TRUE(recorder.CloseWavFile());

        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray all = file.readAll();
        // The samples follow the word data and its four-byte length, hence the step of 8.
        const QByteArray data = all.mid(all.indexOf("data") + 8);
        ASSERT_EQ(data.size(), 450 * 4);
        const auto *values = reinterpret_cast<const int16_t *>(data.constData());
        for (int i = 0; i < 450; ++i)
            ASSERT_EQ(values[2 * i], i);
        std::vector<std::size_t> written;
        for (const auto &b : log.buffers)
            written.push_back(b.size() / 2);
        // A pulling device gets its frames through the callback, so nothing may be written to it
        // as well. Otherwise 450 frames go out as four pieces of 100 and one of 50.
        EXPECT_EQ(written, pulls ? std::vector<std::size_t>{} : std::vector<std::size_t>({100, 100, 100, 100, 50}));
    }
}

TEST_F(SoundCardTest, PlayRenderedWritesTheRestItselfWhenAPullingDeviceStopsAsking)
{
    WavRecorder recorder;
    Open(22050);
    fake->pulls = true;
    std::size_t madeFrames = 0;
    const auto render = [&](int16_t *values, std::size_t frames) {
        const std::size_t n = std::min<std::size_t>(frames, 1000 - madeFrames);
        std::fill_n(values, 2 * n, int16_t{1});
        madeFrames += n;
        return n;
    };
    std::thread playing([&] { card->PlayRendered(render, 100, recorder); });
    ASSERT_TRUE(WaitUntilPulling());
    std::vector<int16_t> block(256);
    // One block is pulled, so the piece has begun but is far from its end when the device falls
    // silent.
    ASSERT_EQ(log.render(block.data(), 128), 128u);
    // Then nothing for more than a second: the rest goes out in written pieces.
    playing.join();
    EXPECT_FALSE(log.pulling);
    EXPECT_EQ(madeFrames, 1000u);
    std::size_t written = 0;
    for (const auto &b : log.buffers)
        written += b.size() / 2;
    // The 128 pulled frames went into block and not into the log. The writing therefore has to go
    // on at frame 128 and deliver the other 872, with nothing repeated or skipped.
    EXPECT_EQ(written, 1000u - 128u);
}

namespace {
double SecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}
}  // namespace

TEST_F(SoundCardTest, ADeviceThatStopsPlayingIsGivenUpOnASecondAfterThePieceAndOpenedAgain)
{
    WavRecorder recorder;
    Open(22050);
    fake->stopsPlaying = true;  // takes the piece and never reports it played
    card->AppendTone(850, 300);
    const auto start = std::chrono::steady_clock::now();
    card->PlayBuffer(recorder);
    const double waited = SecondsSince(start);
    // The piece lasts 0.3 s; a second past its end the device counts as stopped.
    EXPECT_GE(waited, 1.25);
    EXPECT_LT(waited, 1.8);
    EXPECT_TRUE(card->IsLost());
    EXPECT_GE(log.resets, 1) << "what the stopped device held was not dropped";
    EXPECT_EQ(log.buffers.size(), 1u);

    // The next start opens it again, and it counts as sound until it fails anew.
    fake->stopsPlaying = false;
    const std::size_t opens = log.opens.size();
    ASSERT_TRUE(card->ReopenIfLost());
    EXPECT_EQ(log.opens.size(), opens + 1);
    EXPECT_FALSE(card->IsLost());
}

TEST_F(SoundCardTest, ADeviceThatReportsItselfGoneEndsTheWaitAtOnce)
{
    WavRecorder recorder;
    Open(22050);
    fake->stopsPlaying = true;
    card->AppendTone(850, 2000);  // a piece of two seconds
    std::thread server([this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        log.lost = true;  // the audio server went away
    });
    const auto start = std::chrono::steady_clock::now();
    card->PlayBuffer(recorder);
    const double waited = SecondsSince(start);
    server.join();
    EXPECT_GE(waited, 0.14);
    EXPECT_LT(waited, 0.15 + 0.5) << "the wait ran on after the device said it was gone";
    EXPECT_TRUE(card->IsLost());
}

TEST_F(SoundCardTest, ADeviceWithAWatchOfItsOwnDecidesFirst)
{
    // A device that is slow to start (an idle sink waking up) names when it
    // will have decided; it is not given up on before then.
    WavRecorder recorder;
    Open(22050);
    const auto start = std::chrono::steady_clock::now();
    fake->doneAt = start + std::chrono::milliseconds(2500);
    fake->checkAgainAt = *fake->doneAt;
    card->AppendTone(850, 100);
    card->PlayBuffer(recorder);
    const double waited = SecondsSince(start);
    EXPECT_GE(waited, 2.45);
    EXPECT_LT(waited, 3.0);
    EXPECT_FALSE(card->IsLost()) << "a device that played late was taken as stopped";
    EXPECT_EQ(log.resets, 0);

    // A named moment beyond what any device's watch may take is not trusted.
    fake->doneAt.reset();
    fake->stopsPlaying = true;
    fake->checkAgainAt = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    card->AppendTone(850, 100);
    const auto second = std::chrono::steady_clock::now();
    card->PlayBuffer(recorder);
    EXPECT_LT(SecondsSince(second), 1.6);
    EXPECT_TRUE(card->IsLost());
}
