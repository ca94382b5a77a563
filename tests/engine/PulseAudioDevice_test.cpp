// The sound card on a PulseAudio stream of our own, against the private
// server: what reaches the null sink is recorded from its monitor and
// compared with what was written.

#include "engine/CWTransmitter.h"
#include "engine/PulseAudioDevice.h"
#include "support/PulseMonitor.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <chrono>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

namespace {
using Clock = std::chrono::steady_clock;
constexpr int kRate = PulseMonitor::kRateHz;
constexpr int kToneHz = 700;

// One element as the tone generator makes it: a sine from phase zero with
// raised-cosine edges of 8 ms; frequency 0 gives silence of the same length.
void AppendPiece(std::vector<int16_t> &out, int hz, int ms)
{
    const int ramp = static_cast<int>(kRate * 0.008);
    const int dur = static_cast<int>(ms / 1000.0 * kRate);
    const int frames = std::max(dur, ramp);
    for (int i = 0; i < frames; ++i) {
        const int v = hz == 0 ? 0 : static_cast<int>(std::sin(i * 2.0 * M_PI * hz / kRate) * 32767.0);
        double w = 1.0;
        if (i < ramp)
            w = (1.0 - std::cos(M_PI * i / ramp)) / 2.0;
        else if (i >= dur - ramp)
            w = (1.0 - std::cos(M_PI * (dur - 1 - i) / ramp)) / 2.0;
        const auto value = static_cast<int16_t>(static_cast<int>(v * w));
        out.push_back(value);
        out.push_back(value);
    }
}

// PARIS and its word pause, one piece per character as the engine sends them.
std::vector<std::vector<int16_t>> Paris(int wpm)
{
    const int dot = 1200 / wpm;
    std::vector<std::vector<int16_t>> pieces;
    for (const std::string code : {".--.", ".-", ".-.", "..", "..."}) {
        std::vector<int16_t> piece;
        for (char symbol : code) {
            AppendPiece(piece, kToneHz, symbol == '.' ? dot : 3 * dot);
            AppendPiece(piece, 0, dot);
        }
        AppendPiece(piece, 0, 4 * dot);
        pieces.push_back(std::move(piece));
    }
    std::vector<int16_t> pause;
    AppendPiece(pause, 0, 7 * dot);
    pieces.push_back(std::move(pause));
    return pieces;
}

void PlayPiece(PulseAudioDevice &device, const std::vector<int16_t> &piece)
{
    ASSERT_TRUE(device.Write(piece.data(), piece.size()));
    while (!device.IsDone())
        device.WaitForDone(Clock::now() + std::chrono::milliseconds(250));
}

int NullSinkIndex(PulseAudioDevice &device)
{
    for (int i = 0; i < device.DeviceCount(); ++i)
        if (device.DeviceName(i) == QLatin1String(PulseMonitor::kSinkDescription))
            return i;
    return -1;
}

class PulseAudioDeviceTest : public ::testing::Test {
protected:
    void SetUp() override { TELVARO_PRIVATE_SINK_OR_SKIP(); }
};

TEST_F(PulseAudioDeviceTest, ListsTheSinkByItsDescriptionAndRefusesAnIndexNotListed)
{
    PulseAudioDevice device;
    ASSERT_GE(NullSinkIndex(device), 0) << "the null sink is not listed";
    EXPECT_EQ(device.Open(device.DeviceCount(), kRate), IAudioDevice::BadDeviceId);
    EXPECT_EQ(device.Open(0, 0), IAudioDevice::BadFormat);
}

TEST_F(PulseAudioDeviceTest, PlaysThePiecesBackToBackSampleForSampleFromTheFirstTone)
{
    std::vector<std::vector<int16_t>> pieces;
    for (int wpm : {90, 20})
        for (auto &p : Paris(wpm))
            pieces.push_back(std::move(p));
    std::vector<int16_t> expected;
    for (const auto &p : pieces)
        expected.insert(expected.end(), p.begin(), p.end());
    std::size_t e0 = 0;
    while (expected[e0] == 0)
        ++e0;
    std::size_t lastSound = expected.size();
    while (expected[lastSound - 1] == 0)
        --lastSound;

    // A machine so busy that the server itself misses its deadlines drops
    // samples whatever the client does: tried up to three times.
    std::size_t mismatch = 0;
    for (int attempt = 0; attempt < 3; ++attempt) {
        PulseAudioDevice device;
        const int index = NullSinkIndex(device);
        ASSERT_GE(index, 0);
        ASSERT_EQ(device.Open(index, kRate), IAudioDevice::Ok);
        PulseMonitor monitor;
        ASSERT_TRUE(monitor.Start());
        for (const auto &p : pieces)
            PlayPiece(device, p);
        device.Drain();
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        const std::vector<int16_t> recorded = monitor.Stop();
        // Only the end of the run left the stream without sound.
        EXPECT_EQ(device.DryRuns(), 1);
        device.Close();

        // The first tone from its first sample (nothing clipped), and every
        // piece behind it without a frame added or lost.
        std::size_t r0 = 0;
        while (r0 < recorded.size() && recorded[r0] == 0)
            ++r0;
        ASSERT_LT(r0, recorded.size()) << "nothing was heard";
        ASSERT_GE(recorded.size() - r0, lastSound - e0) << "the recording ends early";
        mismatch = lastSound;
        for (std::size_t k = e0; k < lastSound; ++k) {
            if (recorded[r0 + k - e0] != expected[k]) {
                mismatch = k;
                break;
            }
        }
        if (mismatch == lastSound)
            break;
        std::printf("attempt %d: played sound departs from the pieces at %.1f ms\n", attempt + 1,
                    (mismatch / 2) * 1000.0 / kRate);
    }
    EXPECT_EQ(mismatch, lastSound) << "played sound departs from the pieces at " << (mismatch / 2) * 1000.0 / kRate
                                   << " ms";
}

TEST_F(PulseAudioDeviceTest, TheRecordingHoldsSampleForSampleWhatWasHeard)
{
    // The engine on this device, with band noise, recording to a WAV file:
    // the file and the sink's monitor hold the same samples.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    auto owned = std::make_unique<PulseAudioDevice>();
    PulseAudioDevice &device = *owned;
    CWTransmitter engine(std::move(owned), nullptr, nullptr);
    engine.SetParameters(25, 25, 650);
    BandConditionsSettings band;
    band.noise = true;
    engine.SetBandConditions(band);
    ASSERT_GE(NullSinkIndex(device), 0);
    engine.IniSoundCard(kRate, QString::fromLatin1(PulseMonitor::kSinkDescription));
    ASSERT_TRUE(engine.IsSoundCardReady());
    const QString path = dir.filePath(QStringLiteral("heard.wav"));
    PulseMonitor monitor;
    ASSERT_TRUE(monitor.Start());
    ASSERT_TRUE(engine.Recorder().StartWavFileAt(path, engine.SoundCard().Format()));
    for (const char *c = "CQ"; *c; ++c)
        engine.SendCharacter(*c);
    engine.SendPause(200);
    ASSERT_TRUE(engine.Recorder().CloseWavFile());
    device.Drain();
    const std::vector<int16_t> heard = monitor.Stop();

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray all = file.readAll();
    const QByteArray data = all.mid(all.indexOf("data") + 8);
    const auto *recorded = reinterpret_cast<const int16_t *>(data.constData());
    const std::size_t count = static_cast<std::size_t>(data.size()) / sizeof(int16_t);
    ASSERT_GT(count, 2u * 44100u / 2u) << "the recording is too short";
    std::size_t r0 = 0;
    while (r0 < count && recorded[r0] == 0)
        ++r0;
    std::size_t h0 = 0;
    while (h0 < heard.size() && heard[h0] == 0)
        ++h0;
    ASSERT_LT(r0, count);
    ASSERT_GE(heard.size() - h0, count - r0) << "the monitor heard less than was recorded";
    std::size_t differ = count;
    for (std::size_t i = r0; i < count; ++i) {
        if (heard[h0 + i - r0] != recorded[i]) {
            differ = i;
            break;
        }
    }
    EXPECT_EQ(differ, count) << "the recording departs from what was heard at value " << differ;
}

TEST_F(PulseAudioDeviceTest, ACharacterCountsAsPlayedBeforeItsTonesStopSounding)
{
    // One dot of 60 ms and its closing gap of 300 ms: the wait returns while
    // the dot may still sound, not a closing gap later, and the device says
    // when the dot stops.
    PulseAudioDevice device;
    const int index = NullSinkIndex(device);
    ASSERT_GE(index, 0);
    ASSERT_EQ(device.Open(index, kRate), IAudioDevice::Ok);
    std::vector<int16_t> piece;
    AppendPiece(piece, kToneHz, 60);
    AppendPiece(piece, 0, 300);
    const Clock::time_point written = Clock::now();
    PlayPiece(device, piece);
    const Clock::time_point played = Clock::now();
    const auto toneEnd = device.ToneEndsAt();
    ASSERT_TRUE(toneEnd);
    // Heard at the earliest 60 ms after the write, at the latest behind the
    // server's longest stream and a request.
    EXPECT_GE(*toneEnd, written + std::chrono::milliseconds(60));
    EXPECT_LE(*toneEnd,
              written + std::chrono::milliseconds(60 + static_cast<int>(PulseAudioDevice::kMaxTargetMs) + 20));
    EXPECT_LE(played, *toneEnd) << "the wait came back after the tones had stopped sounding";
    device.Close();
}

TEST_F(PulseAudioDeviceTest, ASinkThatGoesAwayMakesTheDeviceGoneAndPiecesKeepTheirTime)
{
    PulseAudioDevice device;
    const int index = NullSinkIndex(device);
    ASSERT_GE(index, 0);
    ASSERT_EQ(device.Open(index, kRate), IAudioDevice::Ok);
    ASSERT_TRUE(PulseMonitor::UnloadSink());
    const Clock::time_point until = Clock::now() + std::chrono::seconds(3);
    while (!device.IsGone() && Clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(device.IsGone());
    std::vector<int16_t> piece;
    AppendPiece(piece, kToneHz, 200);
    AppendPiece(piece, 0, 100);
    const Clock::time_point start = Clock::now();
    PlayPiece(device, piece);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    EXPECT_GE(seconds, 0.29);
    EXPECT_LE(seconds, 0.5);
    const Clock::time_point closing = Clock::now();
    device.Close();
    EXPECT_LT(std::chrono::duration<double>(Clock::now() - closing).count(), 0.6);
    ASSERT_TRUE(PulseMonitor::LoadSink());
}
}  // namespace
