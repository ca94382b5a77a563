// How exactly the serial keyer times its line changes.
//
// 1. A serial line of its own stamps every RTS change with the steady clock
//    into a list prepared beforehand, so stamping costs next to nothing.
// 2. The engine keys practice text through it at 90 WPM (effective speed 90)
//    for about 60 seconds, character by character, as a sender would.
// 3. Each character's line changes are due at fixed offsets from the moment
//    the character was handed to the engine (elements, two dots of released
//    line after each, then the character gap); the program prints the error
//    of every change against that schedule (median, 99th percentile, maximum,
//    in ms), the same against a schedule running from the first character
//    (which adds the drift over the whole text), and the CPU time used.
// 4. The machine's load average is printed at start and end, and whether the
//    keying ran at real-time priority: the waits sleep until shortly before
//    each edge, so their precision is how soon the thread is woken.
// 5. With a line cost, every change spins that long after stamping, as a USB
//    adapter's change is a bus transfer of up to a millisecond; the schedule
//    must not stretch by it.
// 6. The run is made twice: on the machine as it is, then with busy loops
//    (child processes spinning at normal priority, one per core by default)
//    competing for the processor.
//
// Targets (first run, otherwise idle machine): median <= 0.02 ms, p99 <= 0.2
// ms, max <= 1 ms, CPU <= 10 % of a core. The competing run has none.
//
// Usage: bench_serial_timing [seconds] [line cost in microseconds] [busy loops]

#include "engine/CWTransmitter.h"
#include "engine/KeyingPriority.h"
#include "engine/MorseTable.h"
#include "engine/NullAudioDevice.h"

#include <QFile>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace {
using Clock = std::chrono::steady_clock;

struct Change {
    Clock::time_point at;
    bool asserted;
};

class StampingLine : public ISerialLine {
public:
    StampingLine(std::vector<Change> *changes, double costUs)
        : _changes(changes), _cost(std::chrono::nanoseconds(static_cast<int64_t>(costUs * 1000)))
    {
    }
    bool Open(const QString &) override
    {
        _open = true;
        return true;
    }
    bool IsOpen() const override { return _open; }
    void SetRts(bool asserted) override
    {
        if (!_armed)
            return;
        const auto now = Clock::now();
        _changes->push_back({now, asserted});
        while (Clock::now() - now < _cost) {
        }
    }
    void SetDtr(bool) override {}
    void SetLines(bool rts, bool) override { SetRts(rts); }
    void Close() override { _open = false; }
    void Arm() { _armed = true; }

private:
    std::vector<Change> *_changes;
    bool _open = false;
    bool _armed = false;
    Clock::duration _cost;
};

std::string LoadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    if (!file.open(QIODevice::ReadOnly))
        return "unknown";
    return file.readLine().trimmed().toStdString();
}

double CpuSeconds()
{
    timespec t{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

struct Stats {
    double median, p99, max;
};

Stats Summarise(std::vector<double> errors)
{
    if (errors.empty())
        return {0, 0, 0};
    std::sort(errors.begin(), errors.end());
    auto at = [&](double p) {
        return errors[static_cast<std::size_t>(p * static_cast<double>(errors.size() - 1) + 0.5)];
    };
    return {at(0.5), at(0.99), errors.back()};
}

// Child processes that spin until killed.
std::vector<pid_t> StartBusyLoops(int count)
{
    std::vector<pid_t> loops;
    for (int i = 0; i < count; ++i) {
        const pid_t child = fork();
        if (child == 0) {
            volatile unsigned long n = 0;
            for (;;)
                n = n + 1;
        }
        if (child > 0)
            loops.push_back(child);
    }
    return loops;
}

void StopBusyLoops(const std::vector<pid_t> &loops)
{
    for (pid_t pid : loops)
        kill(pid, SIGKILL);
    for (pid_t pid : loops)
        waitpid(pid, nullptr, 0);
}

int Measure(double seconds, double lineCostUs)
{
    constexpr int kSpeedWpm = 90;
    const int dotMs = 1200 / kSpeedWpm;
    const int charGapMs = 4 * (1200 / kSpeedWpm);
    const int wordGapMs = 7 * dotMs;
    const std::string sample =
        "CQ CQ CQ DE DL1ABC DL1ABC PSE K = GM OM TNX FER CALL UR RST 599 5NN QTH BERLIN, NAME PETER. "
        "HW? THE QUICK BROWN FOX JUMPS OVER THE LAZY DOG 0123456789 /?@ AR SK ";

    // The schedule: for each character its line changes as offsets in ms from
    // its hand-over, and its whole length.
    const MorseTable table(MorseTable::Kind::Keyer);
    struct Piece {
        char code;
        std::vector<int> offsetsMs;
        int lengthMs;
    };
    std::vector<Piece> pieces;
    double totalMs = 0;
    for (std::size_t i = 0; totalMs < seconds * 1000.0; i = (i + 1) % sample.size()) {
        Piece piece{sample[i], {}, 0};
        int t = 0;
        if (piece.code == ' ') {
            t = wordGapMs;
        } else if (const auto symbols = table.Lookup(piece.code)) {
            for (char symbol : *symbols) {
                piece.offsetsMs.push_back(t);
                t += symbol == '.' ? dotMs : 3 * dotMs;
                piece.offsetsMs.push_back(t);
                t += 2 * dotMs;
            }
        }
        piece.lengthMs = t + charGapMs;
        totalMs += piece.lengthMs;
        pieces.push_back(piece);
    }

    std::vector<Change> changes;
    changes.reserve(pieces.size() * 16);
    auto line = std::make_unique<StampingLine>(&changes, lineCostUs);
    StampingLine *stamping = line.get();
    CWTransmitter engine(std::make_unique<NullAudioDevice>(), std::move(line), nullptr);
    engine.SetParameters(kSpeedWpm, kSpeedWpm, 700);
    if (!engine.IniSerial(QStringLiteral("ttyUSB0 with RTS"))) {
        std::fprintf(stderr, "the keyer did not take the line\n");
        return 1;
    }
    stamping->Arm();

    std::printf("load average at start: %s\n", LoadAverage().c_str());
    std::vector<Clock::time_point> handedOver;
    handedOver.reserve(pieces.size());
    const double cpuStart = CpuSeconds();
    const auto wallStart = Clock::now();
    for (const Piece &piece : pieces) {
        handedOver.push_back(Clock::now());
        engine.SendCharacter(piece.code);
    }
    const auto wallEnd = Clock::now();
    const double cpuUsed = CpuSeconds() - cpuStart;

    std::vector<double> perCharacter, fromStart, signedPerCharacter, firstEdges, laterEdges;
    std::size_t next = 0;
    double startMs = 0;
    bool complete = true;
    for (std::size_t p = 0; p < pieces.size(); ++p) {
        for (int offset : pieces[p].offsetsMs) {
            if (next >= changes.size()) {
                complete = false;
                break;
            }
            const Change &c = changes[next++];
            const double local = std::chrono::duration<double, std::milli>(c.at - handedOver[p]).count() - offset;
            const double global =
                std::chrono::duration<double, std::milli>(c.at - wallStart).count() - (startMs + offset);
            perCharacter.push_back(std::fabs(local));
            (offset == 0 ? firstEdges : laterEdges).push_back(std::fabs(local));
            signedPerCharacter.push_back(local);
            fromStart.push_back(std::fabs(global));
        }
        startMs += pieces[p].lengthMs;
    }
    if (!complete || next != changes.size()) {
        std::fprintf(stderr, "line changes do not match the schedule: %zu recorded, %zu used\n", changes.size(), next);
        return 1;
    }
    double meanSigned = 0;
    for (double e : signedPerCharacter)
        meanSigned += e;
    meanSigned /= static_cast<double>(std::max<std::size_t>(1, signedPerCharacter.size()));

    const double wallS = std::chrono::duration<double>(wallEnd - wallStart).count();
    const Stats local = Summarise(perCharacter);
    const Stats global = Summarise(fromStart);
    std::printf(
        "keyed %zu characters, %zu line changes in %.3f s (schedule %.3f s) at %d WPM, %.0f us per line change\n",
        pieces.size(), changes.size(), wallS, totalMs / 1000.0, kSpeedWpm, lineCostUs);
    std::printf(
        "error against each character's schedule: median %.4f ms, p99 %.4f ms, max %.4f ms (mean signed %+.4f ms)\n",
        local.median, local.p99, local.max, meanSigned);
    const Stats first = Summarise(firstEdges);
    const Stats later = Summarise(laterEdges);
    std::printf(
        "  of that, each character's first edge (right after the hand-over): median %.4f ms, p99 %.4f ms, max %.4f ms\n",
        first.median, first.p99, first.max);
    std::printf("  and the edges timed by the keyer's waits: median %.4f ms, p99 %.4f ms, max %.4f ms\n", later.median,
                later.p99, later.max);
    std::printf("error against the schedule from the start: median %.4f ms, p99 %.4f ms, max %.4f ms\n", global.median,
                global.p99, global.max);
    std::printf("CPU time: %.3f s for %.3f s of keying (%.1f%% of one core)\n", cpuUsed, wallS,
                100.0 * cpuUsed / wallS);
    const bool realTime = KeyingPriority::Granted() == KeyingPriority::Grant::RealTime;
    std::printf("keying priority: %s", realTime ? "SCHED_FIFO" : "normal");
    if (realTime)
        std::printf(" %d, memory %s", KeyingPriority::Priority(),
                    KeyingPriority::MemoryLocked() ? "locked" : "not locked");
    std::printf("\nload average at end: %s\n", LoadAverage().c_str());
    return 0;
}
}  // namespace

int main(int argc, char **argv)
{
    const double seconds = argc > 1 ? std::atof(argv[1]) : 60.0;
    const double lineCostUs = argc > 2 ? std::atof(argv[2]) : 0.0;
    const long cores = sysconf(_SC_NPROCESSORS_ONLN);
    const int busyLoops = argc > 3 ? std::atoi(argv[3]) : static_cast<int>(cores > 0 ? cores : 2);

    std::printf("== the machine as it is\n");
    if (Measure(seconds, lineCostUs) != 0)
        return 1;
    std::fflush(stdout);
    std::printf("\n== with %d busy loops competing\n", busyLoops);
    const std::vector<pid_t> loops = StartBusyLoops(busyLoops);
    const int result = Measure(seconds, lineCostUs);
    StopBusyLoops(loops);
    return result;
}
