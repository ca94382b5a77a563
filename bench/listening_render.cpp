// Listening files: 10 minutes of words rendered to MP3, against Debian's
// ebook2cw writing the same work in the same run: the same text, at 25 WPM
// with PARIS spacing (ebook2cw's own; Standard Spacing here), mono at
// 22050 Hz and a constant 32 kbps, at the Morse's own level (loudness off).
// Both files are checked to last as long. Target: at most 0.7 times
// ebook2cw's time. Rendering and encoding run side by side (AudioFileSink's
// encoder thread), so both cores work.
// Printed beside it: the program's defaults (variable bit rate, the program's
// own spacing, -16 LUFS), the same text with spoken answers, and the peak
// memory of telvaro-cw writing a 60-minute MP3 lesson (target under 100 MB).

#include "engine/EspeakSpeechSynth.h"
#include "material/ListeningRender.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {
using Clock = std::chrono::steady_clock;

double Since(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

double DurationS(const QString &file)
{
    QProcess p;
    p.start(QStringLiteral("soxi"), {QStringLiteral("-D"), file});
    p.waitForFinished(60000);
    double seconds = p.readAllStandardOutput().trimmed().toDouble();
    if (seconds > 0)
        return seconds;
    p.start(QStringLiteral("ffprobe"),
            {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_entries"),
             QStringLiteral("format=duration"), QStringLiteral("-of"), QStringLiteral("csv=p=0"), file});
    p.waitForFinished(60000);
    return p.readAllStandardOutput().trimmed().toDouble();
}

struct RenderChoice {
    AnswerMode answers = AnswerMode::None;
    int quality = -1;
    int bitrateKbps = 0;
    bool standardSpacing = false;
    std::optional<double> loudnessLufs = -16.0;
};

// Renders the text to an MP3 file; answers the seconds taken, or -1.
double Render(const std::string &text, const RenderChoice &choice, const std::string &out)
{
    EspeakSpeechSynth speech;
    ListeningRender render(&speech);
    ListeningJob job;
    job.source.kind = ListeningSource::Kind::Stream;
    std::size_t at = 0;
    job.source.read = [&text, &at](char *buffer, std::size_t n) {
        n = std::min(n, text.size() - at);
        std::memcpy(buffer, text.data() + at, n);
        at += n;
        return n;
    };
    job.speedWpm = 25;
    job.rateHz = 22050;
    job.answers = choice.answers;
    job.outPath = out;
    job.quality = choice.quality;
    job.bitrateKbps = choice.bitrateKbps;
    job.spacing = choice.standardSpacing ? ElementTiming::Spacing::Standard : ElementTiming::Spacing::Own;
    job.loudnessLufs = choice.loudnessLufs;
    std::string error;
    const auto start = Clock::now();
    if (render.Run(job, error) != ListeningRender::Result::Done) {
        std::fprintf(stderr, "render failed: %s\n", error.c_str());
        return -1;
    }
    return Since(start);
}

// Peak resident memory of a child process, in MB; -1 on failure.
double PeakMemoryMb(const QString &program, const QStringList &args)
{
    std::vector<std::string> strings{program.toStdString()};
    for (const QString &a : args)
        strings.push_back(a.toStdString());
    // The pointers lead into the strings' own storage, so they are taken only after the last
    // push_back: a growing vector moves its strings, and short ones carry their characters along.
    std::vector<char *> argv;
    for (std::string &s : strings)
        argv.push_back(s.data());
    argv.push_back(nullptr);
    // The argument list is complete before the fork, which leaves the child only system calls to
    // make. If execv fails, _exit ends the child without flushing the stdio buffers copied from
    // the parent, and its status 127 turns into -1 below.
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int null = ::open("/dev/null", O_WRONLY);
        if (null >= 0)
            ::dup2(null, 1);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    int status = 0;
    // wait4 reports the usage of this one child. RUSAGE_CHILDREN would give the largest of all
    // children waited for so far, ebook2cw and the duration tools included.
    rusage usage{};
    if (pid < 0 || ::wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    // Linux gives ru_maxrss in KiB: 102400 becomes 100.
    return double(usage.ru_maxrss) / 1024.0;
}
}  // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;

    // The words: the sample word list, in its order, until about 10 minutes at 25 WPM.
    // The sample material: $TELVARO_SOURCE_DIR/data, else "data" in the current directory.
    const QByteArray source = qgetenv("TELVARO_SOURCE_DIR");
    const QString data =
        source.isEmpty() ? QStringLiteral("data") : QString::fromLocal8Bit(source) + QStringLiteral("/data");
    QFile words(data + QStringLiteral("/Word Files/Common English Words.txt"));
    QStringList list;
    if (words.open(QIODevice::ReadOnly))
        list = QString::fromLatin1(words.readAll()).simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (list.isEmpty())
        list = {QStringLiteral("PARIS")};
    std::string text;
    for (int i = 0; i < 250; ++i)  // 25 WPM x 10 minutes, PARIS standard
        text += list[i % list.size()].toUpper().toStdString() + ' ';
    const QString textFile = dir.filePath(QStringLiteral("words.txt"));
    QFile f(textFile);
    f.open(QIODevice::WriteOnly);
    f.write(text.data(), static_cast<qint64>(text.size()));
    f.close();

    // ebook2cw, with its configuration in a home of its own.
    double ebookS = -1, ebookAudioS = 0;
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), dir.path());
        p.setProcessEnvironment(env);
        p.setWorkingDirectory(dir.path());
        const auto start = Clock::now();
        p.start(QStringLiteral("ebook2cw"),
                {QStringLiteral("-w"), QStringLiteral("25"), QStringLiteral("-s"), QStringLiteral("22050"),
                 QStringLiteral("-b"), QStringLiteral("32"), QStringLiteral("-o"), QStringLiteral("ebook"), textFile});
        if (p.waitForStarted(10000) && p.waitForFinished(600000) && p.exitCode() == 0) {
            ebookS = Since(start);
            const QStringList out = QDir(dir.path()).entryList({QStringLiteral("ebook*.mp3")});
            if (!out.isEmpty())
                ebookAudioS = DurationS(dir.filePath(out.front()));
        }
    }

    RenderChoice same;
    same.bitrateKbps = 32;
    same.standardSpacing = true;
    same.loudnessLufs.reset();
    const std::string plain = dir.filePath(QStringLiteral("plain.mp3")).toStdString();
    const double plainS = Render(text, same, plain);
    const double plainAudioS = DurationS(QString::fromStdString(plain));
    const std::string defaults = dir.filePath(QStringLiteral("defaults.mp3")).toStdString();
    const double defaultsS = Render(text, RenderChoice(), defaults);
    const double defaultsAudioS = DurationS(QString::fromStdString(defaults));
    const double defaultsKbps = double(QFileInfo(QString::fromStdString(defaults)).size()) * 8 / 1000 / defaultsAudioS;
    RenderChoice spokenChoice;
    spokenChoice.answers = AnswerMode::Spoken;
    const std::string spoken = dir.filePath(QStringLiteral("spoken.mp3")).toStdString();
    const double spokenS = Render(text, spokenChoice, spoken);
    const double spokenAudioS = DurationS(QString::fromStdString(spoken));

    const QString tool = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("telvaro-cw"));
    const double peakMb = PeakMemoryMb(
        tool, {QStringLiteral("--lesson"), QStringLiteral("5"), QStringLiteral("--minutes"), QStringLiteral("60"),
               QStringLiteral("--rate"), QStringLiteral("22050"), QStringLiteral("--answers"), QStringLiteral("spoken"),
               QStringLiteral("--quiet"), QStringLiteral("--out"), dir.filePath(QStringLiteral("hour.mp3"))});

    std::printf("listening file, 250 words at 25 WPM, PARIS spacing, to MP3 at 22050 Hz, 32 kbps constant "
                "(both cores; load shared):\n");
    if (ebookS > 0)
        std::printf("  ebook2cw:                          %7.2f s for %6.1f s of audio\n", ebookS, ebookAudioS);
    else
        std::printf("  ebook2cw: not run (apt install ebook2cw)\n");
    std::printf("  telvaro (loudness off):            %7.2f s for %6.1f s of audio\n", plainS, plainAudioS);
    if (ebookS > 0 && std::abs(ebookAudioS - plainAudioS) > 0.01 * ebookAudioS)
        std::printf("  the two files differ in length by more than 1 %%: not the same work\n");
    if (ebookS > 0 && plainS > 0)
        std::printf("  ratio telvaro / ebook2cw:          %7.2f  (target <= 0.70) %s\n", plainS / ebookS,
                    plainS / ebookS <= 0.7 ? "met" : "MISSED");
    std::printf("  telvaro's defaults (own spacing, %.0f kbps variable, -16 LUFS): %.2f s for %.1f s of audio\n",
                defaultsKbps, defaultsS, defaultsAudioS);
    std::printf("  telvaro, spoken answers (defaults): %6.2f s for %6.1f s of audio\n", spokenS, spokenAudioS);
    std::printf("peak memory, telvaro-cw 60-minute MP3 lesson with spoken answers: %.1f MB (target < 100 MB) %s\n",
                peakMb, peakMb > 0 && peakMb < 100 ? "met" : "MISSED");
    return 0;
}
