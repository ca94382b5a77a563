// The sound as it is made today, held fast: a table of practice pieces, each
// sent through the engine at its speeds, tone, rate and band conditions, and
// the fingerprint (length and FNV-1a hash) of every sample the device was
// given; the sidetone for a scripted key; and the serial key edges of a few
// texts, timed on a fake clock. The fingerprints were taken from the engine
// before its tone making and output were rebuilt; any change to a sample or
// an edge shows here. Set RENDER_GUARD_PRINT=1 to print the rows as found.
//
// Where the engine's interfaces change, the drivers below follow them; the
// fingerprints stay.

#include "engine/BandConditionsSettings.h"
#include "engine/CWTransmitter.h"
#include "engine/ElementTiming.h"
#include "engine/MorseTable.h"
#include "engine/OutputVolume.h"
#include "engine/SidetoneSynth.h"
#include "support/FakeClock.h"
#include "support/RecordingAudioDevice.h"
#include "support/RecordingSerialLine.h"
#include "support/SampleFingerprint.h"
#include "support/TestEnvironment.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

using Fingerprint = SampleFingerprint;

// Only the first character counts, and an unset variable means no. Printing does not turn the
// checks off, so changed rows are printed and still fail.
bool Printing()
{
    const char *p = std::getenv("RENDER_GUARD_PRINT");
    return p && *p == '1';
}

// A word pause in the texts below; the rest are characters or prosigns.
constexpr int kWord = -1;

// "CQ K" becomes 67, 81, kWord, 75. The cast keeps bytes above 127 positive; as a signed char,
// 0xFF would be -1 and pass for a word pause. The tail takes prosigns, whose codes cannot be typed
// in the text.
std::vector<int> Codes(const char *text, std::initializer_list<int> tail = {})
{
    std::vector<int> codes;
    for (const char *p = text; *p; ++p)
        codes.push_back(*p == ' ' ? kWord : static_cast<unsigned char>(*p));
    codes.insert(codes.end(), tail.begin(), tail.end());
    return codes;
}

// One row of the table: what is sent, under which settings, and the expected result. count is in
// 16-bit values, two per frame. "cq 20 wpm" lasts 199 dots of 60 ms, or 11.94 s, which at 44100 Hz
// makes 526554 frames and 1053108 values.
struct SoundCase {
    const char *name;
    std::vector<int> codes;
    int wpm, effWpm, toneHz, rateHz;
    ElementTiming::Spacing spacing;
    BandConditionsSettings conditions;
    double volumeDb;
    uint64_t count, hash;  // as taken before the rebuild
};

// The helpers from here on set one kind of disturbance and leave the rest at its defaults, so a
// failing row points to its cause. The seed fixes the random course; without it the hash could not
// be compared between runs.
BandConditionsSettings Noise(double snrDb, uint64_t seed)
{
    BandConditionsSettings s;
    s.noise = true;
    s.snrDb = snrDb;
    s.seed = seed;
    return s;
}
BandConditionsSettings Qsb(double depthDb, double periodS, uint64_t seed)
{
    BandConditionsSettings s;
    s.qsbDepthDb = depthDb;
    s.qsbPeriodS = periodS;
    s.seed = seed;
    return s;
}
BandConditionsSettings Qrm(uint64_t seed)
{
    BandConditionsSettings s;
    s.qrm = true;
    s.seed = seed;
    return s;
}
BandConditionsSettings Qrn(double perMinute, uint64_t seed)
{
    BandConditionsSettings s;
    s.qrnPerMinute = perMinute;
    s.seed = seed;
    return s;
}
// weight is the length of a dash in dots. In "weight 4" each of the 30 dashes grows from 144 to
// 192 ms, which is 2117 frames, so the row has 127020 values more than "prosigns 25 wpm". A weight
// of 3 therefore leaves the jitter row with plain dashes.
BandConditionsSettings Fist(double jitterPercent, double weight, uint64_t seed)
{
    BandConditionsSettings s;
    s.jitterPercent = jitterPercent;
    s.weight = weight;
    s.seed = seed;
    return s;
}
BandConditionsSettings Everything(uint64_t seed)
{
    // Noise() already sets the seed; the lines below only add to it.
    BandConditionsSettings s = Noise(6, seed);
    s.qsbDepthDb = 12;
    s.qsbPeriodS = 1;
    s.qrm = true;
    s.qrnPerMinute = 100;
    s.jitterPercent = 10;
    s.weight = 3.5;
    return s;
}

// The two differ in their gaps. PARIS with its word pause takes 50 dots in standard spacing, so
// "standard spacing 25" lasts about 4.8 s for two words; in the engine's own spacing it takes 63,
// so "tone 3000 at 8000 Hz" lasts 3.78 s at 30 ms a dot.
const auto kStandard = ElementTiming::Spacing::Standard;
const auto kOwn = ElementTiming::Spacing::Own;

const std::vector<int> kCq = Codes("CQ CQ DE TEST TEST K");
const std::vector<int> kProsigns =
    Codes("R TNX 599 ", {morse::ProsignBK, kWord, morse::ProsignAR, kWord, morse::ProsignSK, morse::ProsignKN,
                         morse::ProsignAS, morse::ProsignSN, morse::ProsignCL, morse::ProsignK});
// Lower-case letters are passed on as typed, so how the engine treats them is part of the
// fingerprint.
const std::vector<int> kSigns = Codes("73 = 5NN ?/,. qrz @ -");
// The space at the end gives the second word its pause too, so the piece is two whole words long.
const std::vector<int> kParis = Codes("PARIS PARIS ");

// Length and hash catch different changes: "volume -9 dB" has the same count as "cq 20 wpm" but
// another hash, while a shifted gap or element already shows in the count.
std::vector<SoundCase> SoundCases()
{
    const BandConditionsSettings none;
    return {
        {"cq 20 wpm", kCq, 20, 20, 850, 44100, kOwn, none, 0, 1053108, 0x00a57fdd598a9847ULL},
        {"cq 5 wpm", kCq, 5, 5, 850, 44100, kOwn, none, 0, 4212432, 0x8104970b9368413fULL},
        {"cq 40 wpm", kCq, 40, 40, 850, 44100, kOwn, none, 0, 526554, 0x4a9aa3a42aa80fb7ULL},
        {"cq 90 wpm", kCq, 90, 90, 850, 44100, kOwn, none, 0, 228104, 0x31e46c89f42bd0d3ULL},
        {"prosigns 25 wpm", kProsigns, 25, 25, 700, 44100, kOwn, none, 0, 1240236, 0x5a583e020c03bd5fULL},
        {"signs 30 wpm", kSigns, 30, 30, 600, 48000, kOwn, none, 0, 1159680, 0x4c728970a59e5afbULL},
        {"effective 20 of 10", kCq, 20, 10, 850, 44100, kOwn, none, 0, 1555848, 0x3d8653b93f867b27ULL},
        {"standard spacing 25", kParis, 25, 25, 850, 44100, kStandard, none, 0, 423264, 0x79a939979bc6a8b3ULL},
        {"standard spacing 30 of 15", kParis, 30, 15, 850, 44100, kStandard, none, 0, 705588, 0xe530afdd939af3f3ULL},
        {"tone 400 at 8000 Hz", kCq, 20, 20, 400, 8000, kOwn, none, 0, 191040, 0xd370d51351a9c88bULL},
        {"tone 1200 at 48000 Hz", kCq, 20, 20, 1200, 48000, kOwn, none, 0, 1146240, 0x9d693b2709ee9393ULL},
        {"tone 3000 at 8000 Hz", kParis, 40, 40, 3000, 8000, kOwn, none, 0, 60480, 0xc06a38eaa8b22233ULL},
        {"rate 22050", kProsigns, 35, 35, 750, 22050, kOwn, none, 0, 439134, 0xfc9cd9a1c1941eb7ULL},
        {"volume -9 dB", kCq, 20, 20, 850, 44100, kOwn, none, -9, 1053108, 0xa8c74237a155194fULL},
        {"noise 10 dB", kCq, 25, 25, 700, 44100, kOwn, Noise(10, 7), 0, 842376, 0xd3303a20b9a495dfULL},
        {"noise -3 dB at 8000 Hz", kParis, 20, 20, 600, 8000, kOwn, Noise(-3, 11), 0, 120960, 0xe9d30568a73e7ca3ULL},
        {"qsb 20 dB 2 s", kCq, 20, 20, 700, 44100, kOwn, Qsb(20, 2, 7), 0, 1053108, 0x033a27741c86e76bULL},
        {"qrm", kCq, 25, 25, 700, 44100, kOwn, Qrm(7), 0, 842376, 0xdf054cd6626c3a9fULL},
        {"qrm at 48000 Hz", kProsigns, 40, 40, 900, 48000, kOwn, Qrm(21), 0, 843840, 0x666f486292f77dbfULL},
        {"qrn 300 a minute", kCq, 20, 20, 700, 44100, kOwn, Qrn(300, 7), 0, 1053108, 0xbdb629fcce51e5c7ULL},
        {"jitter 25 %", kCq, 25, 25, 700, 44100, kOwn, Fist(25, 3, 7), 0, 821420, 0x17d85f34a6b1ad5fULL},
        {"weight 4", kProsigns, 25, 25, 700, 44100, kOwn, Fist(0, 4, 7), 0, 1367256, 0xd0ec8fdec4a9d4e7ULL},
        {"everything", kCq, 30, 20, 650, 48000, kStandard, Everything(5), 0, 952114, 0x6402de6b8c085fbfULL},
        {"everything at 8000 Hz, -6 dB", kSigns, 18, 12, 550, 8000, kOwn, Everything(9), -6, 389728,
         0x4fe04296a646fcb7ULL},
    };
}

// Asked of the engine for each pause, because it depends on the speeds and the spacing; both have
// to be set before anything is sent.
int WordGapMs(const CWTransmitter &engine)
{
    return engine.Timing().WordPauseMs();
}

// Used for sound and for the serial line alike; which of them is keyed depends on what the test
// has set up on the engine.
void Send(CWTransmitter &engine, const std::vector<int> &codes)
{
    for (int code : codes) {
        if (code == kWord)
            engine.SendPause(WordGapMs(engine));
        else
            engine.SendCharacter(code);
    }
}

// Puts the buffers end to end, so the hash depends on the samples and their order but not on where
// the engine cut them.
std::vector<int16_t> Joined(const RecordingAudioDevice::Log &log)
{
    std::vector<int16_t> all;
    for (const auto &b : log.buffers)
        all.insert(all.end(), b.begin(), b.end());
    return all;
}

class RenderGuardTest : public ::testing::Test {
protected:
    void SetUp() override { testenv::EnterTestMode(); }
    // The volume is shared by the whole process and not held by the engine, so it has to go back
    // to 0 dB for later tests. gtest also calls this when an assertion has ended the test early.
    void TearDown() override { outputvolume::SetDb(0); }
};

TEST_F(RenderGuardTest, EveryPieceSoundsAsItDidSampleForSample)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const SoundCase &c : SoundCases()) {
        SCOPED_TRACE(c.name);
        // Set for each row, including those at 0 dB, or a row would inherit the volume of the one
        // before it.
        outputvolume::SetDb(c.volumeDb);
        // Declared before the engine so that it is destroyed after it: the device inside the
        // engine writes through this pointer.
        RecordingAudioDevice::Log log;
        CWTransmitter engine(std::make_unique<RecordingAudioDevice>(&log), nullptr, nullptr);
        engine.SetParameters(c.wpm, c.effWpm, c.toneHz);
        engine.SetSpacing(c.spacing);
        engine.SetBandConditions(c.conditions);
        engine.IniSoundCard(c.rateHz, QStringLiteral("Speakers"));
        const QString wav = dir.filePath(QStringLiteral("guard.wav"));
        // Comes after IniSoundCard, whose format it takes over, and before the first character, so
        // that the file misses nothing the device is given.
        ASSERT_TRUE(engine.Recorder().StartWavFileAt(wav, engine.SoundCard().Format()));
        Send(engine, c.codes);
        // Closed before the file is read back, so that its contents are complete.
        ASSERT_TRUE(engine.Recorder().CloseWavFile());

        const std::vector<int16_t> played = Joined(log);
        Fingerprint f;
        f.AddValues(played.data(), played.size());
        // Printed before the comparisons, so the new numbers appear even where they differ. The
        // line holds only name, count and hash; the settings between them stay as they are in the
        // table.
        if (Printing())
            std::printf("        {\"%s\", %" PRIu64 ", 0x%016" PRIx64 "ULL},\n", c.name, f.count, f.hash);

        QFile file(wav);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        // 46 bytes stand before the samples and each value takes two. This must end the test on a
        // mismatch, since the comparison below would read past the end of a shorter file.
        ASSERT_EQ(static_cast<std::size_t>(bytes.size()), 46 + played.size() * 2) << "the recording is what played";
        EXPECT_EQ(std::memcmp(bytes.constData() + 46, played.data(), played.size() * 2), 0);
        EXPECT_EQ(f.count, c.count);
        EXPECT_EQ(f.hash, c.hash);
    }
}

// The sidetone for a key pattern: per block of frames, the key's state.
struct SidetoneCase {
    // The expected count follows from the pattern: one block per sign, two values per frame. The
    // third case has 22 signs of 441 frames, so 22 * 441 * 2 = 19404.
    const char *name;
    int toneHz, rateHz, blockFrames;
    const char *pattern;  // '#': key down during the block, '.': up, '!': down and up before it
    double level;
    uint64_t count, hash;
};

TEST_F(RenderGuardTest, TheSidetoneSoundsAsItDid)
{
    const SidetoneCase cases[] = {
        {"700 Hz at 48000, 64-frame blocks", 700, 48000, 64,
         "..####......#####################...##.#.#.###!..!.####################........", 0.25, 10112,
         0xbc55d104f9a8f4cbULL},
        {"600 Hz at 8000, 32-frame blocks", 600, 8000, 32, "..#####....#.#.#!!.##########.......", 0.25, 2304,
         0x6a3d72ec60562217ULL},
        {"1000 Hz at 44100, 441-frame blocks, level 0.6", 1000, 44100, 441, ".#.##..###...####....#", 0.6, 19404,
         0x83955b6320550c13ULL},
    };
    for (const SidetoneCase &c : cases) {
        SCOPED_TRACE(c.name);
        SidetoneSynth synth;
        synth.SetToneHz(c.toneHz);
        synth.SetLevel(c.level);
        std::vector<int16_t> block(static_cast<std::size_t>(c.blockFrames) * 2);
        Fingerprint f;
        // A fixed moment instead of the current time, so that every run hands the synth the same
        // key times.
        const auto t0 = std::chrono::steady_clock::time_point{} + std::chrono::hours(1);
        int i = 0;
        for (const char *p = c.pattern; *p; ++p, ++i) {
            // The key times move on by 1 ms a block, however long the block sounds: 64 frames at
            // 48000 Hz last 1.33 ms, 441 frames at 44100 Hz last 10 ms.
            const auto at = t0 + std::chrono::milliseconds(i);
            if (*p == '#') {
                synth.Key(true, at);
            } else if (*p == '!') {
                // A tap that is over before the block is filled: both edges carry the same time,
                // and the synth sees them only together.
                synth.Key(true, at);
                synth.Key(false, at);
            } else {
                // Key is called for every block, also when its state has not changed, so "##"
                // sends two key-downs in a row; how the synth takes such repeats is fixed by the
                // hash as well.
                synth.Key(false, at);
            }
            // Runs after the key calls, so an edge can already be heard in the block of its own
            // sign.
            synth.Fill(block.data(), static_cast<std::size_t>(c.blockFrames), c.rateHz, 0);
            f.AddValues(block.data(), block.size());
        }
        if (Printing())
            std::printf("        {\"%s\", %" PRIu64 ", 0x%016" PRIx64 "ULL},\n", c.name, f.count, f.hash);
        EXPECT_EQ(f.count, c.count);
        EXPECT_EQ(f.hash, c.hash);
    }
}

// The key edges on the serial line, each with its moment on the fake clock.
struct SerialCase {
    // count is the number of edges, two for every dot or dash. PARIS has 14 of them, so the two
    // words of "paris 90 wpm" give 56.
    const char *name;
    std::vector<int> codes;
    int wpm, effWpm;
    ElementTiming::Spacing spacing;
    BandConditionsSettings conditions;
    const char *choice;
    uint64_t count, hash;
};

TEST_F(RenderGuardTest, TheSerialLineIsKeyedAsItWas)
{
    const BandConditionsSettings none;
    const SerialCase cases[] = {
        {"cq 20 wpm on RTS", kCq, 20, 20, kOwn, none, "ttyUSB0 with RTS", 70, 0x251f20a70220946cULL},
        {"prosigns 40 wpm on DTR", kProsigns, 40, 40, kOwn, none, "ttyUSB0 with DTR", 50, 0x4a3e3341d5780814ULL},
        {"signs 25 of 12, standard spacing", kSigns, 25, 12, kStandard, none, "ttyUSB0 with RTS", 140,
         0xb2e78418194421a1ULL},
        {"paris 90 wpm", kParis, 90, 90, kOwn, none, "ttyUSB0 with RTS", 56, 0x70869ddcb05440c7ULL},
        {"cq with an uneven hand", kCq, 25, 25, kOwn, Fist(20, 3.8, 3), "ttyUSB0 with RTS", 70, 0xceca55254d0e2942ULL},
    };
    for (const SerialCase &c : cases) {
        SCOPED_TRACE(c.name);
        RecordingAudioDevice::Log audio;
        RecordingSerialLine::Log serial;
        // The engine and the line share this clock, so the edge times come from the engine's own
        // timing and not from how busy the machine is. Like both logs, it is declared before the
        // engine, which keeps using it until it is destroyed.
        FakeClock clock;
        CWTransmitter engine(std::make_unique<RecordingAudioDevice>(&audio),
                             std::make_unique<RecordingSerialLine>(&serial, &clock), nullptr);
        engine.SetClock(&clock);
        engine.SetParameters(c.wpm, c.effWpm, 700);
        engine.SetSpacing(c.spacing);
        engine.SetBandConditions(c.conditions);
        ASSERT_TRUE(engine.IniSerial(QString::fromUtf8(c.choice)));
        // Setting up the port may already log events; only those after this position belong to the
        // text.
        const std::size_t from = serial.events.size();
        const int64_t startNs = clock.Peek();
        Send(engine, c.codes);

        Fingerprint f;
        for (std::size_t i = from; i < serial.events.size(); ++i) {
            const RecordingSerialLine::Event &e = serial.events[i];
            // Times count from the start of sending, so the clock's starting value does not enter
            // the hash. Three numbers of equal width leave no padding, whose undefined bytes would
            // otherwise be hashed too.
            const int64_t row[3] = {static_cast<int64_t>(e.kind), e.asserted ? 1 : 0, e.atNs - startNs};
            f.Add(row, sizeof row);
            // Raised by hand, once per edge, so that the count means edges and not the bytes or
            // numbers hashed for them.
            ++f.count;
        }
        if (Printing())
            std::printf("        {\"%s\", %" PRIu64 ", 0x%016" PRIx64 "ULL},\n", c.name, f.count, f.hash);
        EXPECT_TRUE(audio.buffers.empty()) << "nothing on the sound card while keying";
        EXPECT_EQ(f.count, c.count);
        EXPECT_EQ(f.hash, c.hash);
    }
}

}  // namespace
