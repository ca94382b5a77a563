/*
 * Brings up an X server with a window manager before the tests and takes both down afterwards, and
 * sends input to it through xdotool. SetUp goes strictly in order: find the tools, start Xvfb,
 * learn its display number, point the environment at it, wait for connections, then start openbox.
 * Programs started later inherit that environment. The pids of Xvfb and openbox stay in the object
 * for TearDown, where 0 means nothing to end.
 */
#include "support/RealDisplay.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include <chrono>
#include <csignal>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace realdisplay {
pid_t Spawn(const QString &program, const QStringList &args)
{
    // posix_spawn does not search PATH, so program has to be a path, such as findExecutable
    // returns.
    const QByteArray path = program.toLocal8Bit();
    std::vector<QByteArray> storage{path};
    for (const QString &a : args)
        storage.push_back(a.toLocal8Bit());
    std::vector<char *> argv;
    for (QByteArray &s : storage)
        argv.push_back(s.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, path.constData(), nullptr, nullptr, argv.data(), environ) != 0)
        return 0;
    return pid;
}

void End(pid_t &pid)
{
    if (pid <= 0)
        return;
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
    // Clearing the caller's pid makes a second End do nothing, instead of signalling a number the
    // system may have given to another process.
    pid = 0;
}

bool RunsToSuccess(const QString &program, const QStringList &args)
{
    const pid_t pid = Spawn(program, args);
    int status = 0;
    // The pid is checked first because waitpid with 0 would wait for any child in the process
    // group.
    return pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void RealDisplay::SetUp()
{
    if (!testenv::RunsTestsOf(_file))
        return;
    ASSERT_EQ(testenv::SelectedFileCount(), 1)
        << _file << " needs a display of its own: run its tests apart from other files' "
        << "(CTest runs each test on its own; by hand, --gtest_filter to this file's suites)";
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    const QString openbox = QStandardPaths::findExecutable(QStringLiteral("openbox"));
    const QString xprop = QStandardPaths::findExecutable(QStringLiteral("xprop"));
    ASSERT_FALSE(xvfb.isEmpty()) << "Xvfb is not installed (scripts/deps.sh installs it)";
    ASSERT_FALSE(openbox.isEmpty()) << "openbox is not installed (scripts/deps.sh installs it)";
    ASSERT_FALSE(xprop.isEmpty()) << "xprop is not installed (scripts/deps.sh installs x11-utils)";
    ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
        << "xdotool is not installed (scripts/deps.sh installs it)";

    // Xvfb takes the first free display itself and tells which: tests
    // starting side by side never pick the same number.
    int fds[2] = {-1, -1};
    // Plain pipe leaves the descriptors open across the exec, which Xvfb needs: it is given the
    // write end by number.
    ASSERT_EQ(pipe(fds), 0);
    _xvfb = Spawn(xvfb, {QStringLiteral("-displayfd"), QString::number(fds[1]), QStringLiteral("-screen"),
                         QStringLiteral("0"), _strScreen, QStringLiteral("-nolisten"), QStringLiteral("tcp")});
    // With the parent's copy closed, an Xvfb that dies early ends the read loop at once instead of
    // after the poll timeout.
    close(fds[1]);
    QByteArray told;
    pollfd reading{fds[0], POLLIN, 0};
    char c = 0;
    // Reads byte by byte up to the newline; the ten seconds apply to each byte, not to the whole
    // answer.
    while (!told.endsWith('\n') && poll(&reading, 1, 10000) > 0 && read(fds[0], &c, 1) == 1)
        told += c;
    close(fds[0]);
    ASSERT_GT(_xvfb, 0);
    bool numbered = false;
    const int display = told.trimmed().toInt(&numbered);
    ASSERT_TRUE(numbered) << "Xvfb did not say which display it took";
    // An answer of 99 gives the display name :99 and the socket /tmp/.X11-unix/X99.
    const QString name = QStringLiteral(":%1").arg(display);
    const QString socket = QStringLiteral("/tmp/.X11-unix/X%1").arg(display);
    for (int i = 0; i < 100 && !QFile::exists(socket); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ASSERT_TRUE(QFile::exists(socket)) << "Xvfb did not start";
    // Has to come before the spawns below, as xwininfo, openbox and xprop find the display through
    // the inherited DISPLAY.
    qputenv("DISPLAY", name.toLocal8Bit());
    qputenv("QT_QPA_PLATFORM", "xcb");
    qunsetenv("WAYLAND_DISPLAY");
    // The socket appears before the server takes connections.
    const QString xwininfo = QStandardPaths::findExecutable(QStringLiteral("xwininfo"));
    ASSERT_FALSE(xwininfo.isEmpty()) << "xwininfo is not installed (scripts/deps.sh installs x11-utils)";
    bool up = false;
    for (int i = 0; i < 100 && !up; ++i) {
        up = RunsToSuccess(xwininfo, {QStringLiteral("-root")});
        if (!up)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ASSERT_TRUE(up) << "Xvfb takes no connections";

    // Managed once the window manager has named its check window; a
    // window manager that gave up is started again.
    bool managed = false;
    for (int i = 0; i < 100 && !managed; ++i) {
        int status = 0;
        // The first round starts openbox because _wm is 0. Later rounds use waitpid without
        // blocking: it returns the pid only when openbox has exited, and collects it before the
        // restart.
        if (_wm <= 0 || waitpid(_wm, &status, WNOHANG) == _wm)
            _wm = Spawn(openbox, {QStringLiteral("--sm-disable")});
        ASSERT_GT(_wm, 0);
        QProcess check;
        check.start(xprop, {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")});
        managed = check.waitForFinished(5000) && check.readAllStandardOutput().contains("window id");
        if (!managed)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ASSERT_TRUE(managed) << "openbox did not take the display";
}

void RealDisplay::TearDown()
{
    // The window manager goes first, while the display it is connected to still exists.
    End(_wm);
    End(_xvfb);
}

bool Xdo(const QStringList &commands, int timeoutMs, int settleMs)
{
    QProcess xdo;
    xdo.start(QStringLiteral("xdotool"), commands);
    if (!xdo.waitForStarted(5000))
        return false;
    // qWaitFor keeps this thread's event loop running, so the application can react to the input.
    // A blocking waitForFinished would hold up the very windows xdotool is acting on.
    const bool ended = QTest::qWaitFor([&] { return xdo.state() == QProcess::NotRunning; }, timeoutMs);
    QTest::qWait(settleMs);
    return ended && xdo.exitStatus() == QProcess::NormalExit && xdo.exitCode() == 0;
}

}  // namespace realdisplay
