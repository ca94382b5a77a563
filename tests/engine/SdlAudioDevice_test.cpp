// The SDL sound card against a real PulseAudio server: what reaches the null
// sink is recorded from its monitor and compared with what was written.

#include "engine/CWTransmitter.h"
#include "engine/OutputVolume.h"
#include "engine/SdlAudioDevice.h"
#include "support/PulseMonitor.h"
#include "support/RecordingAudioDevice.h"
#include "support/RecordingMessageBox.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <mutex>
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

// One buffer per character, as the engine sends them: dots and dashes with an
// element gap after each, then the character gap; "/" is a word pause.
std::vector<std::vector<int16_t>> Pieces(const std::vector<std::string> &codes, int wpm)
{
    const int dot = 1200 / wpm;
    std::vector<std::vector<int16_t>> pieces;
    for (const std::string &code : codes) {
        std::vector<int16_t> piece;
        if (code == "/") {
            AppendPiece(piece, 0, 7 * dot);
        } else {
            for (char symbol : code) {
                AppendPiece(piece, kToneHz, symbol == '.' ? dot : 3 * dot);
                AppendPiece(piece, 0, dot);
            }
            AppendPiece(piece, 0, 4 * dot);
        }
        pieces.push_back(std::move(piece));
    }
    return pieces;
}

const std::vector<std::string> kParis = {".--.", ".-", ".-.", "..", "...", "/"};

int FramesOf(int ms)
{
    return static_cast<int>(ms / 1000.0 * kRate);
}

// Plays a piece the way the engine does: write, then sleep until the device
// signals (or its watchdog is due) and look again.
Clock::duration PlayPiece(SdlAudioDevice &device, const std::vector<int16_t> &piece)
{
    const Clock::time_point start = Clock::now();
    if (!device.Write(piece.data(), piece.size()))
        return {};
    while (!device.IsDone())
        device.WaitForDone(Clock::now() + std::chrono::milliseconds(250));
    return Clock::now() - start;
}

double Seconds(Clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

class SdlAudioDeviceTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        static int argc = 1;
        static char name[] = "SdlAudioDevice_test";
        static char *argv[] = {name, nullptr};
        if (!QCoreApplication::instance())
            new QCoreApplication(argc, argv);
    }

    void SetUp() override { TELVARO_PRIVATE_SINK_OR_SKIP(); }

    void TearDown() override
    {
        if (_stoppedServer > 0)
            kill(static_cast<pid_t>(_stoppedServer), SIGCONT);
        if (PulseMonitor::Available())
            PulseMonitor::LoadSink();  // whatever a test took away
    }

    // The index of the null sink in SDL's list, waiting for SDL to see it. A
    // sink that comes back while SDL still remembers the old one is listed
    // with " (2)" after its name.
    int NullSinkIndex(SdlAudioDevice &device)
    {
        const auto until = Clock::now() + std::chrono::seconds(5);
        do {
            for (int i = 0; i < device.DeviceCount(); ++i) {
                if (device.DeviceName(i).startsWith(QLatin1String(PulseMonitor::kSinkDescription)))
                    return i;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        } while (Clock::now() < until);
        return -1;
    }

    // A 440 Hz beep of 150 ms on the open device, as the null sink's monitor hears it.
    static std::vector<int16_t> HearBeep(SdlAudioDevice &device)
    {
        PulseMonitor monitor;
        EXPECT_TRUE(monitor.Start());
        EXPECT_TRUE(device.Beep(440, 150));
        std::this_thread::sleep_for(std::chrono::milliseconds(600));
        return monitor.Stop();
    }

    // Opens the device on the null sink.
    void OpenNullSink(SdlAudioDevice &device)
    {
        const int index = NullSinkIndex(device);
        ASSERT_GE(index, 0);
        ASSERT_EQ(device.Open(index, kRate), IAudioDevice::Ok);
    }

    long _stoppedServer = 0;
};

TEST_F(SdlAudioDeviceTest, ListsTheSinkAndMapsOpenResults)
{
    SdlAudioDevice device;
    const int index = NullSinkIndex(device);
    ASSERT_GE(index, 0) << "the null sink is not among SDL's output devices";
    const int count = device.DeviceCount();
    EXPECT_TRUE(device.DeviceName(count).isEmpty());
    EXPECT_TRUE(device.DeviceName(-1).isEmpty());

    EXPECT_EQ(device.Open(count, kRate), IAudioDevice::BadDeviceId);
    EXPECT_EQ(device.Open(-1, kRate), IAudioDevice::BadDeviceId);
    EXPECT_EQ(device.Open(index, 0), IAudioDevice::BadFormat);
    const int16_t values[4] = {1, 1, 2, 2};
    EXPECT_FALSE(device.Write(values, 4)) << "a closed device takes no buffer";
    EXPECT_TRUE(device.IsDone());

    ASSERT_EQ(device.Open(index, kRate), IAudioDevice::Ok);
    EXPECT_EQ(device.BufferFrames(), 4096) << "the device took the block asked for";
    EXPECT_GT(device.LeadFrames(), device.BufferFrames());
    // Opening again while open closes the first device.
    ASSERT_EQ(device.Open(index, 22050), IAudioDevice::Ok);
    EXPECT_EQ(device.BufferFrames(), 2048);
    EXPECT_TRUE(device.Close());
    SdlAudioDevice relaxed(SdlAudioDevice::Latency::Relaxed);
    ASSERT_EQ(relaxed.Open(index, kRate), IAudioDevice::Ok);
    EXPECT_EQ(relaxed.BufferFrames(), 8192);
    EXPECT_TRUE(relaxed.Close());
    EXPECT_TRUE(device.Close());
    EXPECT_FALSE(device.Write(values, 4));
}

class SdlAudioDeviceLatencyTest : public SdlAudioDeviceTest,
                                  public ::testing::WithParamInterface<SdlAudioDevice::Latency> {};

INSTANTIATE_TEST_SUITE_P(Blocks, SdlAudioDeviceLatencyTest,
                         ::testing::Values(SdlAudioDevice::Latency::Interactive, SdlAudioDevice::Latency::Relaxed,
                                           SdlAudioDevice::Latency::Quick),
                         [](const auto &info) {
                             switch (info.param) {
                             case SdlAudioDevice::Latency::Relaxed: return "Relaxed";
                             case SdlAudioDevice::Latency::Quick: return "Quick";
                             default: return "Interactive";
                             }
                         });

TEST_P(SdlAudioDeviceLatencyTest, PlaysThePiecesBackToBackAtTheirExactLengths)
{
    // PARIS twice at 90 WPM (the shortest gaps the engine ever leaves),
    // then at 20 WPM, each word followed by its word pause.
    std::vector<std::vector<int16_t>> pieces;
    for (int wpm : {90, 90, 20})
        for (auto &p : Pieces(kParis, wpm))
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

    // A machine so busy that the audio server itself misses its deadlines
    // drops samples whatever the client does; such a run is tried again, up
    // to three times. The device's own account (DryRuns) must hold each time.
    std::vector<int16_t> recorded;
    std::size_t r0 = 0;
    std::size_t mismatch = 0;
    for (int attempt = 0; attempt < 3; ++attempt) {
        SdlAudioDevice device(GetParam());
        const int index = NullSinkIndex(device);
        ASSERT_GE(index, 0);
        ASSERT_EQ(device.Open(index, kRate), IAudioDevice::Ok);
        PulseMonitor monitor;
        ASSERT_TRUE(monitor.Start());
        PlayPiece(device, pieces[0]);
        const Clock::time_point firstDone = Clock::now();
        for (std::size_t i = 1; i < pieces.size(); ++i)
            PlayPiece(device, pieces[i]);
        const double wall = Seconds(Clock::now() - firstDone);
        device.Drain();  // the tail reaches the monitor, and the queue runs out
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        recorded = monitor.Stop();

        // Only the end of the run left the device without sound.
        EXPECT_EQ(device.DryRuns(), 1);
        // Synchronous: a piece counts as played only once its tones have
        // been taken, and nothing is taken before it is written. So from the
        // first piece's end to the last one's, the device took at least all
        // the pieces between less the lead, at the sample rate plus what its
        // buffers hold.
        const double rest = static_cast<double>((expected.size() - pieces[0].size()) / 2) / kRate;
        const double slack = static_cast<double>(device.LeadFrames() + 3 * device.BufferFrames()) / kRate;
        EXPECT_GE(wall, rest - slack);
        EXPECT_LE(wall, rest + 0.3);
        device.Close();

        // Gapless: the recording holds the concatenation, sample for sample.
        r0 = 0;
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

    // And the lengths by the timing rules, read from the recording alone.
    // 90 WPM: dot 13, dash 39, element gap 13, character gap 52, word pause 91.
    // 20 WPM: dot 60, dash 180, element gap 60, character gap 240, word pause 420.
    const std::vector<SoundRun> runs = SplitRuns(recorded, 44);
    std::vector<int> expectTone, expectSilence;
    for (int wpm : {90, 90, 20}) {
        const int dot = 1200 / wpm;
        for (std::size_t c = 0; c + 1 < kParis.size(); ++c) {
            for (std::size_t s = 0; s < kParis[c].size(); ++s) {
                expectTone.push_back(FramesOf(kParis[c][s] == '.' ? dot : 3 * dot));
                const bool last = s + 1 == kParis[c].size();
                const bool lastOfWord = last && c + 2 == kParis.size();
                // Frame counts of each piece, as the pieces are cut.
                int silence = FramesOf(dot);
                if (last)
                    silence += FramesOf(4 * dot);
                if (lastOfWord)
                    silence += FramesOf(7 * dot);
                expectSilence.push_back(silence);
            }
        }
    }
    std::vector<int> tones, silences;
    for (std::size_t i = 0; i < runs.size(); ++i) {
        if (runs[i].sounding) {
            tones.push_back(static_cast<int>(runs[i].frames));
            if (i + 1 < runs.size())
                silences.push_back(static_cast<int>(runs[i + 1].frames));
        }
    }
    ASSERT_EQ(tones.size(), expectTone.size());
    for (std::size_t i = 0; i < tones.size(); ++i) {
        // The ramps begin and end with a few values that round to zero.
        EXPECT_NEAR(tones[i], expectTone[i], 8) << "tone " << i;
        if (i + 1 < tones.size()) {
            EXPECT_NEAR(silences[i], expectSilence[i], 8) << "silence after tone " << i;
        }
    }
}

TEST_F(SdlAudioDeviceTest, TheCallbackEndsTheWaitOncePerBufferWhenItCountsAsPlayed)
{
    SdlAudioDevice device;
    const int index = NullSinkIndex(device);
    ASSERT_GE(index, 0);
    ASSERT_EQ(device.Open(index, kRate), IAudioDevice::Ok);
    // How soon a fresh stream starts taking samples is the server's business
    // (on a busy server, past the watchdog): a first tone gets it flowing.
    std::vector<int16_t> primer;
    AppendPiece(primer, kToneHz, 50);
    ASSERT_TRUE(device.Write(primer.data(), primer.size()));
    for (int waits = 0; !device.IsDone() && waits < 10; ++waits)
        device.WaitForDone(Clock::now() + std::chrono::seconds(5));
    std::atomic<int> wakeUps{0};
    std::atomic<bool> wokenElsewhere{false};
    const std::thread::id self = std::this_thread::get_id();
    device.SetWakeUp([&] {
        ++wakeUps;
        wokenElsewhere = std::this_thread::get_id() != self;
    });

    // 300 ms of tone and 300 ms of silence: played once the tone is taken and
    // no more than the lead is left.
    std::vector<int16_t> piece;
    AppendPiece(piece, kToneHz, 300);
    AppendPiece(piece, 0, 300);
    // Two buffers in a row, each ended by one wake-up. A server that stalls
    // lets the watchdog end a wait instead; such a round is tried again, up
    // to four rounds in all, as the gapless tests do.
    int rounds = 0;
    int cleanRounds = 0;
    while (cleanRounds < 2 && rounds < 4) {
        ++rounds;
        SCOPED_TRACE(rounds);
        const int wakeUpsBefore = wakeUps.load();
        wokenElsewhere = false;
        const Clock::time_point start = Clock::now();
        ASSERT_TRUE(device.Write(piece.data(), piece.size()));
        EXPECT_FALSE(device.IsDone());
        EXPECT_GT(device.CheckAgainAt(), start + std::chrono::milliseconds(600)) << "the watchdog, not a poll";
        int waits = 0;
        while (!device.IsDone() && waits < 10) {
            device.WaitForDone(Clock::now() + std::chrono::seconds(5));
            ++waits;
        }
        const double waited = Seconds(Clock::now() - start);
        EXPECT_LE(waits, 3) << "sleeps, never a poll";
        EXPECT_GE(waited, 0.15);  // the server takes some of the tone ahead of time
        EXPECT_LE(wakeUps.load(), wakeUpsBefore + 1) << "one wake-up a buffer at the most";
        if (waits == 1 && wakeUps.load() == wakeUpsBefore + 1 && wokenElsewhere.load())
            ++cleanRounds;  // one sleep, ended from SDL's audio thread
    }
    EXPECT_EQ(cleanRounds, 2) << "rounds in which one sleep was ended by the callback, of " << rounds;
    device.SetWakeUp({});
    device.Drain();
    EXPECT_EQ(device.PendingFrames(), 0);
    EXPECT_LE(wakeUps.load(), rounds);
}

TEST_F(SdlAudioDeviceTest, UnloadedSinkNeitherHangsNorStopsSendingAndReopeningRestoresSound)
{
    SdlAudioDevice device;
    int index = NullSinkIndex(device);
    ASSERT_GE(index, 0);
    ASSERT_EQ(device.Open(index, kRate), IAudioDevice::Ok);

    std::vector<int16_t> longTone;
    AppendPiece(longTone, kToneHz, 1500);
    AppendPiece(longTone, 0, 100);
    const double longSeconds = static_cast<double>(longTone.size() / 2) / kRate;

    const Clock::time_point start = Clock::now();
    ASSERT_TRUE(device.Write(longTone.data(), longTone.size()));
    bool unloaded = false;
    while (!device.IsDone()) {
        if (!unloaded && Clock::now() - start > std::chrono::milliseconds(300)) {
            ASSERT_TRUE(PulseMonitor::UnloadSink());
            unloaded = true;
        }
        ASSERT_LT(Seconds(Clock::now() - start), longSeconds + 3.0) << "the lost device holds the caller";
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    const double firstWait = Seconds(Clock::now() - start);
    ASSERT_TRUE(unloaded);
    EXPECT_LE(firstWait, longSeconds + 1.5);

    // Sending goes on without sound, keeping the pieces' own time.
    const auto pieces = Pieces(kParis, 40);
    for (const auto &p : pieces) {
        const double own = static_cast<double>(p.size() / 2) / kRate;
        const double wait = Seconds(PlayPiece(device, p));
        EXPECT_LE(wait, own + 1.2);
        EXPECT_GE(wait, own - 0.07);
    }
    EXPECT_TRUE(device.IsLost());

    // The sink comes back; choosing the device again brings the sound back.
    ASSERT_TRUE(PulseMonitor::LoadSink());
    index = NullSinkIndex(device);
    ASSERT_GE(index, 0) << "SDL does not list the sink again";
    ASSERT_EQ(device.Open(index, kRate), IAudioDevice::Ok);
    EXPECT_FALSE(device.IsLost());
    PulseMonitor monitor;
    ASSERT_TRUE(monitor.Start());
    std::vector<int16_t> tone;
    AppendPiece(tone, kToneHz, 200);
    AppendPiece(tone, 0, 100);
    PlayPiece(device, tone);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    // The tone is heard again (its exact shape is PlaysThePiecesBackToBack's
    // business; a busy server may break it up here).
    int64_t soundFrames = 0;
    for (const SoundRun &run : SplitRuns(monitor.Stop(), 44))
        soundFrames += run.sounding ? run.frames : 0;
    EXPECT_GE(soundFrames, FramesOf(150));
    EXPECT_LE(soundFrames, FramesOf(200) + 8);
}

TEST_F(SdlAudioDeviceTest, StalledServerReleasesTheCallerAndPlayingResumesAfterwards)
{
    const long pid = PulseMonitor::ServerPid();
    if (pid <= 0)
        GTEST_SKIP() << "the server's pid is not known";
    SdlAudioDevice device;
    ASSERT_NO_FATAL_FAILURE(OpenNullSink(device));

    std::vector<int16_t> piece;
    AppendPiece(piece, kToneHz, 400);
    AppendPiece(piece, 0, 100);
    const double own = static_cast<double>(piece.size() / 2) / kRate;
    PlayPiece(device, piece);  // the stream runs

    ASSERT_EQ(kill(static_cast<pid_t>(pid), SIGSTOP), 0);
    _stoppedServer = pid;
    const double stalledWait = Seconds(PlayPiece(device, piece));
    EXPECT_LE(stalledWait, own + 1.3) << "the stalled device holds the caller";
    EXPECT_TRUE(device.IsLost());
    // While it stays stalled, pieces keep their own time.
    const double timedWait = Seconds(PlayPiece(device, piece));
    EXPECT_GE(timedWait, own - 0.01);
    EXPECT_LE(timedWait, own + 0.2);
    ASSERT_EQ(kill(static_cast<pid_t>(pid), SIGCONT), 0);
    _stoppedServer = 0;

    // Once the server runs again the device is fed again without reopening.
    const auto until = Clock::now() + std::chrono::seconds(5);
    while (device.IsLost() && Clock::now() < until)
        PlayPiece(device, piece);
    EXPECT_FALSE(device.IsLost());
    PulseMonitor monitor;
    ASSERT_TRUE(monitor.Start());
    PlayPiece(device, piece);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    int sounding = 0;
    for (const SoundRun &run : SplitRuns(monitor.Stop(), 44))
        sounding += run.sounding ? 1 : 0;
    EXPECT_GE(sounding, 1);
    EXPECT_TRUE(device.Close());
}
TEST_F(SdlAudioDeviceTest, AStreamThatStartsLateOnAnIdleSinkKeepsItsFirstPiece)
{
    // An idle null sink renders up to two seconds ahead; a new stream waits
    // for that lead to run out before it takes more than its first blocks.
    // That is a slow start, not a stalled device: the first piece is played.
    {
        SdlAudioDevice other;
        ASSERT_NO_FATAL_FAILURE(OpenNullSink(other));
        other.Close();
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    SdlAudioDevice device;
    ASSERT_NO_FATAL_FAILURE(OpenNullSink(device));
    std::vector<int16_t> piece;
    AppendPiece(piece, kToneHz, 400);
    AppendPiece(piece, 0, 100);
    PlayPiece(device, piece);
    EXPECT_FALSE(device.IsLost()) << "the first piece was dropped as if the device had stalled";
    EXPECT_TRUE(device.Close());
}

TEST_F(SdlAudioDeviceTest, EngineSendsTextThroughTheSinkExactlyAsSynthesised)
{
    // What the engine synthesises, piece by piece, taken from a recording device.
    RecordingAudioDevice::Log log;
    {
        CWTransmitter reference(std::make_unique<RecordingAudioDevice>(&log), nullptr, nullptr);
        reference.SetParameters(30, 20, 600);
        reference.IniSoundCard(kRate, QStringLiteral("Speakers"));
        ASSERT_TRUE(reference.IsSoundCardReady());
        for (const char *word : {"PARIS", "73"}) {
            for (const char *c = word; *c; ++c)
                reference.SendCharacter(*c);
            reference.SendPause(7 * (1200 / 20));
        }
    }
    std::vector<int16_t> expected;
    for (const auto &buffer : log.buffers)
        expected.insert(expected.end(), buffer.begin(), buffer.end());

    RecordingMessageBox messages;
    auto owned = std::make_unique<SdlAudioDevice>();
    SdlAudioDevice &device = *owned;
    ASSERT_GE(NullSinkIndex(device), 0);
    CWTransmitter engine(std::move(owned), nullptr, &messages);
    engine.SetParameters(30, 20, 600);
    // The name as the Device list shows it, matched on its first 19 characters.
    engine.IniSoundCard(kRate, QStringLiteral("Telvaro_Null_Sink"));
    ASSERT_TRUE(engine.IsSoundCardReady());
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_TRUE(device.DeviceName(engine.SoundCard().DeviceId()).startsWith(QLatin1String("Telvaro_Null_Sink")));

    std::vector<int16_t> recorded;
    std::size_t e0 = 0;
    while (expected[e0] == 0)
        ++e0;
    std::size_t lastSound = expected.size();
    while (expected[lastSound - 1] == 0)
        --lastSound;
    bool same = false;
    for (int attempt = 0; attempt < 3 && !same; ++attempt) {  // see PlaysThePiecesBackToBack
        PulseMonitor monitor;
        ASSERT_TRUE(monitor.Start());
        for (const char *word : {"paris", "73"}) {
            for (const char *c = word; *c; ++c)
                engine.SendCharacter(*c);
            engine.SendPause(7 * (1200 / 20));
        }
        device.Drain();
        recorded = monitor.Stop();
        std::size_t r0 = 0;
        while (r0 < recorded.size() && recorded[r0] == 0)
            ++r0;
        ASSERT_GE(recorded.size() - r0, lastSound - e0) << "the recording ends early";
        same = std::equal(expected.begin() + static_cast<std::ptrdiff_t>(e0),
                          expected.begin() + static_cast<std::ptrdiff_t>(lastSound),
                          recorded.begin() + static_cast<std::ptrdiff_t>(r0));
    }
    EXPECT_TRUE(same) << "what was played is not the concatenation of the engine's pieces";

    // The first letter, P (.--.) at 30 WPM: dots 40 ms, dashes 120 ms, element
    // gaps 40 ms; after it the character gap of 4 x 60 ms at 20 WPM.
    const auto runs = SplitRuns(recorded, 44);
    std::vector<SoundRun> sound;
    for (std::size_t i = 0; i < runs.size(); ++i)
        if (runs[i].sounding && i + 1 < runs.size())
            sound.push_back(runs[i]);
    ASSERT_GE(sound.size(), 5u);
    const int tonesOfP[] = {40, 120, 120, 40};
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(sound[i].frames, FramesOf(tonesOfP[i]), 8) << "element " << i << " of P";
    for (int i = 0; i < 3; ++i) {
        const int64_t gap = sound[i + 1].startFrame - (sound[i].startFrame + sound[i].frames);
        EXPECT_NEAR(gap, FramesOf(40), 8) << "element gap " << i;
    }
    const int64_t afterP = sound[4].startFrame - (sound[3].startFrame + sound[3].frames);
    EXPECT_NEAR(afterP, FramesOf(40) + FramesOf(240), 8);
}
}  // namespace

TEST_F(SdlAudioDeviceTest, ABeepSoundsOnTheDeviceOverWhatPlays)
{
    SdlAudioDevice device;
    EXPECT_FALSE(device.Beep(440, 150)) << "no device open";
    OpenNullSink(device);
    const std::vector<int16_t> heard = HearBeep(device);
    int64_t soundFrames = 0;
    int peak = 0;
    for (const SoundRun &run : SplitRuns(heard, 44)) {
        if (!run.sounding)
            continue;
        soundFrames += run.frames;
        for (int64_t f = run.startFrame; f < run.startFrame + run.frames; ++f)
            peak = std::max(peak, std::abs(static_cast<int>(heard[static_cast<std::size_t>(2 * f)])));
    }
    EXPECT_NEAR(static_cast<double>(soundFrames), 0.150 * kRate, 0.01 * kRate);
    EXPECT_NEAR(peak, 0.25 * 32767, 0.02 * 32767);
}

TEST_F(SdlAudioDeviceTest, TheBeepFollowsTheVolume)
{
    outputvolume::SetDb(-6.02);
    SdlAudioDevice device;
    OpenNullSink(device);
    const std::vector<int16_t> heard = HearBeep(device);
    outputvolume::SetDb(0);
    int peak = 0;
    for (int16_t v : heard)
        peak = std::max(peak, std::abs(static_cast<int>(v)));
    // A quarter of full scale at 0 dB, halved: 4096.
    EXPECT_NEAR(peak, 0.125 * 32767, 0.01 * 32767);
}

TEST_F(SdlAudioDeviceTest, APulledRendererPlaysRightBehindTheQueueUntilItEndsAndNotAfterAStop)
{
    SdlAudioDevice device(SdlAudioDevice::Latency::Quick);
    OpenNullSink(device);
    const std::size_t block = static_cast<std::size_t>(device.BufferFrames());
    PulseMonitor monitor;
    ASSERT_TRUE(monitor.Start());

    // 300 ms queued, then 500 ms made on demand: heard as 800 ms back to back.
    std::vector<int16_t> queued, made;
    AppendPiece(queued, kToneHz, 300);
    AppendPiece(made, kToneHz, 500);
    std::mutex mutex;
    std::vector<std::size_t> asked;
    std::size_t madeFrames = 0;
    ASSERT_TRUE(device.Write(queued.data(), queued.size()));
    ASSERT_TRUE(device.StartPulling([&](int16_t *values, std::size_t frames) {
        const std::lock_guard<std::mutex> lock(mutex);
        asked.push_back(frames);
        const std::size_t n = std::min(frames, made.size() / 2 - madeFrames);
        std::copy_n(made.data() + 2 * madeFrames, 2 * n, values);
        madeFrames += n;
        return n;
    }));
    const auto until = Clock::now() + std::chrono::seconds(5);
    while (device.IsPulling() && Clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_FALSE(device.IsPulling()) << "the short block ends the pulling";
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    const std::vector<int16_t> heard = monitor.Stop();
    {
        const std::lock_guard<std::mutex> lock(mutex);
        ASSERT_GE(asked.size(), 2u);
        // The first block the renderer fills is what the queue's rest leaves of a block.
        EXPECT_EQ(asked.front(), block - (queued.size() / 2) % block);
        for (std::size_t i = 1; i < asked.size(); ++i)
            EXPECT_EQ(asked[i], block) << i;
        EXPECT_EQ(madeFrames, made.size() / 2);
    }
    int64_t first = -1, last = -1, sounding = 0;
    for (const SoundRun &run : SplitRuns(heard, 44)) {
        if (!run.sounding)
            continue;
        if (first < 0)
            first = run.startFrame;
        last = run.startFrame + run.frames;
        sounding += run.frames;
    }
    ASSERT_GE(first, 0) << "nothing heard";
    EXPECT_NEAR(static_cast<double>(last - first), FramesOf(800), FramesOf(20)) << "a gap between queue and renderer";
    EXPECT_NEAR(static_cast<double>(sounding), FramesOf(800), FramesOf(20));

    // A renderer that never ends is not called once StopPulling has returned.
    std::atomic<int> calls{0};
    ASSERT_TRUE(device.StartPulling([&](int16_t *values, std::size_t frames) {
        ++calls;
        std::fill_n(values, 2 * frames, int16_t{0});
        return frames;
    }));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    device.StopPulling();
    const int stoppedAt = calls.load();
    EXPECT_GT(stoppedAt, 0);
    EXPECT_FALSE(device.IsPulling());
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(calls.load(), stoppedAt);
}

TEST_F(SdlAudioDeviceTest, AStallThatRunsTheOwnStreamDryDeepensItAtOnceToItsCap)
{
    // A machine that holds every thread for 50 ms now and then: the first
    // stall is one gap, and the stream the server then keeps outlasts the
    // next. A stall longer than even that stream is still counted.
    std::atomic<int> stallsWanted{0};
    SdlAudioDevice device(SdlAudioDevice::Latency::Quick);
    OpenNullSink(device);
    ASSERT_TRUE(device.StartPulling([&](int16_t *values, std::size_t frames) {
        if (stallsWanted.load() > 0) {
            --stallsWanted;
            std::this_thread::sleep_for(std::chrono::milliseconds(150));
        }
        std::fill_n(values, 2 * frames, int16_t{0});
        return frames;
    }));
    ASSERT_TRUE(device.PullsOnOwnStream());
    EXPECT_EQ(device.OwnStreamUnderruns(), 0);
    EXPECT_DOUBLE_EQ(device.OwnStreamTargetMs(), SdlAudioDevice::kPullTargetMs);
    const long quietUs = PulseMonitor::StreamBufferLatencyUs(QStringLiteral("Morse code (pileup)"));

    const struct {
        int underruns;
        double targetMs;
    } steps[] = {{1, 100.0}, {2, 100.0}};
    for (const auto &step : steps) {
        stallsWanted = 1;
        const auto until = Clock::now() + std::chrono::seconds(3);
        while (device.OwnStreamUnderruns() < step.underruns && Clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ASSERT_EQ(device.OwnStreamUnderruns(), step.underruns) << "a 150 ms stall left the stream playing";
        EXPECT_DOUBLE_EQ(device.OwnStreamTargetMs(), step.targetMs);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
    // The server keeps the deeper stream, not only our account of it.
    const long deepUs = PulseMonitor::StreamBufferLatencyUs(QStringLiteral("Morse code (pileup)"));
    ASSERT_GE(quietUs, 0);
    EXPECT_GE(deepUs, quietUs + 15000) << "quiet " << quietUs << " us, after the stalls " << deepUs << " us";
    device.StopPulling();
}

TEST_F(SdlAudioDeviceTest, WithNothingQueuedTheRendererPlaysOnAStreamOfItsOwnToItsLastFrame)
{
    std::vector<int16_t> made;
    AppendPiece(made, kToneHz, 600);
    std::atomic<std::size_t> madeFrames{0};
    SdlAudioDevice device(SdlAudioDevice::Latency::Quick);
    OpenNullSink(device);
    PulseMonitor monitor;
    ASSERT_TRUE(monitor.Start());
    ASSERT_TRUE(device.StartPulling([&](int16_t *values, std::size_t frames) {
        const std::size_t n = std::min(frames, made.size() / 2 - madeFrames.load());
        std::copy_n(made.data() + 2 * madeFrames.load(), 2 * n, values);
        madeFrames += n;
        return n;
    }));
    ASSERT_TRUE(device.PullsOnOwnStream());
    // The server holds the stream's target length less one request (40 ms),
    // and never more than the stream may grow to.
    const long latencyUs = PulseMonitor::StreamBufferLatencyUs(QStringLiteral("Morse code (pileup)"));
    ASSERT_GE(latencyUs, 0) << "the server does not list the stream";
    EXPECT_GE(latencyUs, 20000);
    EXPECT_LE(latencyUs, 1000 * static_cast<long>(SdlAudioDevice::kPullMaxTargetMs));
    const auto until = Clock::now() + std::chrono::seconds(5);
    while (device.IsPulling() && Clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_FALSE(device.IsPulling()) << "the short block ends the pulling";
    device.StopPulling();
    EXPECT_FALSE(device.PullsOnOwnStream());
    EXPECT_EQ(madeFrames.load(), made.size() / 2);

    // SDL's stream plays again.
    std::vector<int16_t> after;
    AppendPiece(after, 0, 300);
    AppendPiece(after, kToneHz, 200);
    AppendPiece(after, 0, 200);
    PlayPiece(device, after);
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    const std::vector<int16_t> heard = monitor.Stop();
    std::vector<int64_t> tones;
    for (const SoundRun &run : SplitRuns(heard, 44)) {
        if (run.sounding)
            tones.push_back(run.frames);
    }
    ASSERT_EQ(tones.size(), 2u) << "a gap in the pulled tone, or the written one missing";
    EXPECT_NEAR(static_cast<double>(tones[0]), FramesOf(600), FramesOf(10)) << "the end cut off when the stream closed";
    EXPECT_NEAR(static_cast<double>(tones[1]), FramesOf(200), FramesOf(10));

    // A stream whose sink goes away makes the device gone, and stopping it holds nobody.
    ASSERT_TRUE(device.StartPulling([](int16_t *values, std::size_t frames) {
        std::fill_n(values, 2 * frames, int16_t{0});
        return frames;
    }));
    ASSERT_TRUE(device.PullsOnOwnStream());
    ASSERT_TRUE(PulseMonitor::UnloadSink());
    const auto goneBy = Clock::now() + std::chrono::seconds(3);
    while (!device.IsGone() && Clock::now() < goneBy)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(device.IsGone());
    const Clock::time_point stopAt = Clock::now();
    device.StopPulling();
    EXPECT_LT(Seconds(Clock::now() - stopAt), 0.6);
    EXPECT_FALSE(device.PullsOnOwnStream());
}
