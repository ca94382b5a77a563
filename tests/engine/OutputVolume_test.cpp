// The Volume on the samples themselves: 0 dB leaves the lesson's tones as
// synthesised, bit for bit; -6.02 dB halves every value (to within two) on
// the device and in the WAV recording alike; the sidetone follows the same
// volume; the range is held to -40..0 dB. Expected values worked out by hand
// from the sine and its ramp (the same frames as the sound-card test's).

#include "engine/KestSoundCardTX.h"
#include "engine/OutputVolume.h"
#include "engine/SidetoneSynth.h"
#include "engine/WavRecorder.h"
#include "support/RecordingAudioDevice.h"
#include "support/RecordingMessageBox.h"
#include "support/TestEnvironment.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <thread>

namespace {
// The volume is set through free functions and outlives a single card, so TearDown puts it back to
// 0 dB; otherwise one test's volume would carry over into the next.
class OutputVolumeTest : public ::testing::Test {
protected:
    void SetUp() override { testenv::EnterTestMode(); }
    void TearDown() override { outputvolume::SetDb(0); }

    // A 60 ms tone of 850 Hz at 22050 Hz, played and recorded at the given volume.
    std::vector<int16_t> PlayTone(double db, std::vector<int16_t> *recorded = nullptr)
    {
        outputvolume::SetDb(db);
        // Declared before the card, and so destroyed after it: the device inside the card holds a
        // pointer to this log.
        RecordingAudioDevice::Log log;
        RecordingMessageBox messages;
        KestSoundCardTX card(std::make_unique<RecordingAudioDevice>(&log, QStringList{QStringLiteral("Speakers")}),
                             &messages);
        card.OpenDevice(22050, QStringLiteral("Speakers"));
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("v.wav"));
        WavRecorder recorder;
        EXPECT_TRUE(recorder.StartWavFileAt(path, card.Format()));
        card.AppendTone(850, 60);
        card.PlayBuffer(recorder);
        // Closed before the file is read back below, so that the comparison sees the finished
        // recording.
        recorder.CloseWavFile();
        if (recorded) {
            QFile file(path);
            EXPECT_TRUE(file.open(QIODevice::ReadOnly));
            const QByteArray bytes = file.readAll();
            // Samples are taken from byte 46 on, two bytes each: 2646 values need a file of 46 +
            // 5292 = 5338 bytes. A shorter file gives 0 values, where a negative count cast to
            // size_t would become a huge one.
            recorded->resize(static_cast<std::size_t>(std::max<qsizetype>(0, bytes.size() - 46) / 2));
            std::memcpy(recorded->data(), bytes.constData() + 46, recorded->size() * 2);
        }
        // An ASSERT cannot be used in a function that returns a value, so a missing buffer is
        // reported here and the return below falls back to an empty vector.
        EXPECT_EQ(log.buffers.size(), 1u);
        return log.buffers.empty() ? std::vector<int16_t>{} : log.buffers[0];
    }
};

TEST_F(OutputVolumeTest, TheRangeAndItsFactors)
{
    EXPECT_EQ(outputvolume::FactorOfDb(0), 1.0) << "exactly one: nothing is touched";
    // The factor is 10^(dB / 20): -6.02 gives 0.500035, and -20 gives 10^-1 = 0.1.
    EXPECT_NEAR(outputvolume::FactorOfDb(-6.02), 0.5, 1e-4);
    EXPECT_NEAR(outputvolume::FactorOfDb(-20), 0.1, 1e-12);
    EXPECT_NEAR(outputvolume::FactorOfDb(-40), 0.01, 1e-12);
    EXPECT_EQ(outputvolume::ClampDb(-41), -40);
    EXPECT_EQ(outputvolume::ClampDb(3), 0);
    EXPECT_EQ(outputvolume::ClampDb(-12), -12);
    // The setter clamps too: -55 is read back as -40, and 6 becomes 0, whose factor is exactly 1.
    outputvolume::SetDb(-55);
    EXPECT_EQ(outputvolume::Db(), -40.0);
    outputvolume::SetDb(6);
    EXPECT_EQ(outputvolume::Factor(), 1.0);
}

TEST_F(OutputVolumeTest, ZeroDecibelsLeavesTheToneBitForBit)
{
    std::vector<int16_t> recorded;
    const std::vector<int16_t> played = PlayTone(0, &recorded);
    // 60 ms at 22050 Hz is 1323 frames, and two channels make 2646 values. An ASSERT, because the
    // loop below indexes up to value 2645.
    ASSERT_EQ(played.size(), 2646u);
    // Frames of the 60 ms tone, by hand (left channel at 2 x frame).
    const std::pair<int, int> expected[] = {{0, 0},        {5, 61},      {100, -15706}, {175, -32753},
                                            {176, -31996}, {500, 32383}, {1000, -9881}, {1322, 0}};
    for (auto [frame, value] : expected) {
        EXPECT_EQ(played[2 * frame], value) << "frame " << frame;
        EXPECT_EQ(played[2 * frame + 1], value) << "frame " << frame;
    }
    EXPECT_EQ(recorded, played) << "the recording holds what was played";
}

TEST_F(OutputVolumeTest, MinusSixDecibelsHalvesWhatIsPlayedAndRecorded)
{
    const std::vector<int16_t> full = PlayTone(0);
    std::vector<int16_t> recorded;
    const std::vector<int16_t> half = PlayTone(-6.02, &recorded);
    ASSERT_EQ(half.size(), full.size());
    // -6.02 dB is a factor of 0.500035: each value is its full-scale one times
    // that, rounded, so within 2 of an exact half at full scale.
    for (std::size_t i = 0; i < full.size(); ++i) {
        // The expected value comes from the 0 dB run of the same tone, so this checks the scaling
        // apart from the synthesis. ASSERT stops at the first wrong value instead of reporting
        // thousands.
        ASSERT_EQ(half[i], std::lround(full[i] * 0.5000345349769785)) << "value " << i;
        // Twice the factor exceeds 1 by 0.000069, which is at most 2.3 at full scale; the rounding
        // error of 0.5, doubled, adds 1. The sum of 3.3 stays below 4.
        ASSERT_LE(std::abs(2 * half[i] - full[i]), 4) << "value " << i;
    }
    // By hand: -15706 x 0.500035 = -7853.5, -32753 -> -16377.6, 32383 -> 16192.6, 61 -> 30.5.
    EXPECT_EQ(half[2 * 100], -7854);
    EXPECT_EQ(half[2 * 175], -16378);
    EXPECT_EQ(half[2 * 500], 16193);
    EXPECT_EQ(half[2 * 5], 31);
    EXPECT_EQ(recorded, half) << "the recording holds what was heard";

    const std::vector<int16_t> tenth = PlayTone(-20);
    EXPECT_EQ(tenth[2 * 175], -3275) << "-32753 / 10, rounded";
}

TEST_F(OutputVolumeTest, AMixMadeElsewhereIsScaledAsItIsPlayed)
{
    // The pileup's mix reaches the sound card already made (PlayMixed).
    const std::vector<int16_t> mix = {0, 0, 32767, 32767, -32768, -32768, 1001, 1001, -3, -3};
    // Each call plays through a new card and log. The mix is const, so the second call starts from
    // the unscaled values again.
    auto play = [&](double db) {
        outputvolume::SetDb(db);
        RecordingAudioDevice::Log log;
        RecordingMessageBox messages;
        KestSoundCardTX card(std::make_unique<RecordingAudioDevice>(&log, QStringList{QStringLiteral("Speakers")}),
                             &messages);
        card.OpenDevice(22050, QStringLiteral("Speakers"));
        WavRecorder recorder;
        card.PlayMixed(mix.data(), mix.size(), recorder, false);
        return log.buffers.empty() ? std::vector<int16_t>{} : log.buffers[0];
    };
    // Both ends of the 16-bit range are in the mix, so 0 dB must pass even -32768 through
    // unchanged.
    EXPECT_EQ(play(0), mix);
    // By hand, times 0.500035: 16384.6, -16384.6, 500.5, -1.5.
    EXPECT_EQ(play(-6.02), (std::vector<int16_t>{0, 0, 16385, 16385, -16385, -16385, 501, 501, -2, -2}));
}

TEST_F(OutputVolumeTest, AMixRenderedOnTheDevicesThreadIsScaledBeforeItIsHeardAndRecorded)
{
    // The pileup's mix made on demand: 300 frames of 2000 + 10 i, at -6.02 dB.
    for (const bool pulls : {true, false}) {
        SCOPED_TRACE(pulls ? "pulls" : "writes");
        outputvolume::SetDb(-6.02);
        RecordingAudioDevice::Log log;
        RecordingMessageBox messages;
        auto device = std::make_unique<RecordingAudioDevice>(&log, QStringList{QStringLiteral("Speakers")});
        // With pulls set, this test takes the blocks itself through log.render; without it, the
        // sound arrives in log.buffers.
        device->pulls = pulls;
        KestSoundCardTX card(std::move(device), &messages);
        card.OpenDevice(22050, QStringLiteral("Speakers"));
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("r.wav"));
        WavRecorder recorder;
        ASSERT_TRUE(recorder.StartWavFileAt(path, WaveFormat{}));
        std::size_t made = 0;
        // Continues the ramp from call to call through `made` and stops after 300 frames. Asked
        // for 128 at a time it returns 128, 128 and 44, and the short block marks the end.
        const auto render = [&](int16_t *values, std::size_t frames) {
            const std::size_t n = std::min<std::size_t>(frames, 300 - made);
            for (std::size_t i = 0; i < n; ++i)
                values[2 * i] = values[2 * i + 1] = static_cast<int16_t>(2000 + 10 * (made + i));
            made += n;
            return n;
        };
        std::vector<int16_t> heard;
        // PlayRendered gets a thread of its own, so that this one is free to act as the device
        // while the call is running.
        std::thread playing([&] { card.PlayRendered(render, 100, recorder); });
        if (pulls) {
            // Polls until the device has begun pulling, for 5 seconds at most; log.render is not
            // called before that.
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
            while (!log.pulling && std::chrono::steady_clock::now() < until)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            ASSERT_TRUE(log.pulling);
            std::vector<int16_t> block(256);
            std::size_t n = 0;
            // The block holds 128 frames of two values. The copy takes just the 2 * n values that
            // were filled, so the rest of the last, short block does not count as heard.
            while ((n = log.render(block.data(), 128)) > 0) {
                heard.insert(heard.end(), block.begin(), block.begin() + 2 * n);
                if (n < 128)
                    break;
            }
        }
        // Joined before the log's buffers are read and the recorder is closed, since the playing
        // thread uses both until PlayRendered returns.
        playing.join();
        for (const auto &b : log.buffers)
            heard.insert(heard.end(), b.begin(), b.end());
        ASSERT_TRUE(recorder.CloseWavFile());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray all = file.readAll();
        // The samples are found by their chunk's tag; the 8 bytes skipped are the tag and the
        // chunk's 32-bit length.
        const QByteArray data = all.mid(all.indexOf("data") + 8);
        // 300 frames of two 16-bit channels are 1200 bytes, or 600 values. A block scaled but
        // dropped, or played twice, would show here before the values are compared.
        ASSERT_EQ(data.size(), 300 * 4);
        ASSERT_EQ(heard.size(), 600u);
        const auto *recorded = reinterpret_cast<const int16_t *>(data.constData());
        for (int i = 0; i < 300; ++i) {
            // By hand: (2000 + 10 i) x 0.500035, rounded: 1000 + 5 i, the first 1000.07.
            const int16_t expected = static_cast<int16_t>(std::lround((2000 + 10 * i) * 0.5000345349769785));
            // Heard and recorded are held to the same value, so a volume applied to one of them
            // alone, or twice, fails. The last frame, 4990, becomes 2495.
            ASSERT_EQ(heard[2 * i], expected) << i;
            ASSERT_EQ(recorded[2 * i], expected) << i;
        }
        EXPECT_EQ(heard[0], 1000);
    }
    outputvolume::SetDb(0);
}

TEST_F(OutputVolumeTest, TheSidetoneFollowsTheVolume)
{
    // A new synth for each volume, so both runs start from the same state and can be compared
    // value by value. 4410 frames at 44100 Hz are 100 ms.
    auto fill = [](double db) {
        outputvolume::SetDb(db);
        SidetoneSynth synth;
        synth.SetToneHz(600);
        synth.Key(true, std::chrono::steady_clock::now());
        std::vector<int16_t> out(2 * 4410);
        synth.Fill(out.data(), 4410, 44100, 0);
        return out;
    };
    const std::vector<int16_t> full = fill(0);
    const std::vector<int16_t> half = fill(-6.02);
    int loudest = 0;
    for (std::size_t i = 0; i < full.size(); ++i) {
        // 100 ms hold 60 periods of 600 Hz, about 73 frames each, so the loudest sample comes
        // close to the sine's true peak.
        loudest = std::max(loudest, std::abs(int(full[i])));
        ASSERT_LE(std::abs(2 * half[i] - full[i]), 4) << "value " << i;
    }
    EXPECT_NEAR(loudest, 32767 * SidetoneSynth::kDefaultLevel, 2) << "0 dB: the sidetone's own level";
}
}  // namespace
