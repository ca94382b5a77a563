// 1. The options become a ListeningJob; the render checks it before writing.
//    Without --rate the format's own rate is taken (48000 Hz for Opus,
//    44100 Hz for the others).
// 2. On a terminal (stderr), unless --quiet, a progress bar shows the part
//    done and the time left, redrawn at most ten times a second.
// 3. An interrupt cancels the render between two pieces: the temporary file
//    is removed and the program ends with 128 + the signal.
// 4. For a practice source the sent text is printed, as without --out.
// 5. Status 2 for what is refused before rendering (the check, a voice that
//    is missing, nothing to render), 1 for a failure once rendering began.
#include "ListeningOutput.h"

#include "CwOptions.h"

#include "engine/AudioFileSink.h"
#include "engine/EspeakSpeechSynth.h"
#include "material/ListeningRender.h"

#include <QFileInfo>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <unistd.h>

namespace {
// Zero means no signal has arrived. The value serves both as the flag that the render polls and as
// the number behind the exit status. A volatile sig_atomic_t is the plain type that a handler may
// write portably.
volatile std::sig_atomic_t g_stop = 0;

// Does nothing but store the number, since printing or removing files is not allowed inside a
// handler. The render notices it through the cancel callback and stops in its own time.
extern "C" void NoteStop(int signal)
{
    g_stop = signal;
}

class ProgressBar {
public:
    explicit ProgressBar(bool shown) : _shown(shown), _start(std::chrono::steady_clock::now()) {}
    void Show(double fraction)
    {
        if (!_shown)
            return;
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - _start).count();
        constexpr int kWidth = 30;
        char line[128];
        if (fraction < 0) {
            std::snprintf(line, sizeof line, "\r[%-*s] %5.0f s", kWidth, "...", seconds);
        } else {
            const int filled = static_cast<int>(std::lround(fraction * kWidth));
            std::string bar(static_cast<std::size_t>(filled), '#');
            bar.resize(kWidth, ' ');
            const double left = fraction > 0.01 ? seconds * (1 - fraction) / fraction : 0;
            std::snprintf(line, sizeof line, "\r[%s] %3d%%  %4.0f s left ", bar.c_str(),
                          static_cast<int>(fraction * 100), left);
        }
        std::fputs(line, stderr);
        std::fflush(stderr);
        _drawn = true;
    }
    ~ProgressBar()
    {
        if (_drawn)
            std::fputs("\n", stderr);
    }

private:
    bool _shown;
    bool _drawn = false;
    std::chrono::steady_clock::time_point _start;
};
}  // namespace

int WriteListeningFile(const CwOptions &options, std::function<std::size_t(char *, std::size_t)> read,
                       std::function<std::string()> readError)
{
    ListeningJob job;
    ListeningSource &s = job.source;
    if (options.lesson) {
        s.kind = ListeningSource::Kind::Lesson;
        s.lesson = *options.lesson;
        s.charMode = options.charMode.value_or(0);
        s.minutes = options.minutes.value_or(5);
    } else if (options.wordsFile) {
        s.kind = ListeningSource::Kind::Words;
        s.file = *options.wordsFile;
    } else if (options.wordListFile) {
        s.kind = ListeningSource::Kind::WordList;
        s.file = *options.wordListFile;
    } else if (options.qsoFile) {
        s.kind = ListeningSource::Kind::Qso;
        s.file = *options.qsoFile;
        s.count = options.count.value_or(10);
    } else if (options.callsFile) {
        s.kind = ListeningSource::Kind::Calls;
        s.file = *options.callsFile;
        s.count = options.count.value_or(10);
    } else {
        s.kind = ListeningSource::Kind::Stream;
        s.read = std::move(read);
        s.readError = std::move(readError);
        if (options.inputFile && *options.inputFile != "-") {
            s.file = *options.inputFile;
            const QFileInfo info(QString::fromLocal8Bit(s.file.c_str()));
            s.streamBytes = info.isFile() ? info.size() : -1;
        } else if (options.text) {
            s.streamBytes = static_cast<int64_t>(options.text->size());
        }
    }
    job.speedWpm = options.speedWpm;
    job.effWpm = options.speedEffWpm;
    job.toneHz = options.toneHz;
    // Without --rate each format takes a rate it carries; a given one is
    // used as given, and refused by the check when the format cannot carry it.
    job.rateHz = options.rateGiven ? options.rateHz : AudioFileSink::DefaultRateHz(*options.outFile);
    job.spacing = options.standardSpacing ? ElementTiming::Spacing::Standard : ElementTiming::Spacing::Own;
    job.conditions = options.conditions;
    const std::string answers = options.answers.value_or("none");
    job.answers = answers == "spoken"   ? AnswerMode::Spoken
                  : answers == "repeat" ? AnswerMode::Repeat
                                        : AnswerMode::None;
    job.answerDelayS = options.answerDelayS.value_or(1.5);
    if (options.loudnessOff)
        job.loudnessLufs.reset();
    else if (options.loudnessLufs)
        job.loudnessLufs = *options.loudnessLufs;
    job.phonetic = options.phonetic;
    job.voice = options.voice.value_or(std::string());
    job.speechWpm = options.speechWpm.value_or(150);
    job.ladderWpm = options.ladderWpm;
    job.splitMinutes = options.splitMinutes.value_or(0);
    job.outPath = *options.outFile;
    job.quality = options.quality.value_or(-1);
    job.bitrateKbps = options.bitrateKbps.value_or(0);

    EspeakSpeechSynth speech;
    ListeningRender render(&speech);
    std::string error;
    if (job.answers == AnswerMode::Spoken && !EspeakSpeechSynth::Available(error)) {
        std::fprintf(stderr, "telvaro-cw: %s\n", error.c_str());
        return 2;
    }
    if (!render.Check(job, error)) {
        std::fprintf(stderr, "telvaro-cw: %s\n", error.c_str());
        return 2;
    }

    for (int sig : {SIGINT, SIGTERM, SIGHUP})
        std::signal(sig, NoteStop);
    std::signal(SIGPIPE, SIG_IGN);
    ListeningRender::Result result;
    {
        ProgressBar bar(!options.quiet && ::isatty(STDERR_FILENO));
        render.SetProgress([&bar](double fraction) { bar.Show(fraction); });
        render.SetCancel([] { return g_stop != 0; });
        result = render.Run(job, error);
    }
    switch (result) {
    case ListeningRender::Result::Done: break;
    case ListeningRender::Result::Cancelled: return 128 + g_stop;
    case ListeningRender::Result::BadInput: std::fprintf(stderr, "telvaro-cw: %s\n", error.c_str()); return 2;
    case ListeningRender::Result::Failed:  // a full disk and the like, once writing has begun
        std::fprintf(stderr, "telvaro-cw: %s\n", error.c_str());
        return 1;
    case ListeningRender::Result::ReadFailed:  // the source failed part-way, once the render had begun
        std::fprintf(stderr, "telvaro-cw: %s\n", error.c_str());
        return 1;
    }
    if (s.kind != ListeningSource::Kind::Stream)
        std::printf("%s\n", render.SentText().toLocal8Bit().constData());
    return 0;
}
