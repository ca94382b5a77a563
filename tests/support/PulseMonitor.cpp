/*
 * Drives a PulseAudio server through its command line tools and turns what a sink played into
 * values a test can examine. pactl lists, loads and unloads sinks. For a recording, Start lets
 * parec write the sink's monitor into a raw file in the object's temporary directory, and Stop
 * ends parec and reads that file back. SplitRuns can then cut those values into runs of sound and
 * silence. The kept parec pid tells Stop and the destructor whether there is anything to end.
 */
#include "support/PulseMonitor.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace {
using Clock = std::chrono::steady_clock;

// Starts program with args; its standard output goes to outFd (or stays as
// it is for -1). The pid, or 0.
pid_t Spawn(const QString &program, const QStringList &args, int outFd)
{
    // words owns the bytes that argv points into, so it is filled completely first and must live
    // until the spawn call has returned.
    std::vector<QByteArray> words{program.toLocal8Bit()};
    for (const QString &arg : args)
        words.push_back(arg.toLocal8Bit());
    std::vector<char *> argv;
    for (QByteArray &word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // dup2 leaves the copy on standard output without close-on-exec, so callers can open outFd
    // with O_CLOEXEC: the program keeps its output while the original descriptor closes at the
    // exec.
    if (outFd >= 0)
        posix_spawn_file_actions_adddup2(&actions, outFd, STDOUT_FILENO);
    pid_t pid = 0;
    const int error = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return error == 0 ? pid : 0;
}

// Waits for the child until the deadline; true when it exited with 0. A child
// still running then is killed.
bool Reap(pid_t pid, Clock::time_point until)
{
    int status = 0;
    for (;;) {
        // waitpid has no timeout of its own, so the child is polled: 0 means it still runs, a
        // negative result that it cannot be waited for.
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid)
            return WIFEXITED(status) && WEXITSTATUS(status) == 0;
        if (done < 0)
            return false;
        if (Clock::now() >= until) {
            kill(pid, SIGKILL);
            // The killed child still has to be collected, or it would stay behind as a zombie.
            waitpid(pid, &status, 0);
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

QString RunPactl(const QStringList &args, bool *ok = nullptr)
{
    // One deadline covers both reading the output and waiting for the exit, so the two together
    // get ten seconds, not ten each.
    const auto until = Clock::now() + std::chrono::seconds(10);
    int pipeFds[2];
    bool done = false;
    QByteArray output;
    if (pipe2(pipeFds, O_CLOEXEC) == 0) {
        const pid_t pid = Spawn(QStringLiteral("pactl"), args, pipeFds[1]);
        // The parent's copy of the write end has to go before reading: while it is open, the pipe
        // never reports the end of the output.
        close(pipeFds[1]);
        if (pid > 0) {
            char buffer[4096];
            for (;;) {
                const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
                pollfd fd{pipeFds[0], POLLIN, 0};
                if (left <= 0 || poll(&fd, 1, static_cast<int>(left)) <= 0)
                    break;
                const ssize_t n = read(pipeFds[0], buffer, sizeof buffer);
                if (n <= 0)
                    break;
                output.append(buffer, static_cast<qsizetype>(n));
            }
            // Reached at the end of the output and after a timeout alike. Once the deadline has
            // passed, Reap kills a pactl that still runs, and done stays false.
            done = Reap(pid, until);
        }
        close(pipeFds[0]);
    }
    if (ok)
        *ok = done;
    return QString::fromUtf8(output);
}
}  // namespace

PulseMonitor::PulseMonitor(const QString &sinkName) : _sinkName(sinkName) {}

PulseMonitor::~PulseMonitor()
{
    // Covers a test that leaves early without calling Stop, and a Start that timed out with parec
    // still running.
    if (_parecPid > 0)
        Stop();
}

bool PulseMonitor::Available()
{
    const char *flag = std::getenv("TELVARO_PULSE");
    return flag && std::strcmp(flag, "1") == 0;
}

bool PulseMonitor::Required()
{
    const char *flag = std::getenv("TELVARO_REQUIRE_PULSE");
    return flag && std::strcmp(flag, "1") == 0;
}

bool PulseMonitor::SinkLoaded()
{
    const QString sinks = RunPactl({QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("sinks")});
    for (const QString &line : sinks.split(QLatin1Char('\n'))) {
        // The short list is tab-separated with the name in the second field. Comparing the whole
        // field keeps a sink whose name merely contains kSinkName from matching.
        if (line.section(QLatin1Char('\t'), 1, 1) == QLatin1String(kSinkName))
            return true;
    }
    return false;
}

bool PulseMonitor::UnloadSink()
{
    return UnloadNullSink(QString::fromLatin1(kSinkName));
}

bool PulseMonitor::LoadNullSink(const QString &name, const QString &description)
{
    bool ok = false;
    RunPactl({QStringLiteral("load-module"), QStringLiteral("module-null-sink"), QStringLiteral("sink_name=") + name,
              QStringLiteral("sink_properties=device.description=") + description},
             &ok);
    return ok;
}

bool PulseMonitor::UnloadNullSink(const QString &name)
{
    const QString modules = RunPactl({QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("modules")});
    for (const QString &line : modules.split(QLatin1Char('\n'))) {
        // The third field holds the module's arguments, separated by blanks. Comparing whole
        // arguments means that the name "a" does not unload a sink named "ab". The first field is
        // the index that unload-module takes.
        if (line.contains(QLatin1String("module-null-sink")) &&
            line.section(QLatin1Char('\t'), 2).split(QLatin1Char(' ')).contains(QStringLiteral("sink_name=") + name)) {
            bool ok = false;
            RunPactl({QStringLiteral("unload-module"), line.section(QLatin1Char('\t'), 0, 0)}, &ok);
            return ok;
        }
    }
    return false;
}

bool PulseMonitor::LoadSink()
{
    // Makes repeated calls harmless: without this check each call would ask for another module.
    // The default sink is set only after a fresh load.
    if (SinkLoaded())
        return true;
    bool ok = false;
    RunPactl({QStringLiteral("load-module"), QStringLiteral("module-null-sink"),
              QStringLiteral("sink_name=%1").arg(QLatin1String(kSinkName)),
              QStringLiteral("sink_properties=device.description=%1").arg(QLatin1String(kSinkDescription))},
             &ok);
    if (ok)
        RunPactl({QStringLiteral("set-default-sink"), QLatin1String(kSinkName)});
    return ok;
}

long PulseMonitor::ServerPid()
{
    const char *runtime = std::getenv("PULSE_RUNTIME_PATH");
    if (!runtime)
        return 0;
    QFile file(QString::fromLocal8Bit(runtime) + QStringLiteral("/pid"));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    // toLong gives 0 for text that is no number, the same result as for a missing file. Check for
    // 0 before signalling: kill with pid 0 reaches the caller's whole process group.
    return file.readAll().trimmed().toLong();
}

bool PulseMonitor::Start()
{
    if (!_dir.isValid())
        return false;
    const int out = open(QFile::encodeName(_dir.filePath(QStringLiteral("monitor.raw"))).constData(),
                         O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (out < 0)
        return false;
    _parecPid = Spawn(QStringLiteral("parec"),
                      {QStringLiteral("--device=%1.monitor").arg(_sinkName), QStringLiteral("--raw"),
                       QStringLiteral("--format=s16le"), QStringLiteral("--rate=%1").arg(kRateHz),
                       QStringLiteral("--channels=2"), QStringLiteral("--latency-msec=10")},
                      out);
    close(out);
    if (_parecPid <= 0)
        return false;
    const auto until = Clock::now() + std::chrono::seconds(5);
    while (Clock::now() < until) {
        // A frame is 4 bytes (two 16-bit values), so this waits for 44100 / 10 * 4 = 17640 bytes,
        // a tenth of a second. On a timeout parec runs on and _parecPid stays set, so it still has
        // to be ended.
        if (QFileInfo(_dir.filePath(QStringLiteral("monitor.raw"))).size() >= kRateHz / 10 * 4)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

std::vector<int16_t> PulseMonitor::Stop()
{
    if (_parecPid <= 0)
        return {};
    kill(static_cast<pid_t>(_parecPid), SIGTERM);
    // parec must be gone before the file is read, or the file could still grow. Clearing the pid
    // afterwards makes a second Stop return an empty vector.
    Reap(static_cast<pid_t>(_parecPid), Clock::now() + std::chrono::seconds(5));
    _parecPid = 0;
    QFile file(_dir.filePath(QStringLiteral("monitor.raw")));
    std::vector<int16_t> values;
    if (file.open(QIODevice::ReadOnly)) {
        const QByteArray bytes = file.readAll();
        // Drops an incomplete last frame: 17643 bytes give 4410 frames, so 8820 values, and 3
        // bytes are left out.
        values.resize(static_cast<std::size_t>(bytes.size()) / 4 * 2);
        std::memcpy(values.data(), bytes.constData(), values.size() * sizeof(int16_t));
    }
    return values;
}

std::vector<SoundRun> SplitRuns(const std::vector<int16_t> &values, int mergeFrames)
{
    std::vector<SoundRun> runs;
    const int64_t frames = static_cast<int64_t>(values.size() / 2);
    int64_t i = 0;
    while (i < frames) {
        const bool sounding = values[static_cast<std::size_t>(2 * i)] != 0;
        int64_t j = i + 1;
        if (sounding) {
            // Sound goes on over silences shorter than mergeFrames.
            int64_t lastSounding = i;
            // With mergeFrames 3 and sound at frame 10, sound at frame 13 (two silent frames
            // between) extends the run, while sound at frame 14 (three between) starts a new one.
            while (j < frames && j - lastSounding <= mergeFrames) {
                if (values[static_cast<std::size_t>(2 * j)] != 0)
                    lastSounding = j;
                ++j;
            }
            // Steps back to just after the last sound, so the silence that was searched becomes
            // the next run instead of part of this one.
            j = lastSounding + 1;
        } else {
            while (j < frames && values[static_cast<std::size_t>(2 * j)] == 0)
                ++j;
        }
        // Two sounding stretches can follow each other directly when mergeFrames is 0, as the
        // search above then ends after one frame. Joining them keeps the runs alternating.
        if (!runs.empty() && runs.back().sounding == sounding)
            runs.back().frames += j - i;
        else
            runs.push_back({sounding, i, j - i});
        i = j;
    }
    return runs;
}

long PulseMonitor::StreamBufferLatencyUs(const QString &mediaName)
{
    FILE *pactl = popen("pactl list sink-inputs 2>/dev/null", "r");
    if (!pactl)
        return -1;
    QString text;
    char line[512];
    while (std::fgets(line, sizeof line, pactl))
        text += QString::fromUtf8(line);
    pclose(pactl);
    const QString named = QStringLiteral("media.name = \"%1\"").arg(mediaName);
    // Splitting at the header gives one block per stream, so the latency found belongs to the
    // stream whose name matched.
    for (const QString &block : text.split(QStringLiteral("Sink Input #"))) {
        if (!block.contains(named))
            continue;
        const QRegularExpressionMatch m =
            QRegularExpression(QStringLiteral("Buffer Latency: (\\d+) usec")).match(block);
        if (m.hasMatch())
            return m.captured(1).toLong();
    }
    return -1;
}
