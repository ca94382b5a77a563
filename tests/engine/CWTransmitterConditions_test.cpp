// Band conditions in the engine: every played piece goes through the one
// conditions stage, the device and the recording get the same samples, the
// stage's state runs on across pieces as if the practice were one stream, and
// the fist changes the timing of the tones on the sound card.

#include "engine/BandConditions.h"
#include "engine/CWTransmitter.h"
#include "support/FakeClock.h"
#include "support/RecordingAudioDevice.h"
#include "support/RecordingSerialLine.h"
#include "support/TestEnvironment.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace {
constexpr int kRateHz = 22050;

class ConditionsEngineTest : public ::testing::Test {
protected:
    void SetUp() override { testenv::EnterTestMode(); }

    std::unique_ptr<CWTransmitter> Engine(RecordingAudioDevice::Log &log)
    {
        auto engine = std::make_unique<CWTransmitter>(std::make_unique<RecordingAudioDevice>(&log), nullptr, nullptr);
        engine->SetParameters(30, 30, 700);
        engine->IniSoundCard(kRateHz, QStringLiteral("Speakers"));
        return engine;
    }

    static void SendText(CWTransmitter &engine)
    {
        for (const char *p = "CQ DE TEST"; *p; ++p) {
            if (*p == ' ')
                engine.SendPause(7 * 40);
            else
                engine.SendCharacter(*p);
        }
    }

    static std::vector<int16_t> Joined(const RecordingAudioDevice::Log &log)
    {
        std::vector<int16_t> all;
        for (const auto &b : log.buffers)
            all.insert(all.end(), b.begin(), b.end());
        return all;
    }

    static BandConditionsSettings Everything(uint64_t seed)
    {
        BandConditionsSettings s;
        s.noise = true;
        s.snrDb = 6;
        s.qsbDepthDb = 12;
        s.qsbPeriodS = 1;
        s.qrm = true;
        s.qrnPerMinute = 100;
        s.seed = seed;
        return s;
    }
};
}  // namespace

TEST_F(ConditionsEngineTest, PiecesAreConditionedAsOneUnbrokenStream)
{
    RecordingAudioDevice::Log cleanLog, noisyLog;
    auto clean = Engine(cleanLog);
    SendText(*clean);
    auto noisy = Engine(noisyLog);
    noisy->SetBandConditions(Everything(99));
    SendText(*noisy);

    // The same pieces, of the same lengths, as without conditions ...
    ASSERT_EQ(noisyLog.buffers.size(), cleanLog.buffers.size());
    for (std::size_t i = 0; i < cleanLog.buffers.size(); ++i)
        ASSERT_EQ(noisyLog.buffers[i].size(), cleanLog.buffers[i].size());
    // ... holding exactly what the stage makes of the whole clean stream at once.
    std::vector<int16_t> expected = Joined(cleanLog);
    BandConditions stage;
    stage.SetPractice(700, 30);
    stage.Configure(Everything(99));
    stage.Process(expected.data(), expected.size(), kRateHz);
    EXPECT_EQ(Joined(noisyLog), expected);

    // The word pauses are noise, not silence.
    const std::vector<int16_t> &pause = noisyLog.buffers[2];
    EXPECT_LT(std::count(pause.begin(), pause.end(), int16_t{0}) * 10, static_cast<long>(pause.size()));
}

TEST_F(ConditionsEngineTest, TheDeviceLearnsWhereEachPieceStopsSounding)
{
    RecordingAudioDevice::Log cleanLog, noisyLog;
    auto clean = Engine(cleanLog);
    SendText(*clean);
    auto noisy = Engine(noisyLog);
    BandConditionsSettings s;
    s.noise = true;
    s.snrDb = 10;
    s.seed = 1;
    noisy->SetBandConditions(s);
    SendText(*noisy);

    ASSERT_EQ(noisyLog.soundingCounts.size(), cleanLog.buffers.size());
    for (std::size_t i = 0; i < cleanLog.buffers.size(); ++i) {
        const auto &b = cleanLog.buffers[i];
        std::size_t last = b.size();
        while (last > 0 && b[last - 1] == 0)
            --last;
        EXPECT_EQ(noisyLog.soundingCounts[i], last) << i;
    }
    // The word pause (piece 2) has no tone at all.
    EXPECT_EQ(noisyLog.soundingCounts[2], 0u);
    EXPECT_TRUE(cleanLog.soundingCounts.empty());  // without conditions plain Write
}

TEST_F(ConditionsEngineTest, TheRecordingHoldsTheConditionedSamples)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    RecordingAudioDevice::Log log;
    auto engine = Engine(log);
    engine->SetBandConditions(Everything(5));
    const QString path = dir.filePath(QStringLiteral("c.wav"));
    ASSERT_TRUE(engine->Recorder().StartWavFileAt(path, engine->SoundCard().Format()));
    SendText(*engine);
    ASSERT_TRUE(engine->Recorder().CloseWavFile());

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    const std::vector<int16_t> played = Joined(log);
    ASSERT_EQ(static_cast<std::size_t>(bytes.size()), 46 + played.size() * 2);
    EXPECT_EQ(std::memcmp(bytes.constData() + 46, played.data(), played.size() * 2), 0);
}

TEST_F(ConditionsEngineTest, SwitchingConditionsOffRestoresTheBitExactTones)
{
    RecordingAudioDevice::Log cleanLog, againLog;
    auto clean = Engine(cleanLog);
    SendText(*clean);
    auto again = Engine(againLog);
    again->SetBandConditions(Everything(3));
    again->SetBandConditions(BandConditionsSettings{});
    SendText(*again);
    EXPECT_EQ(againLog.buffers, cleanLog.buffers);
}

namespace {
// The frames from the first to the last sounding value of each tone in a
// piece (tones separated by at least a millisecond of zeros).
std::vector<int> ToneFrames(const std::vector<int16_t> &buffer)
{
    std::vector<int> tones;
    int start = -1, lastSounding = -1, zeros = 0;
    for (int f = 0; 2 * f < static_cast<int>(buffer.size()); ++f) {
        if (buffer[2 * static_cast<std::size_t>(f)] != 0) {
            if (start < 0)
                start = f;
            lastSounding = f;
            zeros = 0;
        } else if (start >= 0 && ++zeros > kRateHz / 1000) {
            tones.push_back(lastSounding - start + 1);
            start = -1;
        }
    }
    if (start >= 0)
        tones.push_back(lastSounding - start + 1);
    return tones;
}

// Key-down times of the RTS line, in milliseconds.
std::vector<double> KeyDownMs(const RecordingSerialLine::Log &log)
{
    std::vector<double> downs;
    int64_t downAt = -1;
    for (const auto &e : log.events) {
        if (e.kind != RecordingSerialLine::Event::Rts)
            continue;
        if (e.asserted)
            downAt = e.atNs;
        else if (downAt >= 0) {
            downs.push_back(static_cast<double>(e.atNs - downAt) / 1e6);
            downAt = -1;
        }
    }
    return downs;
}
}  // namespace

TEST_F(ConditionsEngineTest, TheFistWeighsDashesAndSpreadsElementsOnTheSoundCard)
{
    RecordingAudioDevice::Log log;
    auto engine = Engine(log);  // 30 WPM: dot 40 ms, 882 frames
    BandConditionsSettings s;
    s.weight = 4.0;
    engine->SetBandConditions(s);
    engine->SendCharacter('A');
    const std::vector<int> tones = ToneFrames(log.buffers.at(0));
    ASSERT_EQ(tones.size(), 2u);
    EXPECT_NEAR(tones[0], 882, 4);  // the edges start and end at zero
    EXPECT_NEAR(tones[1], 4 * 882, 4);

    s.weight = 3.0;
    s.jitterPercent = 15;
    s.seed = 8;
    engine->SetBandConditions(s);
    for (int i = 0; i < 20; ++i)
        engine->SendCharacter('E');
    std::vector<int> dots;
    for (std::size_t b = 1; b < log.buffers.size(); ++b)
        for (int t : ToneFrames(log.buffers[b]))
            dots.push_back(t);
    ASSERT_EQ(dots.size(), 20u);
    const auto [lo, hi] = std::minmax_element(dots.begin(), dots.end());
    EXPECT_GE(*lo, 882 - 15 * 882 * 245 / 10000 - 23);  // 2.45 deviations and a millisecond
    EXPECT_LE(*hi, 882 + 15 * 882 * 245 / 10000 + 23);
    EXPECT_GT(*hi - *lo, 4 * kRateHz / 1000);  // really uneven: more than 4 ms apart
}

TEST_F(ConditionsEngineTest, TheFistKeysTheSerialLineToo)
{
    RecordingAudioDevice::Log audio;
    RecordingSerialLine::Log serial;
    FakeClock clock;
    CWTransmitter engine(std::make_unique<RecordingAudioDevice>(&audio),
                         std::make_unique<RecordingSerialLine>(&serial, &clock), nullptr);
    engine.SetClock(&clock);
    engine.SetParameters(20, 20, 700);  // dot 60 ms
    ASSERT_TRUE(engine.IniSerial(QStringLiteral("ttyUSB0 with RTS")));

    BandConditionsSettings s;
    s.weight = 3.5;
    engine.SetBandConditions(s);
    engine.SendCharacter('A');
    std::vector<double> downs = KeyDownMs(serial);
    ASSERT_EQ(downs.size(), 2u);
    EXPECT_NEAR(downs[0], 60, 0.1);
    EXPECT_NEAR(downs[1], 210, 0.1);

    serial.events.clear();
    s.weight = 3.0;
    s.jitterPercent = 20;
    s.seed = 4;
    engine.SetBandConditions(s);
    for (int i = 0; i < 10; ++i)
        engine.SendCharacter('E');
    downs = KeyDownMs(serial);
    ASSERT_EQ(downs.size(), 10u);
    const auto [lo, hi] = std::minmax_element(downs.begin(), downs.end());
    EXPECT_GE(*lo, 60 - 30.0);
    EXPECT_LE(*hi, 60 + 30.0);
    EXPECT_GT(*hi - *lo, 4.0);
    EXPECT_TRUE(audio.buffers.empty());  // nothing of it on the sound card
}
