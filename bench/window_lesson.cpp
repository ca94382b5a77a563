// What the window costs while a lesson plays.
//
// 1. The window starts as main.cpp starts it, with settings in a temporary
//    file that choose PulseAudio's null sink as the sound device, 20 WPM and a
//    lesson of 5 minutes, and a temporary Documents folder.
// 2. Start Lesson is pressed; after a settling time the process's user +
//    system time (every thread: the window's, SDL's audio thread, the
//    PulseAudio client's) and the window thread's context switches are taken
//    over a measured stretch, then Stop is pressed and the window closed.
// 3. Printed: the share of one core, the window thread's wake-ups per second
//    (a wait that polled every millisecond would show about a thousand), each
//    thread's share (from /proc, in clock ticks), and the load average at
//    start and end.
//
// Target: at most 1 % of a core.
//
// Usage: bench_window_lesson [measured seconds]   (default 30)
// Needs the private PulseAudio server of scripts/pulse-env.sh (started by the
// program itself when TELVARO_PULSE is not set) and a display: the one in
// DISPLAY, e.g. an Xvfb, else Qt's offscreen platform.

#include "bench/PrivateAudioServer.h"
#include "shell/CMainFrame.h"
#include "shell/CTelvaroApp.h"
#include "shell/QtMessageBox.h"
#include "shell/ribbon/Ribbon.h"
#include "training/CommandIds.h"
#include "training/PracticeSettings.h"
#include "training/QtProfileStore.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {
using benchsupport::kSinkDescription;
constexpr int kSettleMs = 3000;

double CpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Voluntary + involuntary context switches of the calling thread.
long ThreadSwitches()
{
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_nvcsw + usage.ru_nivcsw;
}

double ThreadCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Processor seconds of every thread of this process, by thread id, with names.
std::map<std::string, std::pair<std::string, double>> ThreadTimes()
{
    std::map<std::string, std::pair<std::string, double>> times;
    const double ticks = static_cast<double>(sysconf(_SC_CLK_TCK));
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString &tid : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile file(tasks.filePath(tid + QStringLiteral("/stat")));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QByteArray line = file.readAll();
        const int open = line.indexOf('(');
        const int close = line.lastIndexOf(')');
        if (open < 0 || close < open)
            continue;
        // After the name: state, then fields 4 to 13, then utime and stime.
        const QList<QByteArray> fields = line.mid(close + 2).split(' ');
        if (fields.size() < 13)
            continue;
        times[tid.toStdString()] = {line.mid(open + 1, close - open - 1).toStdString(),
                                    (fields[11].toDouble() + fields[12].toDouble()) / ticks};
    }
    return times;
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
    const char *pulse = std::getenv("TELVARO_PULSE");
    if (!pulse || std::strcmp(pulse, "1") != 0)
        return benchsupport::RunInsidePrivateServer(argc > 1 ? argv[1] : "30");
    if (!std::getenv("DISPLAY") && !std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    const int measuredMs = 1000 * std::max(5, argc > 1 ? std::atoi(argv[1]) : 30);

    QApplication qapp(argc, argv);
    QTemporaryDir home;
    const QString settingsFile = home.filePath(QStringLiteral("telvaro.ini"));
    {
        QtProfileStore store(settingsFile);
        store.WriteProfileString(settingskeys::Settings, settingskeys::SoundCard,
                                 QString::fromLatin1(kSinkDescription));
        store.WriteProfileInt(settingskeys::SoundCardSection, settingskeys::SampleRate, 44100);
        store.WriteProfileInt(settingskeys::Settings, settingskeys::Speed, 20);
        store.WriteProfileInt(settingskeys::Settings, settingskeys::SpeedEff, 20);
        store.WriteProfileInt(settingskeys::Settings, settingskeys::LessonLength, 5);
    }
    QtMessageBox messages;
    AppPlatform platform;
    platform.messages = &messages;
    platform.settingsFile = settingsFile;
    const QString documents = home.filePath(QStringLiteral("Documents"));
    QDir().mkpath(documents);
    platform.documentsLocation = [documents] { return documents; };
    CTelvaroApp app(std::move(platform));
    if (!app.InitInstance()) {
        std::fprintf(stderr, "the window did not start\n");
        return 1;
    }
    Ribbon &ribbon = app.MainFrame()->GetRibbon();

    std::printf("window_lesson: a 20 WPM lesson through PulseAudio's null sink on the %s platform\n",
                qPrintable(QGuiApplication::platformName()));
    std::printf("load average at start: %s\n", LoadAverage().c_str());
    double cpu0 = 0;
    double threadCpu0 = 0;
    long switches0 = 0;
    std::map<std::string, std::pair<std::string, double>> threads0;
    auto wall0 = std::chrono::steady_clock::now();
    int result = 1;
    QTimer::singleShot(kSettleMs, [&] {
        cpu0 = CpuSeconds();
        threadCpu0 = ThreadCpuSeconds();
        switches0 = ThreadSwitches();
        threads0 = ThreadTimes();
        wall0 = std::chrono::steady_clock::now();
    });
    QTimer::singleShot(kSettleMs + measuredMs, [&] {
        const double cpu = CpuSeconds() - cpu0;
        const long switches = ThreadSwitches() - switches0;
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
        std::printf("measured %.1f s of the lesson: CPU %.3f s, %.2f %% of a core (target <= 1 %%: %s)\n", wall, cpu,
                    100 * cpu / wall, cpu / wall <= 0.01 ? "met" : "NOT met");
        std::printf("window thread alone: %.2f %% of a core, %.1f context switches per second\n",
                    100 * (ThreadCpuSeconds() - threadCpu0) / wall, switches / wall);
        // Each thread's share (in clock ticks, so coarse), for where it goes.
        for (const auto &[tid, named] : ThreadTimes()) {
            const auto before = threads0.find(tid);
            const double spent = named.second - (before == threads0.end() ? 0.0 : before->second.second);
            std::printf("  thread %-8s %-16s %.2f %% of a core\n", tid.c_str(), named.first.c_str(),
                        100 * spent / wall);
        }
        std::printf("load average at end: %s\n", LoadAverage().c_str());
        result = 0;
        ribbon.SendCommand(cmd::ID_ACTIONS_STOPCW);
    });
    QTimer::singleShot(0, [&] {
        ribbon.SendCommand(cmd::ID_ACTIONS_STARTCW);  // returns when the lesson has ended
        QCoreApplication::quit();
    });
    QApplication::exec();
    app.ExitInstance(0);
    return result;
}
