// How long a port's RTS and DTR stay asserted when the keyer opens it.
//
// 1. The system raises RTS and DTR at the end of opening a terminal device;
//    they stay up until the program clears them.
// 2. This program sits between the serial line and the C library's open and
//    ioctl, stamping the moment each open returns and the moment both lines
//    have been cleared, and opens a pseudo-terminal many times through
//    QtSerialLine and, for comparison, through QSerialPort followed by
//    clearing both lines.
// 3. It prints, in microseconds, the time from the return of open to the
//    return of the clearing (the window the program controls) and from the
//    start of open to the clearing (an upper bound of the whole pulse).
//    A pseudo-terminal has no modem lines, so its clearing call fails at once;
//    on a real UART it is a register write, on a USB adapter one control
//    transfer (about a millisecond) that is added to these figures.

#include "engine/QtSerialLine.h"

#include <QCoreApplication>
#include <QSerialPort>
#include <algorithm>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>
#include <vector>

namespace {
using Clock = std::chrono::steady_clock;

struct Stamps {
    bool armed = false;
    Clock::time_point openStart, openEnd, rtsCleared, dtrCleared;
    bool sawOpen = false, sawRts = false, sawDtr = false;
};
Stamps g_stamps;

void StampOpen(Clock::time_point start)
{
    if (g_stamps.armed && !g_stamps.sawOpen) {
        g_stamps.openStart = start;
        g_stamps.openEnd = Clock::now();
        g_stamps.sawOpen = true;
    }
}

void StampIoctl(unsigned long request, void *arg)
{
    if (!g_stamps.armed || !g_stamps.sawOpen || request != TIOCMBIC || !arg)
        return;
    const int bits = *static_cast<int *>(arg);
    const auto now = Clock::now();
    if ((bits & TIOCM_RTS) && !g_stamps.sawRts) {
        g_stamps.rtsCleared = now;
        g_stamps.sawRts = true;
    }
    if ((bits & TIOCM_DTR) && !g_stamps.sawDtr) {
        g_stamps.dtrCleared = now;
        g_stamps.sawDtr = true;
    }
}

template <typename F>
F Next(const char *name)
{
    return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}

int ForwardOpen(const char *name, const char *path, int flags, va_list args)
{
    mode_t mode = 0;
    if (flags & (O_CREAT | O_TMPFILE))
        mode = static_cast<mode_t>(va_arg(args, int));
    static auto real = Next<int (*)(const char *, int, ...)>(name);
    const auto start = Clock::now();
    const int fd = real(path, flags, mode);
    if (fd >= 0 && std::getenv("TELVARO_BENCH_PORT") && std::string(path) == std::getenv("TELVARO_BENCH_PORT"))
        StampOpen(start);
    return fd;
}
}  // namespace

extern "C" {
int open(const char *path, int flags, ...)
{
    va_list args;
    va_start(args, flags);
    const int fd = ForwardOpen("open", path, flags, args);
    va_end(args);
    return fd;
}

int open64(const char *path, int flags, ...)
{
    va_list args;
    va_start(args, flags);
    const int fd = ForwardOpen("open64", path, flags, args);
    va_end(args);
    return fd;
}

int ioctl(int fd, unsigned long request, ...)
{
    va_list args;
    va_start(args, request);
    void *arg = va_arg(args, void *);
    va_end(args);
    static auto real = Next<int (*)(int, unsigned long, ...)>("ioctl");
    const int result = real(fd, request, arg);
    StampIoctl(request, arg);
    return result;
}
}

namespace {
struct Figures {
    std::vector<double> afterOpen, whole;
};

void Record(Figures &figures)
{
    if (!g_stamps.sawOpen || !g_stamps.sawRts || !g_stamps.sawDtr)
        return;
    const auto cleared = std::max(g_stamps.rtsCleared, g_stamps.dtrCleared);
    figures.afterOpen.push_back(std::chrono::duration<double, std::micro>(cleared - g_stamps.openEnd).count());
    figures.whole.push_back(std::chrono::duration<double, std::micro>(cleared - g_stamps.openStart).count());
}

void Arm()
{
    g_stamps = Stamps();
    g_stamps.armed = true;
}

double Percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[static_cast<std::size_t>(p * static_cast<double>(values.size() - 1) + 0.5)];
}

void Print(const char *what, const Figures &f)
{
    std::printf("%-34s n=%zu  open-return to cleared: median %.1f us, p99 %.1f us, max %.1f us;"
                "  open-start to cleared: median %.1f us, max %.1f us\n",
                what, f.afterOpen.size(), Percentile(f.afterOpen, 0.5), Percentile(f.afterOpen, 0.99),
                Percentile(f.afterOpen, 1.0), Percentile(f.whole, 0.5), Percentile(f.whole, 1.0));
}
}  // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int controller = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (controller < 0 || ::grantpt(controller) != 0 || ::unlockpt(controller) != 0) {
        std::fprintf(stderr, "no pseudo-terminal\n");
        return 1;
    }
    const QString port = QString::fromLocal8Bit(::ptsname(controller));
    ::setenv("TELVARO_BENCH_PORT", ::ptsname(controller), 1);
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 500;

    Figures line, qt;
    for (int i = 0; i < rounds; ++i) {
        QtSerialLine serial;
        Arm();
        if (serial.Open(port))
            Record(line);
        g_stamps.armed = false;
        serial.Close();

        QSerialPort qport(port);
        Arm();
        if (qport.open(QIODevice::ReadWrite)) {
            qport.setRequestToSend(false);
            qport.setDataTerminalReady(false);
            Record(qt);
        }
        g_stamps.armed = false;
        qport.close();
    }
    std::printf("port %s, %d rounds\n", qPrintable(port), rounds);
    Print("QtSerialLine::Open", line);
    Print("QSerialPort::open + clear RTS, DTR", qt);
    ::close(controller);
    return line.afterOpen.empty() ? 1 : 0;
}
