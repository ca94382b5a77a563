// Cold start of the window and its resident memory once idle, against
// xcwcp (unixcw's Qt tutor) started the same way in the same run.
//
// 1. Each program is started several times in turn, each time with the
//    settings and the Documents folder in a fresh temporary home: telvaro
//    (the real program beside this one, in the sample material) and, where
//    it is installed, xcwcp on unixcw's null sound system.
// 2. Start time runs from just before the exec to the first top-level window
//    mapped on the display, as this program's own X connection sees it (the
//    display should have no window manager: xvfb-run gives one without).
// 3. After one second more the resident memory is read from /proc, and the
//    program is ended.
// 4. The medians are printed, and telvaro's as a share of xcwcp's.
// Run it under a display of its own: xvfb-run -a build/release/bench_window_start

#include "Median.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <X11/Xlib.h>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <optional>
#include <string>
#include <sys/select.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {
using Clock = std::chrono::steady_clock;

long ResidentKb(pid_t pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return -1;
}

struct Launch {
    double startMs = 0;
    double residentMb = 0;
};

// Waits for the first top-level window mapped after `since`; false after timeoutMs.
bool WaitForMap(Display *display, int timeoutMs)
{
    const auto until = Clock::now() + std::chrono::milliseconds(timeoutMs);
    const int fd = ConnectionNumber(display);
    for (;;) {
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == MapNotify && !event.xmap.override_redirect)
                return true;
        }
        const auto left = std::chrono::duration_cast<std::chrono::microseconds>(until - Clock::now()).count();
        if (left <= 0)
            return false;
        fd_set readable;
        FD_ZERO(&readable);
        FD_SET(fd, &readable);
        timeval wait{static_cast<time_t>(left / 1000000), static_cast<suseconds_t>(left % 1000000)};
        ::select(fd + 1, &readable, nullptr, nullptr, &wait);
    }
}

std::optional<Launch> Start(Display *display, const std::string &folder, const std::vector<std::string> &command)
{
    QTemporaryDir home;
    if (!home.isValid())
        return std::nullopt;
    const std::string homePath = home.path().toStdString();
    const std::string config = homePath + "/config";
    const Window root = DefaultRootWindow(display);
    XSelectInput(display, root, SubstructureNotifyMask);
    XSync(display, True);  // drops what came before

    const auto before = Clock::now();
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::setenv("HOME", homePath.c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
        if (::chdir(folder.c_str()) != 0)
            ::_exit(126);
        std::vector<char *> argv;
        for (const std::string &arg : command)
            argv.push_back(const_cast<char *>(arg.c_str()));
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    if (pid < 0)
        return std::nullopt;
    std::optional<Launch> launch;
    if (WaitForMap(display, 20000)) {
        Launch l;
        l.startMs = std::chrono::duration<double, std::milli>(Clock::now() - before).count();
        std::this_thread::sleep_for(std::chrono::seconds(1));
        const long kb = ResidentKb(pid);
        l.residentMb = kb / 1024.0;
        if (kb > 0)
            launch = l;
    }
    ::kill(pid, SIGTERM);
    int status = 0;
    for (int i = 0; i < 200 && ::waitpid(pid, &status, WNOHANG) == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (::waitpid(pid, &status, WNOHANG) == 0) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
    }
    XSelectInput(display, root, NoEventMask);
    XSync(display, True);
    return launch;
}

struct Figures {
    std::vector<double> startMs, residentMb;
};
}  // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    Display *display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "no display: run it under xvfb-run -a\n");
        return 1;
    }
    const std::string telvaro =
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("telvaro")).toStdString();
    const QByteArray source = qgetenv("TELVARO_SOURCE_DIR");
    const std::string data =
        (source.isEmpty() ? QDir::currentPath() : QString::fromLocal8Bit(source)).toStdString() + "/data";
    const QString xcwcp = QStandardPaths::findExecutable(QStringLiteral("xcwcp"));

    constexpr int kRuns = 7;
    Figures ours, theirs;
    for (int run = 0; run < kRuns; ++run) {
        if (const auto l = Start(display, QDir(QString::fromStdString(data)).exists() ? data : ".", {telvaro})) {
            ours.startMs.push_back(l->startMs);
            ours.residentMb.push_back(l->residentMb);
            std::printf("run %d: telvaro %.1f ms, %.1f MB", run + 1, l->startMs, l->residentMb);
        } else {
            std::printf("run %d: telvaro showed no window", run + 1);
        }
        if (!xcwcp.isEmpty()) {
            if (const auto l = Start(display, ".", {xcwcp.toStdString(), "-s", "null"})) {
                theirs.startMs.push_back(l->startMs);
                theirs.residentMb.push_back(l->residentMb);
                std::printf("; xcwcp %.1f ms, %.1f MB", l->startMs, l->residentMb);
            } else {
                std::printf("; xcwcp showed no window");
            }
        }
        std::printf("\n");
    }
    XCloseDisplay(display);
    if (ours.startMs.empty())
        return 1;
    const double startMs = benchsupport::Median(ours.startMs), mb = benchsupport::Median(ours.residentMb);
    std::printf("telvaro: window shown %.1f ms, resident once idle %.1f MB (medians of %zu)\n", startMs, mb,
                ours.startMs.size());
    if (theirs.startMs.empty()) {
        std::printf("xcwcp: not run (apt install xcwcp)\n");
        return 0;
    }
    const double theirMs = benchsupport::Median(theirs.startMs), theirMb = benchsupport::Median(theirs.residentMb);
    std::printf("xcwcp:   window shown %.1f ms, resident once idle %.1f MB\n", theirMs, theirMb);
    std::printf("telvaro / xcwcp: start %.2f (target <= 0.50) %s, memory %.2f; telvaro's memory %.1f MB "
                "(target <= 40 MB) %s\n",
                startMs / theirMs, startMs / theirMs <= 0.5 ? "met" : "MISSED", mb / theirMb, mb,
                mb <= 40 ? "met" : "MISSED");
    return 0;
}
