// telvaro-cw under band conditions: the SNR measured from the WAV file with an
// FFT band-pass of its own, no clipped sample, a decoder that still copies at
// 20 dB, each option switching on its own condition, and a seed that repeats.

#include "support/BandPower.h"
#include "support/MultimonDecode.h"
#include "support/TestEnvironment.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {
// Runs the tool as a child process and judges it by its exit code and the WAV file it leaves
// behind. Each test renders into the fixture's temporary directory through RunTool, and most then
// read the left channel back with Samples. The SNR test first renders a clean file, lets Stretches
// locate tones and gaps in it, and applies those positions to noisy files of the same text. The
// other tests decode a file, compare it with a plain rendering, or compare whole files byte for
// byte. This rate goes to the tool and also converts times to sample counts, so the two must
// agree.
constexpr int kRateHz = 22050;

// The application object is made on the first call and must exist before applicationDirPath() is
// asked. It keeps a reference to argc, and argv must outlive it too, hence the statics. The tool
// is looked for beside the test program.
QString Tool()
{
    static int argc = 1;
    static char name[] = "TelvaroCwConditions_test";
    static char *argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("telvaro-cw"));
}

int RunTool(const QStringList &args)
{
    QProcess p;
    p.start(Tool(), args);
    // waitForFinished also returns false when the program could not be started, so a missing tool,
    // a crash and a run of over five minutes all give -1, which no test here expects.
    if (!p.waitForFinished(300000) || p.exitStatus() != QProcess::NormalExit)
        return -1;
    return p.exitCode();
}

// The left channel of a rendered file (46-byte header, 16-bit stereo).
std::vector<int16_t> Samples(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = f.readAll();
    // A file too short for its header gives no samples, just like one that cannot be opened, and
    // the subtraction below cannot go negative.
    if (bytes.size() < 46)
        return {};
    // Halving the byte count drops an odd last byte. The samples are copied as they lie, which
    // relies on a little-endian host, as WAV data is little-endian.
    std::vector<int16_t> stereo(static_cast<std::size_t>(bytes.size() - 46) / 2);
    std::memcpy(stereo.data(), bytes.constData() + 46, stereo.size() * 2);
    std::vector<int16_t> left(stereo.size() / 2);
    for (std::size_t i = 0; i < left.size(); ++i)
        left[i] = stereo[2 * i];
    return left;
}

// Stretches of tone and of silence in a clean rendering; a tone's own zero
// crossings (shorter than 2 ms of zeros) do not split it.
struct Stretch {
    bool tone;
    // Both count samples of the left channel, so they can index any rendering with the same
    // timing.
    std::size_t from, length;
};
// Works in two passes: the first cuts wherever samples change between zero and non-zero, the
// second joins the pieces of one tone again.
std::vector<Stretch> Stretches(const std::vector<int16_t> &clean)
{
    std::vector<Stretch> raw, merged;
    for (std::size_t i = 0; i < clean.size(); ++i) {
        const bool sounding = clean[i] != 0;
        if (raw.empty() || raw.back().tone != sounding)
            raw.push_back({sounding, i, 0});
        // A new run starts at length 0 and is counted up here, for its first sample too.
        ++raw.back().length;
    }
    for (const Stretch &r : raw) {
        // At 22050 Hz the limit is 44 samples. A tone of 300 samples, 1 zero and 200 more samples
        // becomes one stretch of 501, because the absorbed zero leaves a tone at the back for the
        // next piece to join. A short silence at the very start has no tone before it and stays a
        // stretch of its own.
        if (!merged.empty() && merged.back().tone && (r.tone || r.length < kRateHz / 500))
            merged.back().length += r.length;
        else
            merged.push_back(r);
    }
    return merged;
}

QString Decode(const QString &wav, int speedWpm)
{
    // At 20 WPM this is a dot of 60 ms and a silence between characters of 300 ms: the dot of gap
    // after an element plus four more. The audio is not slowed down here, so this suits only
    // speeds whose dots the decoder can follow.
    const int dotMs = 1200 / speedWpm;
    return multimon::DecodeMorse(wav, dotMs, 5 * dotMs);
}

class ConditionsToolTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        testenv::EnterTestMode();
        // A fatal failure in SetUp keeps the test body from running, so no test renders into a
        // directory that was not made.
        ASSERT_TRUE(dir.isValid());
    }
    QString Path(const QString &name) const { return dir.filePath(name); }
    // The fixture is built anew for each test, so files of one test are never seen by another.
    QTemporaryDir dir;
};
}  // namespace

TEST_F(ConditionsToolTest, MeasuredSnrIsWhatWasAskedAndNothingClips)
{
    // Twenty slow dashes: 600 ms of tone, then 1 s of gap.
    const QStringList common = {QStringLiteral("--wpm"),  QStringLiteral("6"),
                                QStringLiteral("--tone"), QStringLiteral("700"),
                                QStringLiteral("--rate"), QString::number(kRateHz),
                                QStringLiteral("--text"), QStringLiteral("TTTTTTTTTTTTTTTTTTTT")};
    ASSERT_EQ(RunTool(common + QStringList{QStringLiteral("--wav"), Path(QStringLiteral("clean.wav"))}), 0);
    const std::vector<int16_t> clean = Samples(Path(QStringLiteral("clean.wav")));
    const std::vector<Stretch> runs = Stretches(clean);
    // Twenty tones prove that the joining neither split nor merged a dash; the measurements below
    // rest on these positions.
    ASSERT_EQ(std::count_if(runs.begin(), runs.end(), [](const Stretch &r) { return r.tone; }), 20);

    for (int snrDb : {3, 12, 20}) {
        SCOPED_TRACE(snrDb);
        const QString wav = Path(QStringLiteral("snr%1.wav").arg(snrDb));
        ASSERT_EQ(
            RunTool(common + QStringList{QStringLiteral("--snr"), QString::number(snrDb), QStringLiteral("--seed"),
                                         QStringLiteral("1"), QStringLiteral("--wav"), wav}),
            0);
        const std::vector<int16_t> noisy = Samples(wav);
        // The positions come from the clean file, so they hold for the noisy one only if noise
        // leaves the length unchanged.
        ASSERT_EQ(noisy.size(), clean.size());
        const std::vector<double> x(noisy.begin(), noisy.end());

        // The middle 500 ms of every tone and of every gap, band-passed to
        // the 500 Hz around the tone.
        const std::size_t stretch = kRateHz / 2;
        double keyed = 0, quiet = 0;
        int keyedCount = 0, quietCount = 0;
        for (const Stretch &r : runs) {
            // A stretch needs 550 ms, leaving at least 25 ms at either end out of the measurement,
            // away from the keying edges. A 600 ms dash has 13230 samples; 11025 are measured,
            // starting 1102 in.
            if (r.length < stretch + kRateHz / 20)
                continue;
            const double p = bandpower::InBand(x, r.from + (r.length - stretch) / 2, stretch, kRateHz, 700, 250);
            (r.tone ? keyed : quiet) += p;
            ++(r.tone ? keyedCount : quietCount);
        }
        ASSERT_EQ(keyedCount, 20);
        // Twenty dashes have nineteen gaps between them; the closing one may count as well.
        ASSERT_GE(quietCount, 19);
        keyed /= keyedCount;
        quiet /= quietCount;
        // The band holds tone plus noise while keyed, so the noise power is taken off first. At 3
        // dB the tone has about twice the noise power; without the subtraction the ratio would be
        // 3, or 4.8 dB, and miss the tolerance.
        const double measured = 10 * std::log10((keyed - quiet) / quiet);
        std::printf("asked SNR %d dB: measured %.2f dB\n", snrDb, measured);
        EXPECT_NEAR(measured, snrDb, 1.5);

        const auto [lo, hi] = std::minmax_element(noisy.begin(), noisy.end());
        std::printf("asked SNR %d dB: samples from %d to %d\n", snrDb, *lo, *hi);
        // The bounds are strict, so a single sample at either limit already fails.
        EXPECT_GT(*lo, -32767);
        EXPECT_LT(*hi, 32767);
    }
}

TEST_F(ConditionsToolTest, TheDecoderStillCopiesAt20Db)
{
    // Asked for here rather than in SetUp, so the other tests of this fixture do not depend on the
    // decoder.
    TELVARO_DECODER_OR_SKIP();
    const QString text = QStringLiteral("CQ CQ DE TEST PARIS 73 THE QUICK BROWN FOX");
    const QString wav = Path(QStringLiteral("decode.wav"));
    ASSERT_EQ(RunTool({QStringLiteral("--wpm"), QStringLiteral("20"), QStringLiteral("--snr"), QStringLiteral("20"),
                       QStringLiteral("--seed"), QStringLiteral("2"), QStringLiteral("--text"), text,
                       QStringLiteral("--wav"), wav}),
              0);
    EXPECT_EQ(Decode(wav, 20), text);
}

TEST_F(ConditionsToolTest, EachOptionSwitchesOnItsOwnConditionOnly)
{
    const QStringList common = {QStringLiteral("--wpm"),  QStringLiteral("30"),     QStringLiteral("--rate"),
                                QString::number(kRateHz), QStringLiteral("--text"), QStringLiteral("E E")};
    // The baseline has the same speed, rate and text as every case below, so a difference in
    // length can come only from the added option.
    ASSERT_EQ(RunTool(common + QStringList{QStringLiteral("--wav"), Path(QStringLiteral("plain.wav"))}), 0);
    const std::vector<int16_t> plain = Samples(Path(QStringLiteral("plain.wav")));

    const struct {
        QStringList args;
        // False for fading, which only scales the tone and leaves zeros zero.
        bool gapsFilled;  // noise or static in the silences
        // Only jitter alters the durations of this text.
        bool sameLength;
    } cases[] = {
        {{QStringLiteral("--snr"), QStringLiteral("10")}, true, true},
        {{QStringLiteral("--qrn"), QStringLiteral("3000")}, true, true},
        {{QStringLiteral("--qsb"), QStringLiteral("10:2")}, false, true},
        {{QStringLiteral("--weight"), QStringLiteral("4")}, false, true},  // E has no dash
        {{QStringLiteral("--jitter"), QStringLiteral("30")}, false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.args.join(QLatin1Char(' ')).toStdString());
        const QString wav = Path(QStringLiteral("one.wav"));
        // Each case overwrites the same file; stopping on a failed run keeps the samples of the
        // case before from being judged again.
        ASSERT_EQ(RunTool(common + c.args +
                          QStringList{QStringLiteral("--seed"), QStringLiteral("3"), QStringLiteral("--wav"), wav}),
                  0);
        const std::vector<int16_t> v = Samples(wav);
        if (c.sameLength)
            EXPECT_EQ(v.size(), plain.size());
        else
            EXPECT_NE(v.size(), plain.size());
        // The last 100 ms: the closing gap of the second E.
        ASSERT_GT(v.size(), static_cast<std::size_t>(kRateHz / 10));
        const bool filled = std::any_of(v.end() - kRateHz / 10, v.end(), [](int16_t s) { return s != 0; });
        EXPECT_EQ(filled, c.gapsFilled);
    }
}

TEST_F(ConditionsToolTest, TheSeedRepeatsTheFileAndBadValuesAreRefused)
{
    // clang-format off
    const QStringList all = {QStringLiteral("--snr"), QStringLiteral("6"), QStringLiteral("--qsb"),
                             QStringLiteral("10:3"), QStringLiteral("--qrm"), QStringLiteral("--qrn"),
                             QStringLiteral("20"), QStringLiteral("--jitter"), QStringLiteral("10"),
                             QStringLiteral("--weight"), QStringLiteral("3.3"), QStringLiteral("--text"),
                             QStringLiteral("CQ DE TEST"), QStringLiteral("--rate"), QString::number(kRateHz)};
    // clang-format on
    auto render = [&](const QString &name, const QStringList &extra) {
        const QString wav = Path(name);
        // ASSERT_EQ returns without a value and cannot be used in a lambda that returns the bytes,
        // so a failed run is noted and the test goes on.
        EXPECT_EQ(RunTool(all + extra + QStringList{QStringLiteral("--wav"), wav}), 0);
        QFile f(wav);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    const QByteArray a = render(QStringLiteral("a.wav"), {QStringLiteral("--seed"), QStringLiteral("12345")});
    const QByteArray b = render(QStringLiteral("b.wav"), {QStringLiteral("--seed=12345")});
    const QByteArray c = render(QStringLiteral("c.wav"), {QStringLiteral("--seed"), QStringLiteral("12346")});
    // Two unreadable files would both come back empty and compare equal; this makes sure there is
    // sound behind the header.
    ASSERT_GT(a.size(), 46);
    // Also shows that both spellings, with a space and with an equals sign, give the same seed.
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);

    // clang-format off
    const QStringList bad[] = {
        {QStringLiteral("--snr"), QStringLiteral("x")},     {QStringLiteral("--snr"), QStringLiteral("61")},
        {QStringLiteral("--snr"), QStringLiteral("")},      {QStringLiteral("--qsb"), QStringLiteral("0")},
        {QStringLiteral("--qsb"), QStringLiteral("10:0")},  {QStringLiteral("--qsb"), QStringLiteral("10:")},
        {QStringLiteral("--qrn"), QStringLiteral("0")},     {QStringLiteral("--jitter"), QStringLiteral("51")},
        {QStringLiteral("--weight"), QStringLiteral("1")},  {QStringLiteral("--seed"), QStringLiteral("-1")},
        {QStringLiteral("--qrm=1")},                        {QStringLiteral("--snr"), QStringLiteral("nan")},
    };
    // clang-format on
    for (const QStringList &args : bad) {
        SCOPED_TRACE(args.join(QLatin1Char(' ')).toStdString());
        // Exactly 2 is wanted: a crash comes back as -1 and does not pass for a refusal.
        EXPECT_EQ(RunTool(args + QStringList{QStringLiteral("--text"), QStringLiteral("E"), QStringLiteral("--wav"),
                                             Path(QStringLiteral("bad.wav"))}),
                  2);
        // The refusal must come before the output file is created. The name is shared, so a file
        // left by one case makes the later ones fail too.
        EXPECT_FALSE(QFile::exists(Path(QStringLiteral("bad.wav"))));
    }
}
