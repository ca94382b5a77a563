// Cold start of the window and its resident memory once idle.
//
// 1. The parent runs this program again as a child, several times, with the
//    settings and the Documents folder in a fresh temporary home each time.
// 2. The child starts the application exactly as main.cpp does, waits until
//    the main window is exposed on the screen, reports the steady-clock time,
//    idles for a second with the event loop running, then reports VmRSS.
// 3. The parent prints each run and the medians: start time from before the
//    child's exec to the window shown, and resident memory; the fastest start
//    too, since other load on a shared machine only ever adds time.
// Run it under a display (xvfb-run -a build/release/bench_window_start).

#include "shell/CMainFrame.h"
#include "shell/CTelvaroApp.h"
#include "shell/QtMessageBox.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {
int64_t NowUs()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

long ResidentKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return -1;
}

int Child(int argc, char **argv)
{
    QApplication qapp(argc, argv);
    QtMessageBox messages;
    AppPlatform platform;
    platform.messages = &messages;
    CTelvaroApp app(std::move(platform));
    if (!app.InitInstance())
        return 1;
    QWindow *window = app.MainFrame()->windowHandle();
    QElapsedTimer waited;
    waited.start();
    while (!(window && window->isExposed()) && waited.elapsed() < 10000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        window = app.MainFrame()->windowHandle();
    }
    QCoreApplication::processEvents();
    std::printf("shown %lld\n", static_cast<long long>(NowUs()));
    std::fflush(stdout);
    QTimer::singleShot(1000, &qapp, [] { QCoreApplication::quit(); });
    QApplication::exec();
    std::printf("rss %ld\n", ResidentKb());
    std::fflush(stdout);
    return app.ExitInstance(0);
}

template <class T>
T Median(std::vector<T> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}
}  // namespace

int main(int argc, char **argv)
{
    if (argc > 1 && QByteArray(argv[1]) == "--child")
        return Child(argc, argv);

    constexpr int kRuns = 7;
    std::vector<double> startMs;
    std::vector<double> rssMb;
    for (int run = 0; run < kRuns; ++run) {
        QTemporaryDir home;
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), home.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        const int64_t before = NowUs();
        child.start(QString::fromLocal8Bit(argv[0]), {QStringLiteral("--child")});
        if (!child.waitForFinished(60000)) {
            std::fprintf(stderr, "run %d did not finish\n", run);
            return 1;
        }
        int64_t shown = 0;
        long rss = -1;
        for (const QByteArray &line : child.readAllStandardOutput().split('\n')) {
            if (line.startsWith("shown "))
                shown = line.mid(6).toLongLong();
            else if (line.startsWith("rss "))
                rss = line.mid(4).toLong();
        }
        if (shown == 0 || rss < 0) {
            std::fprintf(stderr, "run %d reported nothing (exit %d)\n", run, child.exitCode());
            return 1;
        }
        startMs.push_back((shown - before) / 1000.0);
        rssMb.push_back(rss / 1024.0);
        std::printf("run %d: start %.1f ms, resident %.1f MB\n", run + 1, startMs.back(), rssMb.back());
    }
    std::printf("window start (median of %d): %.1f ms (target < 300 ms)\n", kRuns, Median(startMs));
    std::printf("window start (fastest run, least disturbed by other load): %.1f ms\n",
                *std::min_element(startMs.begin(), startMs.end()));
    std::printf("resident memory once idle (median of %d): %.1f MB (target < 60 MB)\n", kRuns, Median(rssMb));
    return 0;
}
