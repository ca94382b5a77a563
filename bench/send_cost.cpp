// What sending costs: the processor time of telvaro-cw playing a text through
// the sound card, against unixcw's cw (Debian's cw) playing the same text, in
// the same run, through the same private PulseAudio null sink.
//
// 1. The text is 12 x PARIS at 40 WPM, tone 700 Hz. telvaro-cw (beside this
//    program) plays it through SDL on the null sink; cw plays it through
//    PulseAudio's default sink, which is the same null sink.
// 2. Each program runs as a child; its user + system time comes from wait4,
//    its sound time is its wall time from start to exit. The two run in turn,
//    several rounds, and the medians are printed: processor time per second
//    of sound (as a share of one core), and telvaro-cw's share over cw's.
// 3. The load average at start and end is printed with them: on a shared
//    machine the ratio is the figure to trust.
//
// Targets: telvaro-cw at most 0.5 % of a core, and at most 0.25 of cw's.
//
// Usage: bench_send_cost [rounds]   (default 3)
// Needs the private PulseAudio server of scripts/pulse-env.sh; without
// TELVARO_PULSE set the program starts one itself and runs again inside it.

#include "Median.h"
#include "bench/PrivateAudioServer.h"
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {
using benchsupport::Median;
using Clock = std::chrono::steady_clock;
constexpr int kWpm = 40;
constexpr int kToneHz = 700;
constexpr int kWords = 12;
using benchsupport::kSinkDescription;

struct Run {
    double cpuS = 0;
    double wallS = 0;
    bool ok = false;
    double Share() const { return wallS > 0 ? cpuS / wallS : 0; }
};

// Runs argv with stdin from the file at inputPath (or /dev/null), output discarded.
Run Measure(const std::vector<std::string> &args, const std::string &inputPath)
{
    std::vector<char *> argv;
    for (const std::string &a : args)
        argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    std::fflush(stdout);
    const Clock::time_point start = Clock::now();
    const pid_t child = fork();
    if (child == 0) {
        const int in = ::open(inputPath.empty() ? "/dev/null" : inputPath.c_str(), O_RDONLY);
        const int out = ::open("/dev/null", O_WRONLY);
        if (in >= 0)
            dup2(in, 0);
        if (out >= 0)
            dup2(out, 1);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    Run run;
    int status = 0;
    rusage usage{};
    if (child < 0 || wait4(child, &status, 0, &usage) != child)
        return run;
    run.wallS = std::chrono::duration<double>(Clock::now() - start).count();
    run.cpuS = usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return run;
}

std::string LoadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    if (!file.open(QIODevice::ReadOnly))
        return "unknown";
    return file.readLine().trimmed().toStdString();
}

}  // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const char *pulse = std::getenv("TELVARO_PULSE");
    if (!pulse || std::strcmp(pulse, "1") != 0)
        return benchsupport::RunInsidePrivateServer(argc > 1 ? argv[1] : "3");
    const int rounds = std::max(1, argc > 1 ? std::atoi(argv[1]) : 3);

    const QString telvaroCw = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("telvaro-cw"));
    if (!QFileInfo(telvaroCw).isExecutable()) {
        std::fprintf(stderr, "telvaro-cw is not beside this program (%s)\n", qPrintable(telvaroCw));
        return 1;
    }
    const QString cw = QStandardPaths::findExecutable(QStringLiteral("cw"));
    if (cw.isEmpty()) {
        std::fprintf(stderr, "unixcw's cw is not installed (apt-get install cw)\n");
        return 1;
    }

    std::string text;
    for (int i = 0; i < kWords; ++i)
        text += i ? " PARIS" : "PARIS";
    QTemporaryFile input;
    if (!input.open() || input.write(QByteArray::fromStdString(text + "\n")) < 0 || !input.flush()) {
        std::fprintf(stderr, "cannot write the text for cw\n");
        return 1;
    }
    const std::string inputPath = input.fileName().toStdString();

    const std::vector<std::string> telvaroArgs = {telvaroCw.toStdString(),
                                                  "--wpm",
                                                  std::to_string(kWpm),
                                                  "--tone",
                                                  std::to_string(kToneHz),
                                                  "--device",
                                                  kSinkDescription,
                                                  "--text",
                                                  text};
    // -e: no echo, -m: no messages; -s p: PulseAudio, whose default sink is the null sink.
    const std::vector<std::string> cwArgs = {cw.toStdString(),        "-s", "p", "-w", std::to_string(kWpm), "-t",
                                             std::to_string(kToneHz), "-e", "-m"};

    std::printf("send_cost: %d x PARIS at %d WPM, tone %d Hz, through PulseAudio's null sink, %d rounds\n", kWords,
                kWpm, kToneHz, rounds);
    std::printf("load average at start: %s\n", LoadAverage().c_str());
    std::printf("%6s %-11s %8s %8s %10s\n", "round", "program", "sound s", "CPU s", "CPU %core");
    std::vector<double> ours, theirs, ratios;
    for (int round = 1; round <= rounds; ++round) {
        const Run t = Measure(telvaroArgs, std::string());
        const Run c = Measure(cwArgs, inputPath);
        if (!t.ok || !c.ok) {
            std::fprintf(stderr, "a player failed (telvaro-cw %s, cw %s)\n", t.ok ? "ok" : "failed",
                         c.ok ? "ok" : "failed");
            return 1;
        }
        std::printf("%6d %-11s %8.2f %8.3f %9.2f%%\n", round, "telvaro-cw", t.wallS, t.cpuS, 100 * t.Share());
        std::printf("%6d %-11s %8.2f %8.3f %9.2f%%\n", round, "cw", c.wallS, c.cpuS, 100 * c.Share());
        ours.push_back(t.Share());
        theirs.push_back(c.Share());
        ratios.push_back(c.Share() > 0 ? t.Share() / c.Share() : 0);
    }
    const double oursMedian = Median(ours);
    const double theirsMedian = Median(theirs);
    const double ratio = Median(ratios);
    std::printf("median CPU per second of sound: telvaro-cw %.2f %% of a core (%.1f ms/s), cw %.2f %% (%.1f ms/s)\n",
                100 * oursMedian, 1000 * oursMedian, 100 * theirsMedian, 1000 * theirsMedian);
    std::printf("ratio telvaro-cw / cw: %.2f (median of the rounds' ratios)\n", ratio);
    std::printf("targets: ratio <= 0.25 %s, telvaro-cw <= 0.5 %% of a core %s\n", ratio <= 0.25 ? "met" : "NOT met",
                oursMedian <= 0.005 ? "met" : "NOT met");
    std::printf("load average at end: %s\n", LoadAverage().c_str());
    return 0;
}
