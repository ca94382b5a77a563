#include "engine/CWTransmitter.h"
#include "support/FakeClock.h"
#include "support/RecordingAudioDevice.h"
#include "support/RecordingMessageBox.h"
#include "support/RecordingSerialLine.h"
#include "support/TestEnvironment.h"

#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <gtest/gtest.h>
#include <new>

namespace {
constexpr int64_t kMs = 1000000;  // ns

// The engine is declared last and so destroyed first, while the logs, the clock and the message
// box that its parts point to still exist. New members that the engine uses belong above it.
class TransmitterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        testenv::EnterTestMode();
        auto device = std::make_unique<RecordingAudioDevice>(&audio);
        // Taken before the move, since the engine owns the device from then on. The pointer is
        // valid only as long as the engine lives.
        fakeAudio = device.get();
        auto line = std::make_unique<RecordingSerialLine>(&serial, &clock);
        engine = std::make_unique<CWTransmitter>(std::move(device), std::move(line), &messages);
        // The engine and the fake serial line share this clock, so the time the engine spends
        // waiting is the time stamped on the line changes.
        engine->SetClock(&clock);
    }

    // On failure ASSERT_TRUE leaves this helper and not the calling test, which goes on with the
    // failure recorded.
    void UseSoundCard(int rateHz = 22050)
    {
        engine->IniSoundCard(rateHz, QStringLiteral("Speakers"));
        ASSERT_TRUE(engine->IsSoundCardReady());
    }

    // A frame is a left and a right value, hence the halving. A buffer index out of range throws
    // and fails the test.
    std::size_t Frames(std::size_t buffer) const { return audio.buffers.at(buffer).size() / 2; }

    // Line changes of one kind after the open, as (asserted, ms since the first).
    std::vector<std::pair<bool, double>> LineChanges(RecordingSerialLine::Event::Kind kind, int64_t fromNs) const
    {
        std::vector<std::pair<bool, double>> out;
        // Times count from fromNs, so a caller after the distances between changes subtracts the
        // first entry itself. Callers pass a clock reading plus one nanosecond, which leaves out
        // events stamped at or before that reading.
        for (const auto &e : serial.events)
            if (e.kind == kind && e.atNs >= fromNs)
                out.emplace_back(e.asserted, static_cast<double>(e.atNs - fromNs) / kMs);
        return out;
    }

    RecordingAudioDevice::Log audio;
    RecordingAudioDevice *fakeAudio = nullptr;
    RecordingSerialLine::Log serial;
    FakeClock clock;
    RecordingMessageBox messages;
    std::unique_ptr<CWTransmitter> engine;
};

// Looks at both channels of the half-open range from fromFrame to toFrame; an empty range counts
// as silent. The indexes are unchecked, so toFrame must not exceed the frames in v.
bool AllZero(const std::vector<int16_t> &v, std::size_t fromFrame, std::size_t toFrame)
{
    for (std::size_t i = 2 * fromFrame; i < 2 * toFrame; ++i)
        if (v[i] != 0)
            return false;
    return true;
}
}  // namespace

TEST_F(TransmitterTest, LetterAtTwentyOverTenIsOneBufferOf840Ms)
{
    UseSoundCard();
    engine->SetParameters(20, 10, 850);
    engine->SendCharacter('A');
    ASSERT_EQ(audio.buffers.size(), 1u);
    // tone 60, silence 60, tone 180, silence 60, silence 480 at 22050 Hz
    const std::size_t tone1 = 1323, gap = 1323, tone2 = 3969, charGap = 10584;
    // The dash has its own element gap before the full character gap: 60 + 60 + 180 + 60 + 480 =
    // 840 ms, or 18522 frames.
    ASSERT_EQ(Frames(0), tone1 + gap + tone2 + gap + charGap);
    EXPECT_EQ(Frames(0), 840u * 22050 / 1000);
    const auto &v = audio.buffers[0];
    // One value other than zero is enough here, because a tone itself starts and ends at zero.
    EXPECT_FALSE(AllZero(v, 0, tone1));
    EXPECT_TRUE(AllZero(v, tone1, tone1 + gap));
    EXPECT_FALSE(AllZero(v, tone1 + gap, tone1 + gap + tone2));
    EXPECT_TRUE(AllZero(v, tone1 + gap + tone2, Frames(0)));
    // The dash starts over at phase zero: it begins like the dot.
    for (std::size_t i = 0; i < 1147; ++i)
        ASSERT_EQ(v[2 * (tone1 + gap + i)], v[2 * i]) << i;
}

TEST_F(TransmitterTest, CharactersOnTheSoundCard)
{
    UseSoundCard();
    engine->SetParameters(20, 20, 850);
    const std::size_t dot = 1323, ramp = 176;
    const struct {
        // An int, so that the last case can show a code being cut: reduced to 16 bits it would be
        // a plain E and would play. The frame counts add dots, dashes of three dots, a gap per
        // element and a character gap of four dots; for AR that is 3 + 6 + 5 + 4 = 18 dots, or
        // 23814 frames.
        int code;
        std::size_t frames;  // 0: nothing is played
    } cases[] = {
        {'A', 1 * dot + 3 * dot + 2 * dot + 4 * dot},
        {'a', 1 * dot + 3 * dot + 2 * dot + 4 * dot},
        {morse::ProsignAR, 3 * dot + 2 * 3 * dot + 5 * dot + 4 * dot},
        {morse::ProsignSK, 4 * dot + 2 * 3 * dot + 6 * dot + 4 * dot},
        {' ', 0},
        {233, 0},
        {0x10000 + 'E', 0},  // the transmitter table takes all 32 bits
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.code);
        audio.buffers.clear();
        engine->SendCharacter(c.code);
        if (c.frames == 0) {
            // A blank gives no buffer on the sound card, whereas on a serial line it takes time,
            // as SerialSpacesProsignsAndMissingPorts shows.
            EXPECT_TRUE(audio.buffers.empty());
        } else {
            ASSERT_EQ(audio.buffers.size(), 1u);
            EXPECT_EQ(Frames(0), c.frames);
        }
    }
    audio.buffers.clear();
    // Even a pause of 0 ms plays a buffer: it is stretched to the ramp, 22050 * 0.008 = 176.4, cut
    // to 176 frames.
    engine->SendPause(0);
    engine->SendPause(840);
    ASSERT_EQ(audio.buffers.size(), 2u);
    EXPECT_EQ(Frames(0), ramp);  // 8 ms
    EXPECT_EQ(Frames(1), 18522u);
    EXPECT_TRUE(AllZero(audio.buffers[1], 0, Frames(1)));
}

TEST_F(TransmitterTest, SpeedsOfZeroOrLessAreTakenAsOne)
{
    UseSoundCard(8000);
    // Both speeds at zero, then each one negative by itself, so a limit applied to just one of
    // them would show.
    for (auto [speed, eff] : {std::pair{0, 0}, {-5, 1}, {1, -100}}) {
        audio.buffers.clear();
        engine->SetParameters(speed, eff, 850);
        engine->SendCharacter('E');
        // dot 1200, gap 1200, character gap 4800 ms at 8000 Hz
        ASSERT_EQ(audio.buffers.size(), 1u);
        EXPECT_EQ(Frames(0), 7200u * 8);
    }
}

TEST_F(TransmitterTest, NoOutputSendsNothingAndTakesNoTime)
{
    QTemporaryDir dir;
    engine->SetDocFolder(dir.path());
    engine->StartWavFile();
    // A recording that has been started does not count as an output.
    EXPECT_FALSE(engine->HasOutput());
    // Measured on the real clock: a wait of any kind (a device, a sleep, a
    // busy wait on the engine's clock) would take at least the 840 ms pause.
    const auto before = std::chrono::steady_clock::now();
    engine->SendCharacter('A');
    engine->SendPause(840);
    // The limit lies below the 840 ms pause, so a wait of full length fails, yet a slow machine
    // has room to spare.
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(700));
    EXPECT_TRUE(audio.buffers.empty());

    // A failed or nameless sound card is no output either.
    engine->IniSoundCard(22050, QString());
    EXPECT_FALSE(engine->IsSoundCardReady());
    EXPECT_TRUE(messages.shown.empty());
    fakeAudio->openResult = IAudioDevice::Allocated;
    engine->IniSoundCard(22050, QStringLiteral("Speakers"));
    EXPECT_FALSE(engine->IsSoundCardReady());
    ASSERT_EQ(messages.shown.size(), 1u);
    engine->SendCharacter('A');
    EXPECT_TRUE(audio.buffers.empty());
    const QString file = engine->Recorder().FileName();
    engine->CloseWavFile();
    // 46 bytes is the header alone: what is not played is not recorded either.
    EXPECT_EQ(QFile(file).size(), 46);

    // The next successful choice restores sound.
    fakeAudio->openResult = IAudioDevice::Ok;
    UseSoundCard();
    engine->SendCharacter('E');
    EXPECT_EQ(audio.buffers.size(), 1u);
}

TEST_F(TransmitterTest, RecordingHoldsExactlyWhatWasPlayed)
{
    QTemporaryDir dir;
    UseSoundCard(44100);
    engine->SetDocFolder(dir.path());
    engine->StartWavFile();
    ASSERT_EQ(engine->Recorder().State(), WavRecorder::Writing);
    engine->SetParameters(25, 15, 700);
    for (int c : {'C', 'Q', ' ', '5'})
        engine->SendCharacter(c);
    engine->SendPause(560);
    const QString file = engine->Recorder().FileName();
    engine->CloseWavFile();

    QByteArray expected;
    for (const auto &b : audio.buffers)
        expected.append(reinterpret_cast<const char *>(b.data()), static_cast<qsizetype>(b.size() * 2));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    ASSERT_EQ(bytes.size(), 46 + expected.size());
    EXPECT_EQ(bytes.mid(46), expected);
    // The sample rate starts at byte 24, low byte first: 44100 is 0x44 + 0xAC * 256. The casts
    // keep a char above 127 from turning negative before the shift.
    EXPECT_EQ(static_cast<uint8_t>(bytes[24]) | static_cast<uint8_t>(bytes[25]) << 8, 44100);
}

TEST_F(TransmitterTest, PauseLongerThanTheBufferIsPlayedAndRecordedWhole)
{
    QTemporaryDir dir;
    UseSoundCard(8000);
    engine->SetDocFolder(dir.path());
    engine->StartWavFile();
    engine->SendPause(31000);
    std::size_t frames = 0;
    for (std::size_t i = 0; i < audio.buffers.size(); ++i)
        frames += Frames(i);
    // The buffer holds 10 s, so 31 s needs at least three full ones and a rest. What counts is the
    // sum, 248000 frames, and not where the cuts fall.
    EXPECT_GE(audio.buffers.size(), 4u);
    EXPECT_EQ(frames, 31u * 8000);
    EXPECT_EQ(engine->Recorder().DataBytes(), 4u * 31 * 8000);
}

TEST_F(TransmitterTest, NestedRequestsAreSentAfterTheCharacterInOrder)
{
    UseSoundCard(8000);
    engine->SetParameters(40, 40, 850);
    int depth = 0, maxDepth = 0, requested = 0;
    std::vector<int> sentOrder;
    // The pump runs after every buffer, while the engine is still busy. If a request made in here
    // were sent at once, its own buffer would pump again and depth would reach 2; it has to be
    // queued instead.
    engine->SetPumpMessages([&] {
        ++depth;
        maxDepth = std::max(maxDepth, depth);
        EXPECT_TRUE(engine->IsBusy());
        if (requested == 0) {
            // A burst of keys released during the first character...
            for (; requested < 100; ++requested)
                engine->SendCharacter(requested % 2 ? 'T' : 'E');
            engine->SendPause(100);
        } else if (requested < 200) {
            // ...and one more at the end of every later buffer.
            engine->SendCharacter(requested++ % 2 ? 'T' : 'E');
        }
        --depth;
    });
    engine->SendCharacter('M');
    EXPECT_FALSE(engine->IsBusy());
    EXPECT_EQ(maxDepth, 1);
    // M, the 100 of the burst, the pause, then the 100 others.
    ASSERT_EQ(audio.buffers.size(), 202u);
    // At 40 WPM a dot is 30 ms, 240 frames at 8000 Hz. With gaps E takes 1 + 1 + 4 = 6 dots, T 3 +
    // 1 + 4 = 8, and M 3 + 1 + 3 + 1 + 4 = 12.
    const std::size_t e = 30 * 8 * 6, t = 30 * 8 * 8, m = 30 * 8 * 12;
    EXPECT_EQ(Frames(0), m);
    for (std::size_t i = 1; i <= 100; ++i)
        ASSERT_EQ(Frames(i), (i - 1) % 2 ? t : e) << i;
    EXPECT_EQ(Frames(101), 800u);
    // The pause occupies index 101, which shifts the parity: buffer 102 is request 100, an E
    // again.
    for (std::size_t i = 102; i < 202; ++i)
        ASSERT_EQ(Frames(i), (i - 2) % 2 ? t : e) << i;

    // Afterwards a request runs at once again.
    engine->SetPumpMessages({});
    engine->SendCharacter('E');
    EXPECT_EQ(audio.buffers.size(), 203u);
}

TEST_F(TransmitterTest, APieceThatThrowsLeavesTheEngineFree)
{
    UseSoundCard(8000);
    engine->SetParameters(40, 40, 850);
    bool fail = true;
    engine->SetPumpMessages([&] {
        if (!fail)
            return;
        fail = false;
        engine->SendCharacter('T');  // queued behind the piece that fails
        // Thrown from the pump, when the buffer of E has already gone to the device. That is why E
        // still counts among the three buffers below.
        throw std::bad_alloc();
    });
    EXPECT_THROW(engine->SendCharacter('E'), std::bad_alloc);
    // The busy state must end on the way out of an exception as well, or later requests would be
    // queued with nobody left to send them.
    EXPECT_FALSE(engine->IsBusy());

    // The next request is sent at once, after what was queued before it.
    engine->SendCharacter('M');
    EXPECT_FALSE(engine->IsBusy());
    ASSERT_EQ(audio.buffers.size(), 3u);
    const std::size_t e = 30 * 8 * 6, t = 30 * 8 * 8, m = 30 * 8 * 12;
    EXPECT_EQ(Frames(0), e);
    EXPECT_EQ(Frames(1), t);
    EXPECT_EQ(Frames(2), m);
}

TEST_F(TransmitterTest, SerialLetterATimingAtTwenty)
{
    engine->SetParameters(20, 20, 850);
    EXPECT_TRUE(engine->IniSerial(QStringLiteral("ttyUSB0 with RTS")));
    EXPECT_TRUE(engine->IsSerialMode());
    const int64_t start = clock.Peek();
    engine->SendCharacter('A');
    const double totalMs = static_cast<double>(clock.Peek() - start) / kMs;
    const auto rts = LineChanges(RecordingSerialLine::Event::Rts, start + 1);
    ASSERT_EQ(rts.size(), 4u);
    // The serial keyer leaves two dot lengths after each element where the sound card leaves one,
    // so at 20/20 this A takes 720 ms against 600 ms there.
    const double expected[] = {0, 60, 180, 360};  // down 60, up 120, down 180, up 120
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(rts[i].first, i % 2 == 0);
        EXPECT_NEAR(rts[i].second - rts[0].second, expected[i], 0.05) << i;
    }
    EXPECT_NEAR(totalMs, 720, 0.05);  // 480 of keying and the character gap of 240
    EXPECT_TRUE(LineChanges(RecordingSerialLine::Event::Dtr, start + 1).empty());
    EXPECT_TRUE(audio.buffers.empty());
}

TEST_F(TransmitterTest, SerialSpacesProsignsAndMissingPorts)
{
    engine->SetParameters(20, 10, 850);
    engine->IniSerial(QStringLiteral("ttyUSB0 with DTR"));
    // A known character is keyed and followed by the 480 ms gap of effective speed 10: E is 60
    // down and 120 up, then 480, together 660. A code the keyer lacks spends just that gap, and a
    // blank puts 420 ms before it.
    const struct {
        int code;
        double ms;
        std::size_t changes;
    } cases[] = {
        {' ', 420 + 480, 0},
        {morse::ProsignAR, 480, 0},  // the keyer table has no prosigns
        {'E', 180 + 480, 2},
        {'e', 180 + 480, 2},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.code);
        const int64_t start = clock.Peek();
        engine->SendCharacter(c.code);
        EXPECT_NEAR(static_cast<double>(clock.Peek() - start) / kMs, c.ms, 0.05);
        EXPECT_EQ(LineChanges(RecordingSerialLine::Event::Dtr, start + 1).size(), c.changes);
        EXPECT_TRUE(LineChanges(RecordingSerialLine::Event::Rts, start + 1).empty());
    }
    int64_t start = clock.Peek();
    engine->SendPause(1000);
    EXPECT_NEAR(static_cast<double>(clock.Peek() - start) / kMs, 1000, 0.05);

    // An absent port keys nothing but keeps the timing.
    EXPECT_FALSE(engine->IniSerial(QStringLiteral("ttyS9 with RTS")));
    EXPECT_FALSE(engine->IniSerial(QStringLiteral("No TRX CW")));
    EXPECT_TRUE(engine->IsSerialMode());
    start = clock.Peek();
    // Counted after both refused choices. The engine remains in serial mode, so E takes its 660
    // ms, unlike with no output at all, where it returns at once.
    const std::size_t events = serial.events.size();
    engine->SendCharacter('E');
    EXPECT_NEAR(static_cast<double>(clock.Peek() - start) / kMs, 660, 0.05);
    EXPECT_EQ(serial.events.size(), events);
}

TEST_F(TransmitterTest, ChoosingAnOutputReleasesTheOther)
{
    UseSoundCard();
    ASSERT_TRUE(engine->IniSerial(QStringLiteral("ttyUSB0 with DTR")));
    EXPECT_FALSE(audio.open);  // the device was closed
    EXPECT_TRUE(serial.open);
    const std::size_t before = serial.events.size();
    UseSoundCard();
    EXPECT_FALSE(engine->IsSerialMode());
    EXPECT_FALSE(serial.open);
    // Both lines are cleared before the close, so the key is up by the time the port is given
    // back.
    ASSERT_EQ(serial.events.size(), before + 3);  // RTS and DTR cleared, then closed
    EXPECT_EQ(serial.events[before].kind, RecordingSerialLine::Event::Rts);
    EXPECT_FALSE(serial.events[before].asserted);
    EXPECT_EQ(serial.events[before + 1].kind, RecordingSerialLine::Event::Dtr);
    EXPECT_FALSE(serial.events[before + 1].asserted);
    EXPECT_EQ(serial.events[before + 2].kind, RecordingSerialLine::Event::Close);

    // Fewer than three words: serial mode with no port, nothing opened or shown.
    const std::size_t opens = serial.events.size();
    // Runs of blanks separate words but make none, so this name has two words and no line to key.
    EXPECT_FALSE(engine->IniSerial(QStringLiteral("  ttyUSB0   with ")));
    EXPECT_TRUE(engine->IsSerialMode());
    EXPECT_EQ(serial.events.size(), opens);
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(TransmitterTest, DestructionClosesDeviceRecordingAndPort)
{
    QTemporaryDir dir;
    UseSoundCard();
    engine->SetDocFolder(dir.path());
    engine->StartWavFile();
    engine->SendCharacter('E');
    // Read now, because the recorder goes away with the engine.
    const QString file = engine->Recorder().FileName();
    engine.reset();
    EXPECT_FALSE(audio.open);
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    // No speeds were set, so this also fixes the default of 20/20: E is six dots of 1323 frames,
    // at four bytes a frame.
    EXPECT_EQ(bytes.size(), 46 + 4 * 6 * 1323);
}

namespace {
// Sends "PARIS PARIS ... PARIS" (count words, one space between) as the
// senders do: each character with its own gap, each space a word pause.
void SendParis(CWTransmitter &engine, int count)
{
    for (int w = 0; w < count; ++w) {
        if (w > 0)
            engine.SendPause(engine.Timing().WordPauseMs());
        for (char c : {'P', 'A', 'R', 'I', 'S'})
            engine.SendCharacter(c);
    }
}

// From the first sounding sample to the last, in ms.
double KeyDownSpanMs(const RecordingAudioDevice::Log &audio, int rateHz)
{
    std::vector<int16_t> all;
    for (const auto &b : audio.buffers)
        all.insert(all.end(), b.begin(), b.end());
    const auto first = std::find_if(all.begin(), all.end(), [](int16_t v) { return v != 0; });
    const auto last = std::find_if(all.rbegin(), all.rend(), [](int16_t v) { return v != 0; });
    if (first == all.end())
        return 0;
    const auto firstFrame = (first - all.begin()) / 2;
    const auto lastFrame = (all.rend() - last - 1) / 2;
    return double(lastFrame + 1 - firstFrame) * 1000.0 / rateHz;
}
}  // namespace

// Ten PARIS at 20 WPM: 10 x 43 dots and 9 word gaps of 7 = 493 dots of 60 ms
// with standard spacing; at 20/10 the 40 character gaps and 9 word gaps are
// stretched (ta 4140 ms: 40 x 653.684 + 9 x 1525.263 = 39874.7 ms besides the
// 10 x 31 dots). The program's own spacing: 10 x (31 + 4 x 5) + 9 x 12 = 618
// dots.
TEST_F(TransmitterTest, TenParisSpanThePaceOfTheirSpacing)
{
    struct Case {
        int speed, eff;
        ElementTiming::Spacing spacing;
        double spanMs, toleranceMs;
    };
    const Case cases[] = {
        {20, 20, ElementTiming::Spacing::Standard, 29580, 0.5},  // the tone starts and ends at a zero crossing
        {20, 10, ElementTiming::Spacing::Standard, 18600 + 39874.7, 5},
        {20, 20, ElementTiming::Spacing::Own, 37080, 0.5},
    };
    constexpr int kRateHz = 48000;  // a whole number of frames per ms
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.speed << "/" << c.eff);
        audio.buffers.clear();
        UseSoundCard(kRateHz);
        engine->SetSpacing(c.spacing);
        engine->SetParameters(c.speed, c.eff, 850);
        SendParis(*engine, 10);
        const double spanMs = KeyDownSpanMs(audio, kRateHz);
        EXPECT_NEAR(spanMs, c.spanMs, c.toleranceMs);
        std::printf("ten PARIS at %d/%d: %.3f ms\n", c.speed, c.eff, spanMs);
        engine->SetSpacing(ElementTiming::Spacing::Own);
    }
}

TEST_F(TransmitterTest, SerialKeyingWithStandardSpacingKeepsTheParisPace)
{
    engine->SetSpacing(ElementTiming::Spacing::Standard);
    engine->SetParameters(20, 20, 850);
    EXPECT_TRUE(engine->IniSerial(QStringLiteral("ttyUSB0 with RTS")));
    const int64_t start = clock.Peek();
    engine->SendCharacter('A');
    const auto a = LineChanges(RecordingSerialLine::Event::Rts, start + 1);
    ASSERT_EQ(a.size(), 4u);
    // down 60, up 60 (one dot), down 180, then 3 dots to the character's end.
    const double expected[] = {0, 60, 120, 300};
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(a[i].second - a[0].second, expected[i], 0.05) << i;
    EXPECT_NEAR(static_cast<double>(clock.Peek() - start) / kMs, 480, 0.05);

    const int64_t paris = clock.Peek();
    SendParis(*engine, 2);
    const auto changes = LineChanges(RecordingSerialLine::Event::Rts, paris + 1);
    ASSERT_FALSE(changes.empty());
    EXPECT_TRUE(changes.front().first);
    EXPECT_FALSE(changes.back().first);
    EXPECT_NEAR(changes.back().second - changes.front().second, (43 + 7 + 43) * 60, 0.05);
}
