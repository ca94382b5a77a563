// telvaro-cw --out: listening files in every format, decoded back by
// independent programs (ffmpeg, sox, multimon-ng); the Morse samples against
// the WAV renderer's own bytes; the answers' places and sound; parts, ladders;
// bad input that must leave no file behind.

#include "support/BandPower.h"
#include "support/MultimonDecode.h"
#include "support/TestEnvironment.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {
// The application object is made once, on the first call, because applicationDirPath() needs one.
// It keeps references to argc and argv, so both are static and live as long as it does. The
// program under test is looked for beside this test's own binary.
QString Tool()
{
    static int argc = 1;
    static char name[] = "TelvaroCwListening_test";
    static char *argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("telvaro-cw"));
}

// What one run gave back. The status stays -1 and both texts stay empty when the program did not
// end normally in time, so such a run matches no exit status a test expects.
struct CwRun {
    int status = -1;
    QString out;
    QString err;
};

// Runs the program to its end and collects its output. childSetup is called in the child process
// after the fork and before the program starts, so a resource limit or a redirected descriptor set
// there touches the program and not the test. It has to be given before start().
CwRun Cw(const QStringList &args, std::function<void()> childSetup = {})
{
    QProcess p;
    if (childSetup)
        p.setChildProcessModifier(childSetup);
    p.start(Tool(), args);
    CwRun r;
    // The wait is at most five minutes. A program that could not be started, ran out of time or
    // crashed takes this return, before any output is read.
    if (!p.waitForFinished(300000) || p.exitStatus() != QProcess::NormalExit)
        return r;
    r.status = p.exitCode();
    r.out = QString::fromLocal8Bit(p.readAllStandardOutput());
    r.err = QString::fromLocal8Bit(p.readAllStandardError());
    return r;
}

// The helper's exit status is not looked at. A program that fails or is missing shows up as empty
// output instead: DecodeMono then gives no samples and DurationS gives 0, which the callers'
// length checks reject.
QByteArray Output(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(120000);
    return p.readAllStandardOutput();
}

// Mono 16-bit samples at rateHz decoded by ffmpeg.
std::vector<double> DecodeMono(const QString &file, int rateHz)
{
    // The stream is raw, without a header, and goes to standard output, so every two bytes are one
    // sample. ffmpeg also mixes the channels down to one and resamples to rateHz, which makes an
    // index divided by rateHz a time in seconds.
    const QByteArray raw =
        Output(QStringLiteral("ffmpeg"),
               {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"), file, QStringLiteral("-f"),
                QStringLiteral("s16le"), QStringLiteral("-ac"), QStringLiteral("1"), QStringLiteral("-ar"),
                QString::number(rateHz), QStringLiteral("-")});
    std::vector<double> values(static_cast<std::size_t>(raw.size()) / 2);
    for (std::size_t i = 0; i < values.size(); ++i) {
        int16_t v = 0;
        // Copying the two bytes avoids reading a char buffer through a int16_t pointer. The
        // samples are little-endian and are taken in the host's order. They keep their 16-bit
        // scale, with full scale at 32768, which the thresholds of the tests rely on.
        std::memcpy(&v, raw.constData() + 2 * i, sizeof v);
        values[i] = v;
    }
    return values;
}

// The tags ffprobe reads, as "key=value" lines, keys in lower case.
QString Tags(const QString &file)
{
    // Both the file's and the streams' tags are asked for, since containers differ in where they
    // keep them: Ogg files carry theirs on the stream.
    const QString text = QString::fromUtf8(
        Output(QStringLiteral("ffprobe"), {QStringLiteral("-v"), QStringLiteral("error"),
                                           QStringLiteral("-show_entries"), QStringLiteral("format_tags:stream_tags"),
                                           QStringLiteral("-of"), QStringLiteral("default=nw=1:nk=0"), file}));
    QStringList lines;
    for (const QString &line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const int eq = line.indexOf(QLatin1Char('='));
        // Only the key, the part before the first '=', loses its prefix and its capitals; the
        // value stays as written. "TAG:ARTIST=Telvaro" becomes "artist=Telvaro".
        lines << line.left(eq).section(QLatin1Char(':'), -1).toLower() + line.mid(eq);
    }
    return lines.join(QLatin1Char('\n'));
}

double DurationS(const QString &file)
{
    return Output(QStringLiteral("ffprobe"),
                  {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_entries"),
                   QStringLiteral("format=duration"), QStringLiteral("-of"), QStringLiteral("csv=p=0"), file})
        .trimmed()
        .toDouble();
}

// The sample bytes of a RIFF WAV file's "data" chunk.
QByteArray WavData(const QString &file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray all = f.readAll();
    // The first chunk starts at byte 12, after "RIFF", the file size and "WAVE". The loop goes on
    // only while a whole 8-byte chunk header is left, so reading the size stays inside the file.
    for (qsizetype at = 12; at + 8 <= all.size();) {
        quint32 size = 0;
        std::memcpy(&size, all.constData() + at + 4, sizeof size);
        if (all.mid(at, 4) == "data")
            return all.mid(at + 8, size);
        // Chunks are padded to an even length, and the padding byte is not counted in the size. A
        // chunk of 5 bytes therefore moves on by 8 + 5 + 1 = 14.
        at += 8 + size + (size & 1);
    }
    return {};
}

// Reads the bytes as 16-bit samples in the host's order, channels still interleaved. An odd last
// byte is dropped by the division, so the copy never reads past the input.
std::vector<int16_t> Values(const QByteArray &bytes)
{
    std::vector<int16_t> values(static_cast<std::size_t>(bytes.size()) / 2);
    std::memcpy(values.data(), bytes.constData(), values.size() * 2);
    return values;
}

// Runs of sound (frames whose 5 ms envelope passes a threshold), as
// [start, end) frame pairs; gaps shorter than mergeMs are bridged.
std::vector<std::pair<std::size_t, std::size_t>> SoundRuns(const std::vector<double> &v, int rateHz, int mergeMs)
{
    // 5 ms in whole frames: 110 at 22050 Hz. The starts and ends of runs fall on multiples of this
    // window, so a measured length can be off by some milliseconds, and the tests allow for that.
    const std::size_t window = static_cast<std::size_t>(rateHz / 200);
    std::vector<std::pair<std::size_t, std::size_t>> runs;
    for (std::size_t at = 0; at + window <= v.size(); at += window) {
        double peak = 0;
        for (std::size_t i = at; i < at + window; ++i)
            peak = std::max(peak, std::abs(v[i]));
        // 1000 on the 16-bit scale is about -30 dBFS. Quieter windows count as silence, so the
        // signal has to be well above that level for its runs to be found.
        if (peak < 1000)
            continue;
        // The gap is counted from the end of the last loud window to the start of this one. With
        // mergeMs 70 at 22050 Hz, up to 1543 frames are bridged and the run grows; a longer gap
        // starts a new run.
        if (!runs.empty() && at - runs.back().second <= static_cast<std::size_t>(mergeMs) * rateHz / 1000)
            runs.back().second = at + window;
        else
            runs.push_back({at, at + window});
    }
    return runs;
}

// Each test gets a fresh temporary folder, removed when the fixture goes. Tests put their files
// there through Path() and use Files() to check that nothing else was left behind.
class ListeningTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        testenv::EnterTestMode();
        // Skipping in SetUp keeps the test body from running at all, so a machine without these
        // programs reports a skip and not a row of failed decodes.
        if (QStandardPaths::findExecutable(QStringLiteral("ffmpeg")).isEmpty() ||
            QStandardPaths::findExecutable(QStringLiteral("sox")).isEmpty())
            GTEST_SKIP() << "ffmpeg or sox is not installed (scripts/deps.sh installs them)";
        ASSERT_TRUE(dir.isValid());
    }
    QString Path(const QString &name) const { return dir.filePath(name); }
    // Hidden files are listed too, because the program's work file has a name that starts with a
    // dot. Without that flag a leftover work file would go unseen.
    QStringList Files() const { return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden); }
    QTemporaryDir dir;
};

// Capitals with single blanks between the words, since one test compares the decoder's text with
// this string exactly.
const QString kText = QStringLiteral("CQ CQ DE TEST PARIS 73 THE QUICK BROWN FOX 0123456789 ?/.,=");
}  // namespace

TEST_F(ListeningTest, EveryFormatDecodesBackWithItsLengthAndTags)
{
    // The WAV renderer gives the length every format must have.
    ASSERT_EQ(Cw({QStringLiteral("--text"), kText, QStringLiteral("--rate"), QStringLiteral("48000"),
                  QStringLiteral("--wpm"), QStringLiteral("25"), QStringLiteral("--eff"), QStringLiteral("20"),
                  QStringLiteral("--wav"), Path(QStringLiteral("ref.wav"))})
                  .status,
              0);
    // A frame is 4 bytes, two channels of 16 bits, so bytes / 4 / 48000 is the length in seconds.
    // The next check catches a missing or empty reference, which would give 0.
    const double expectedS = double(WavData(Path(QStringLiteral("ref.wav"))).size()) / 4 / 48000;
    ASSERT_GT(expectedS, 10.0);

    for (const char *ext : {"wav", "flac", "ogg", "opus", "mp3"}) {
        SCOPED_TRACE(ext);
        const QString file = Path(QStringLiteral("out.") + QLatin1String(ext));
        const CwRun r = Cw({QStringLiteral("--text"), kText, QStringLiteral("--rate"), QStringLiteral("48000"),
                            QStringLiteral("--wpm"), QStringLiteral("25"), QStringLiteral("--eff"),
                            QStringLiteral("20"), QStringLiteral("--out"), file});
        ASSERT_EQ(r.status, 0) << r.err.toStdString();
        // Compressed formats add encoder delay and padding of some tens of milliseconds.
        const std::vector<double> decoded = DecodeMono(file, 48000);
        EXPECT_NEAR(double(decoded.size()) / 48000, expectedS, 0.1) << "decoded length";
        const QString tags = Tags(file);
        // Tags are asked of the compressed formats only; for WAV the length alone is checked. The
        // album text repeats the two speeds given above, 25 and 20.
        if (QLatin1String(ext) != QLatin1String("wav")) {
            EXPECT_TRUE(tags.contains(QStringLiteral("artist=Telvaro"))) << tags.toStdString();
            EXPECT_TRUE(tags.contains(QStringLiteral("album=Text 25/20 WPM"))) << tags.toStdString();
            EXPECT_TRUE(tags.contains(QStringLiteral("title="))) << tags.toStdString();
        }
    }
    // Five outputs and ref.wav make six. A work file left by one of the renders would raise the
    // count.
    EXPECT_EQ(Files().size(), 6) << Files().join(QLatin1Char(' ')).toStdString();
}

TEST_F(ListeningTest, MorseOfAFlacFileDecodesWithAnIndependentDecoder)
{
    if (QStandardPaths::findExecutable(QStringLiteral("multimon-ng")).isEmpty())
        GTEST_SKIP() << "multimon-ng is not installed";
    const QString flac = Path(QStringLiteral("text.flac"));
    ASSERT_EQ(Cw({QStringLiteral("--text"), kText, QStringLiteral("--wpm"), QStringLiteral("20"),
                  QStringLiteral("--out"), flac})
                  .status,
              0);
    // sox decodes the FLAC file (its own FLAC reader), multimon-ng the Morse.
    const int dotMs = 60, charSilenceMs = 60 * 5;
    // At 20 WPM a dot lasts 1200 / 20 = 60 ms. The limit of 300 ms lies between the standard pause
    // between letters, 3 dots or 180 ms, and the one between words, 7 dots or 420 ms, so the two
    // can be told apart.
    EXPECT_EQ(multimon::DecodeMorse(flac, dotMs, charSilenceMs), kText);
}

TEST_F(ListeningTest, WavWithoutAnswersHoldsExactlyTheRenderersSamples)
{
    const QString words = testenv::SourceDir() + QStringLiteral("/data/Word Files/Short Words for Beginners.txt");
    const struct {
        const char *name;
        QStringList source;
    } cases[] = {
        {"text", {QStringLiteral("--text"), kText}},
        {"words with noise",
         {QStringLiteral("--words"), words, QStringLiteral("--snr"), QStringLiteral("10"), QStringLiteral("--qsb"),
          QStringLiteral("10"), QStringLiteral("--seed"), QStringLiteral("7")}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Both renders get the same speed, rate and source. The fixed seed in the second case is
        // what makes its noise and fading comparable between two separate runs.
        const QStringList common =
            c.source + QStringList{QStringLiteral("--rate"), QStringLiteral("22050"), QStringLiteral("--wpm"),
                                   QStringLiteral("30"),     QStringLiteral("--eff"), QStringLiteral("15")};
        ASSERT_EQ(Cw(common + QStringList{QStringLiteral("--wav"), Path(QStringLiteral("ref.wav"))}).status, 0);
        // Loudness has to be off here: adjusting the level would change the sample values, and the
        // comparison below is byte for byte.
        ASSERT_EQ(Cw(common + QStringList{QStringLiteral("--loudness"), QStringLiteral("off"), QStringLiteral("--out"),
                                          Path(QStringLiteral("new.wav"))})
                      .status,
                  0);
        const QByteArray ref = WavData(Path(QStringLiteral("ref.wav")));
        // Two missing files would both give empty data and compare equal. At 22050 Hz this asks
        // for more than a second of sound before the comparison counts.
        ASSERT_GT(ref.size(), 100000);
        EXPECT_TRUE(ref == WavData(Path(QStringLiteral("new.wav")))) << "the samples differ";
    }
}

TEST_F(ListeningTest, SpokenAnswerFollowsTheMorseAndItsDelayAndIsSpeech)
{
    constexpr int kRate = 22050;
    ASSERT_EQ(Cw({QStringLiteral("--text"), QStringLiteral("KM"), QStringLiteral("--rate"), QString::number(kRate),
                  QStringLiteral("--wav"), Path(QStringLiteral("morse.wav"))})
                  .status,
              0);
    // A render of the same text without answers serves as the ruler: its length tells where the
    // Morse ends in the file with the answer, and its bytes are what that file must begin with.
    const QByteArray morse = WavData(Path(QStringLiteral("morse.wav")));
    const CwRun r = Cw({QStringLiteral("--text"), QStringLiteral("KM"), QStringLiteral("--rate"),
                        QString::number(kRate), QStringLiteral("--answers"), QStringLiteral("spoken"),
                        QStringLiteral("--answer-delay"), QStringLiteral("1.5"), QStringLiteral("--loudness"),
                        QStringLiteral("off"), QStringLiteral("--out"), Path(QStringLiteral("answer.wav"))});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    const QByteArray all = WavData(Path(QStringLiteral("answer.wav")));
    // The Morse comes first, sample for sample.
    ASSERT_GT(all.size(), morse.size());
    EXPECT_TRUE(all.left(morse.size()) == morse);

    // The temporary vector from Values() lives until the end of this statement, long enough for
    // the call. The count passed is of single samples of both channels; the result has one value
    // per frame.
    const std::vector<double> v = bandpower::LeftChannel(Values(all).data(), static_cast<std::size_t>(all.size()) / 2);
    const std::size_t morseEnd = static_cast<std::size_t>(morse.size()) / 4;
    // Sound after the Morse: one run of speech (syllable gaps bridged).
    std::vector<double> after(v.begin() + static_cast<long>(morseEnd), v.end());
    // 400 ms bridges the short pauses inside the spoken letters but stays far below the 1.5 s
    // delay, so the answer comes out as one run and a second sound would be counted as another.
    const auto runs = SoundRuns(after, kRate, 400);
    ASSERT_EQ(runs.size(), 1u);
    const double startS = double(runs[0].first) / kRate;
    const double lengthS = double(runs[0].second - runs[0].first) / kRate;
    const double trailingS = double(after.size() - runs[0].second) / kRate;
    EXPECT_NEAR(startS, 1.5, 0.05) << "the answer delay";
    EXPECT_GT(lengthS, 0.4) << "\"K, M\" spoken";
    EXPECT_LT(lengthS, 3.0);
    // The delay is kept on both sides of the answer, so the file ends with about another 1.5 s of
    // silence.
    EXPECT_NEAR(trailingS, 1.5, 0.1) << "the gap after the answer";

    // Speech, not a tone: its power is spread over the voice band, with
    // little of it at the Morse tone, and it has a pitch below 400 Hz.
    const std::size_t from = morseEnd + runs[0].first;
    const std::size_t length = runs[0].second - runs[0].first;
    const double voice = bandpower::InBand(v, from, length, kRate, 2000, 1900);
    // No --tone was given, so 850 Hz has to agree with the program's default tone; a new default
    // must be carried over to this line.
    const double atTone = bandpower::InBand(v, from, length, kRate, 850, 30);
    EXPECT_GT(voice, 1e4) << "not silence";
    EXPECT_LT(atTone, 0.2 * voice) << "not a tone";
    // The strongest frequency from 70 to 400 Hz is taken as the pitch, and the power close to it
    // must be more than 1 % of the voice band's.
    const double pitch = bandpower::PeakHz(v, from, length, kRate, 70, 400);
    EXPECT_GT(bandpower::InBand(v, from, length, kRate, pitch, 15), 0.01 * voice) << "voiced";
}

// Momentary loudness (LUFS of the 400 ms ending at each time, every 100 ms)
// as ffmpeg's EBU R128 meter gives it.
std::vector<std::pair<double, double>> MomentaryLoudness(const QString &file)
{
    // The meter writes its readings to standard error, one line per block, while the null output
    // throws the sound away. -nostats keeps ffmpeg's own progress line out of that text.
    QProcess p;
    p.start(QStringLiteral("ffmpeg"), {QStringLiteral("-hide_banner"), QStringLiteral("-nostats"), QStringLiteral("-i"),
                                       file, QStringLiteral("-af"), QStringLiteral("ebur128"), QStringLiteral("-f"),
                                       QStringLiteral("null"), QStringLiteral("-")});
    p.waitForFinished(120000);
    std::vector<std::pair<double, double>> blocks;
    // Only lines that hold both a time and an M value match, so the banner and the closing summary
    // fall out. A line with "t: 1.5" and "M: -16.2" gives the pair {1.5, -16.2}.
    const QRegularExpression line(QStringLiteral("t:\\s*([0-9.]+)\\s.*\\sM:\\s*(-?[0-9.]+)\\s"));
    for (const QString &l : QString::fromLocal8Bit(p.readAllStandardError()).split(QLatin1Char('\n'))) {
        const QRegularExpressionMatch m = line.match(l);
        if (m.hasMatch())
            blocks.push_back({m.captured(1).toDouble(), m.captured(2).toDouble()});
    }
    return blocks;
}

// The loudness of the blocks taken together: their mean power, in LUFS.
double MeanLufs(const std::vector<double> &lufs)
{
    // Decibels are turned into power before averaging. Blocks at -10 and -20 LUFS give (0.1 +
    // 0.01) / 2 = 0.055, which is -12.6 LUFS and not -15. An empty list gives minus infinity, so a
    // comparison with it fails instead of dividing by zero.
    double power = 0;
    for (double l : lufs)
        power += std::pow(10.0, l / 10.0);
    return lufs.empty() ? -HUGE_VAL : 10.0 * std::log10(power / double(lufs.size()));
}

// The learner hears the spoken answer as loud as the Morse, with the band
// going on under the voice, and the compressed file never clips when played.
TEST_F(ListeningTest, SpokenAnswersAreAsLoudAsTheMorseAndTheBandGoesOnUnderThem)
{
    constexpr int kRate = 22050;
    constexpr double kToneHz = 850;
    const QString file = Path(QStringLiteral("answers.mp3"));
    const CwRun r =
        Cw({QStringLiteral("--text"), QStringLiteral("PARIS. CQ TEST. THE QUICK FOX. MORSE CODE."),
            QStringLiteral("--rate"), QString::number(kRate), QStringLiteral("--tone"), QString::number(int(kToneHz)),
            QStringLiteral("--answers"), QStringLiteral("spoken"), QStringLiteral("--snr"), QStringLiteral("15"),
            QStringLiteral("--seed"), QStringLiteral("4"), QStringLiteral("--quiet"), QStringLiteral("--out"), file});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    const std::vector<double> v = DecodeMono(file, kRate);
    ASSERT_GT(v.size(), std::size_t(20 * kRate));

    // Each 400 ms block is Morse when most of its power lies at the tone,
    // speech when little of it does and it is well above the band alone.
    std::vector<double> all, morse, speech;
    const auto blocks = MomentaryLoudness(file);
    ASSERT_GT(blocks.size(), 100u);
    for (const auto &[endS, lufs] : blocks) {
        const auto from = static_cast<std::size_t>((endS - 0.4) * kRate);
        const std::size_t length = static_cast<std::size_t>(0.4 * kRate);
        if (endS < 0.4 || from + length > v.size())
            continue;
        all.push_back(lufs);
        const double total = bandpower::InBand(v, from, length, kRate, 5000, 5000);
        const double atTone = bandpower::InBand(v, from, length, kRate, kToneHz, 60);
        // Blocks with a share between 5 % and 60 % at the tone go to neither list, as a 400 ms
        // block can straddle Morse and voice. Stretches of band noise alone also have little at
        // the tone, so they land in speech first and are taken out further down.
        if (atTone > 0.6 * total)
            morse.push_back(lufs);
        else if (atTone < 0.05 * total)
            speech.push_back(lufs);
    }
    std::sort(all.begin(), all.end());
    // The list must be sorted first: the value a tenth of the way up, the 31st of 300, is steadier
    // than the single quietest block.
    const double bandLufs = all[all.size() / 10];  // the quietest blocks: the band alone
    // What is less than 3 dB above the band alone is a pause, not a voice, and would pull the
    // speech average down.
    std::erase_if(speech, [bandLufs](double l) { return l < bandLufs + 3; });
    ASSERT_GT(morse.size(), 20u);
    ASSERT_GT(speech.size(), 8u);
    EXPECT_NEAR(MeanLufs(speech), MeanLufs(morse), 2.0)
        << "speech " << MeanLufs(speech) << " LUFS, Morse " << MeanLufs(morse) << " LUFS";
    EXPECT_NEAR(MeanLufs(all), -16.0, 2.0) << "the whole file at the default loudness";

    double peak = 0;
    for (double x : v)
        peak = std::max(peak, std::abs(x));
    // On the 16-bit scale -1 dBFS is about 29204. The peak is taken from the decoded MP3, because
    // lossy coding can push samples above the level that went into the encoder.
    EXPECT_LE(20 * std::log10(peak / 32768.0), -1.0) << "a decoded sample above -1 dBFS";

    // The band never stops: no 10 ms anywhere is far quieter than the band
    // (the first and last 50 ms hold the encoder's own start and end).
    const std::size_t window = kRate / 100;
    int silent = 0;
    // Loudness is defined with an offset of -0.691, which is undone here to get back to an RMS
    // value. A band at -30 LUFS gives about 1122, and a 10 ms stretch counts as silent below 5 %
    // of that, about 56. The meter weights frequencies, so the figure is approximate and the limit
    // is wide.
    const double bandRms = 32768.0 * std::pow(10.0, (bandLufs + 0.691) / 20.0);
    for (std::size_t at = kRate / 20; at + window + kRate / 20 <= v.size(); at += window) {
        double power = 0;
        for (std::size_t i = at; i < at + window; ++i)
            power += v[i] * v[i];
        silent += std::sqrt(power / double(window)) < 0.05 * bandRms;
    }
    EXPECT_EQ(silent, 0) << "10 ms stretches without the band";
}

TEST_F(ListeningTest, RepeatAndLadderSendTheItemAgainAtEachSpeed)
{
    constexpr int kRate = 22050;
    // K is dash dot dash: 7 dots of tone in one run when element gaps are bridged.
    const CwRun r = Cw({QStringLiteral("--text"), QStringLiteral("K"), QStringLiteral("--rate"), QString::number(kRate),
                        QStringLiteral("--ladder"), QStringLiteral("20,40"), QStringLiteral("--answers"),
                        QStringLiteral("repeat"), QStringLiteral("--answer-delay"), QStringLiteral("1"),
                        QStringLiteral("--out"), Path(QStringLiteral("ladder.wav"))});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    const QByteArray all = WavData(Path(QStringLiteral("ladder.wav")));
    const std::vector<double> v = bandpower::LeftChannel(Values(all).data(), static_cast<std::size_t>(all.size()) / 2);
    // 70 ms bridges the gaps inside the letter, 60 ms at 20 WPM and 30 ms at 40 WPM, so each
    // sending of it is one run.
    const auto runs = SoundRuns(v, kRate, 70);
    ASSERT_EQ(runs.size(), 3u) << "K at 20, K at 40, K repeated at 20";
    // A dot is 1200 / WPM milliseconds, 60 at 20 WPM and 30 at 40 WPM. The runs should last 0.54,
    // 0.27 and 0.54 s; the repeat goes back to the first speed of the ladder.
    const double lengths[] = {0.06 * 9, 0.03 * 9, 0.06 * 9};  // dash dot dash with two gaps: 9 dots
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_NEAR(double(runs[i].second - runs[i].first) / kRate, lengths[i], 0.012) << "run " << i;
    // The repeat comes after the answer delay following the last ladder step.
    const double silenceS = double(runs[2].first - runs[1].second) / kRate;
    EXPECT_GT(silenceS, 1.0);
    // On top of the 1 s delay, up to 12 dots at 40 WPM, or 0.36 s, are allowed for the pause that
    // belongs to the item itself.
    EXPECT_LT(silenceS, 1.0 + 0.03 * 12);
}

TEST_F(ListeningTest, SplitCutsNumberedPartsWithTrackNumbers)
{
    const CwRun r =
        Cw({QStringLiteral("--lesson"), QStringLiteral("3"), QStringLiteral("--minutes"), QStringLiteral("3"),
            QStringLiteral("--split-minutes"), QStringLiteral("1"), QStringLiteral("--rate"), QStringLiteral("22050"),
            QStringLiteral("--out"), Path(QStringLiteral("lesson.ogg"))});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    const QStringList files = Files();
    // Each cut comes up to 8 s late, so three parts are usual. If the lesson runs a little over
    // three minutes, the third part can itself reach its cut and leave a short fourth.
    ASSERT_GE(files.size(), 3) << files.join(QLatin1Char(' ')).toStdString();
    ASSERT_LE(files.size(), 4) << files.join(QLatin1Char(' ')).toStdString();
    double total = 0;
    for (int part = 1; part <= files.size(); ++part) {
        // The number is padded to two digits, as in "lesson-01.ogg". Since every number from 1 to
        // the file count must be present, a stray file in the folder fails this check too.
        const QString name = QStringLiteral("lesson-%1.ogg").arg(part, 2, 10, QLatin1Char('0'));
        ASSERT_TRUE(files.contains(name)) << name.toStdString();
        const double seconds = DurationS(Path(name));
        // The last part holds whatever is left and may be of any length, so only the parts before
        // it are measured against the minute.
        if (part < files.size()) {
            EXPECT_GE(seconds, 60.0);
            // Cut at the first item boundary past the minute: a group of up
            // to 9 characters at 25 WPM and its pause last under 8 s.
            EXPECT_LT(seconds, 68.0) << "cut at the first item boundary past a minute";
        }
        total += seconds;
        EXPECT_TRUE(Tags(Path(name)).contains(QStringLiteral("track=%1").arg(part))) << Tags(Path(name)).toStdString();
        EXPECT_TRUE(Tags(Path(name)).contains(QStringLiteral("album=Lesson 3 (KOCH) 25/25 WPM")));
    }
    // The parts together must still make the whole lesson, so sound lost or sent twice at a cut
    // shows here.
    EXPECT_NEAR(total, 180.0, 8.0);
}

TEST_F(ListeningTest, BadInputExitsWithStatusTwoAndLeavesNoFile)
{
    const struct {
        const char *name;
        QStringList args;
        const char *message;
    } cases[] = {
        {"unknown extension", {QStringLiteral("--out"), Path(QStringLiteral("x.xyz"))}, "must end in .wav, .flac"},
        {"missing folder",
         {QStringLiteral("--out"), Path(QStringLiteral("no/such/x.mp3"))},
         "cannot write in the folder"},
        {"voice not installed",
         {QStringLiteral("--answers"), QStringLiteral("spoken"), QStringLiteral("--voice"),
          QStringLiteral("no-such-voice"), QStringLiteral("--out"), Path(QStringLiteral("x.mp3"))},
         "voice 'no-such-voice' is not installed"},
        {"opus at 22050 Hz",
         {QStringLiteral("--rate"), QStringLiteral("22050"), QStringLiteral("--out"), Path(QStringLiteral("x.opus"))},
         "Opus files cannot be written at 22050 Hz; give --rate 8000, 12000, 16000, 24000 or 48000"},
        {"answers without --out", {QStringLiteral("--answers"), QStringLiteral("spoken")}, "belong to --out"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The text is valid in every case, so the arguments added from the row are the only reason
        // for a refusal.
        const CwRun r = Cw(QStringList{QStringLiteral("--text"), QStringLiteral("PARIS")} + c.args);
        EXPECT_EQ(r.status, 2);
        EXPECT_TRUE(r.err.contains(QLatin1String(c.message))) << r.err.toStdString();
        EXPECT_TRUE(Files().isEmpty()) << Files().join(QLatin1Char(' ')).toStdString();
    }
}

TEST_F(ListeningTest, FullDiskExitsWithStatusOneAndLeavesNoFile)
{
    // A file size limit makes writes past 200 kB fail as on a full disk.
    const auto limit = [] {
        ::signal(SIGXFSZ, SIG_IGN);
        // The signal is ignored because it would otherwise kill the program at the limit; ignored,
        // the write fails with an error the program can report. Both the ignored signal and the
        // limit carry over into the program that is started.
        const rlimit size{200000, 200000};
        ::setrlimit(RLIMIT_FSIZE, &size);
    };
    // Two minutes go past 200 kB at any rate above about 13 kbit/s, so the limit is reached in the
    // compressed formats too.
    for (const char *ext : {"wav", "flac", "mp3"}) {
        SCOPED_TRACE(ext);
        const CwRun r =
            Cw({QStringLiteral("--lesson"), QStringLiteral("1"), QStringLiteral("--minutes"), QStringLiteral("2"),
                QStringLiteral("--out"), Path(QStringLiteral("big.") + QLatin1String(ext))},
               limit);
        EXPECT_EQ(r.status, 1);
        EXPECT_TRUE(r.err.contains(QStringLiteral("failed"))) << r.err.toStdString();
        EXPECT_TRUE(Files().isEmpty()) << Files().join(QLatin1Char(' ')).toStdString();
    }
}

TEST_F(ListeningTest, InterruptLeavesNoFile)
{
    QProcess p;
    // Ten hours of lesson keep the render busy well beyond the moment the signal is sent.
    p.start(Tool(), {QStringLiteral("--lesson"), QStringLiteral("1"), QStringLiteral("--minutes"),
                     QStringLiteral("600"), QStringLiteral("--out"), Path(QStringLiteral("long.flac"))});
    ASSERT_TRUE(p.waitForStarted());
    QThread::msleep(700);
    ::kill(static_cast<pid_t>(p.processId()), SIGINT);
    ASSERT_TRUE(p.waitForFinished(20000));
    // 128 + 2 = 130 is the shell's convention for a program ended by SIGINT. Here the program must
    // catch the signal, clean up and exit with that status by itself.
    EXPECT_EQ(p.exitCode(), 128 + SIGINT);
    EXPECT_TRUE(Files().isEmpty()) << Files().join(QLatin1Char(' ')).toStdString();
}

TEST_F(ListeningTest, ProgressBarOnATerminalUnlessQuiet)
{
    for (bool quiet : {false, true}) {
        SCOPED_TRACE(quiet ? "--quiet" : "progress bar");
        // A pseudo-terminal is needed because QProcess connects standard error to a pipe, which is
        // no terminal. The test holds this end and the program writes to the other, which can be
        // opened only after grantpt() and unlockpt().
        const int controller = ::posix_openpt(O_RDWR | O_NOCTTY);
        ASSERT_GE(controller, 0);
        ASSERT_EQ(::grantpt(controller), 0);
        ASSERT_EQ(::unlockpt(controller), 0);
        // ptsname() returns a buffer that a later call may overwrite, so the name is copied here
        // and again into the function that runs in the child.
        const std::string terminal = ::ptsname(controller);
        QStringList args{QStringLiteral("--lesson"), QStringLiteral("2"),     QStringLiteral("--minutes"),
                         QStringLiteral("1"),        QStringLiteral("--out"), Path(QStringLiteral("bar.flac"))};
        if (quiet)
            args << QStringLiteral("--quiet");
        // Standard error is the terminal.
        const CwRun r = Cw(args, [terminal] {
            // This takes the place of the pipe QProcess has set up, so the messages arrive at the
            // terminal and r.err stays empty in this test.
            const int fd = ::open(terminal.c_str(), O_RDWR | O_NOCTTY);
            if (fd >= 0)
                ::dup2(fd, 2);
        });
        ASSERT_EQ(r.status, 0);
        ::fcntl(controller, F_SETFL, O_NONBLOCK);
        std::string shown;
        char buffer[4096];
        // What the program wrote waits in the terminal until it is read here, after the program
        // has ended. The descriptor no longer blocks, so the loop stops when nothing is left, even
        // when nothing was written at all.
        for (ssize_t n; (n = ::read(controller, buffer, sizeof buffer)) > 0;)
            shown.append(buffer, static_cast<std::size_t>(n));
        ::close(controller);
        if (quiet) {
            EXPECT_EQ(shown, "");
        } else {
            EXPECT_NE(shown.find("100%"), std::string::npos) << shown;
            EXPECT_NE(shown.find("s left"), std::string::npos) << shown;
            EXPECT_NE(shown.find('\r'), std::string::npos) << "redrawn in place";
        }
        // The file is removed so that the second pass starts in an empty folder like the first.
        QFile::remove(Path(QStringLiteral("bar.flac")));
    }
}

TEST_F(ListeningTest, WithoutARateEachFormatTakesARateItCarries)
{
    // An empty rate leaves the choice to the program. It cannot be the same for all formats: Opus
    // does not carry 44100 Hz, which is what MP3 takes.
    const struct {
        const char *name;
        QStringList rate;
        int expectedHz;
    } cases[] = {
        {"x.opus", {}, 48000},
        {"x.mp3", {}, 44100},
        {"y.mp3", {QStringLiteral("--rate"), QStringLiteral("22050")}, 22050},
        {"y.opus", {QStringLiteral("--rate"), QStringLiteral("24000")}, 48000},  // Opus always decodes at 48000 Hz
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = Path(QString::fromLatin1(c.name));
        const CwRun r =
            Cw(QStringList{QStringLiteral("--text"), QStringLiteral("PARIS"), QStringLiteral("--out"), file} + c.rate);
        ASSERT_EQ(r.status, 0) << r.err.toStdString();
        const QByteArray rate =
            Output(QStringLiteral("ffprobe"),
                   {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_entries"),
                    QStringLiteral("stream=sample_rate"), QStringLiteral("-of"), QStringLiteral("csv=p=0"), file})
                .trimmed();
        // Text that is not a single number reads as 0, so a file ffprobe cannot open fails here.
        EXPECT_EQ(rate.toInt(), c.expectedHz);
        EXPECT_GT(DurationS(file), 1.0);
    }
}

TEST_F(ListeningTest, AWordListHasOneItemPerLine)
{
    constexpr int kRate = 22050;
    const QString list = Path(QStringLiteral("list.txt"));
    {
        // The inner block closes the file, and so writes it out, before the program is started to
        // read it.
        QFile f(list);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("ice cream\r\nCAT\n\n   \n  dog  \nK");  // CRLF, blank lines, blanks around, no last line end
    }
    const CwRun r = Cw({QStringLiteral("--word-list"), list, QStringLiteral("--wpm"), QStringLiteral("30"),
                        QStringLiteral("--rate"), QString::number(kRate), QStringLiteral("--answers"),
                        QStringLiteral("repeat"), QStringLiteral("--out"), Path(QStringLiteral("list.wav"))});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    // The program prints the items it sends, one per line. Six lines of input give four items:
    // blank lines vanish, blanks around a word are cut, letters become capitals, and the last line
    // counts without a line end.
    EXPECT_EQ(r.out, QStringLiteral("ICE CREAM\nCAT\nDOG\nK\n"));
    const QByteArray all = WavData(Path(QStringLiteral("list.wav")));
    const std::vector<double> v = bandpower::LeftChannel(Values(all).data(), static_cast<std::size_t>(all.size()) / 2);
    // At 30 WPM a word pause inside "ICE CREAM" stays below 0.8 s; the answer
    // delay (1.5 s) parts each item from its repeat and from the next item.
    const auto runs = SoundRuns(v, kRate, 800);
    ASSERT_EQ(runs.size(), 8u) << "each line once and once repeated";
    const auto seconds = [&](std::size_t i) { return double(runs[i].second - runs[i].first) / kRate; };
    // Runs come in pairs, an item at an even index and its repeat right after: 0 and 1 are ICE
    // CREAM, 2 and 3 CAT, 4 and 5 DOG, 6 and 7 K.
    for (std::size_t i = 0; i < 8; i += 2)
        EXPECT_NEAR(seconds(i), seconds(i + 1), 0.01) << "item " << i / 2 << " and its repeat";
    EXPECT_GT(seconds(0), seconds(2) * 2) << "ICE CREAM is one item, longer than CAT";
    // K (dash dot dash, 9 dots at 40 ms) alone.
    EXPECT_NEAR(seconds(6), 0.04 * 9, 0.01);
}

TEST_F(ListeningTest, AKilledRendersWorkFileIsRemovedByTheNextRender)
{
    QProcess p;
    p.setChildProcessModifier([] {
        ::signal(SIGXFSZ, SIG_IGN);
        const rlimit size{64 << 20, 64 << 20};  // however long it runs, it cannot fill the disk
        ::setrlimit(RLIMIT_FSIZE, &size);
    });
    p.start(Tool(),
            {QStringLiteral("--lesson"), QStringLiteral("1"), QStringLiteral("--minutes"), QStringLiteral("600"),
             QStringLiteral("--quiet"), QStringLiteral("--out"), Path(QStringLiteral("long.flac"))});
    ASSERT_TRUE(p.waitForStarted());
    // The work file's name is a dot, the output's name, the process number and ".part". The number
    // has to be read while the program runs, as QProcess forgets it once the process has ended.
    const QString part = QStringLiteral(".long.flac.%1.part").arg(p.processId());
    // Waits up to 500 times 10 ms, five seconds, for the work file to appear, so the kill comes
    // when there is something to leave behind.
    for (int i = 0; i < 500 && !Files().contains(part); ++i)
        QThread::msleep(10);
    ASSERT_TRUE(Files().contains(part)) << Files().join(QLatin1Char(' ')).toStdString();
    ::kill(static_cast<pid_t>(p.processId()), SIGKILL);
    ASSERT_TRUE(p.waitForFinished(20000));
    // The output's own name must not be there: a render that did not finish leaves only its work
    // file, never a file that looks complete.
    EXPECT_EQ(Files().join(QLatin1Char(' ')).toStdString(), part.toStdString()) << "a killed render cannot clean up";

    // The second render has another name and another format, so the removal must cover work files
    // of other outputs in the same folder, not just its own.
    const CwRun next =
        Cw({QStringLiteral("--text"), QStringLiteral("E"), QStringLiteral("--out"), Path(QStringLiteral("short.mp3"))});
    ASSERT_EQ(next.status, 0) << next.err.toStdString();
    EXPECT_EQ(Files().join(QLatin1Char(' ')).toStdString(), "short.mp3");
}
