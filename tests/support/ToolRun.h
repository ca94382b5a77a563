#pragma once
// telvaro-cw run as a child process by the command-line tests.
//
// 1. TelvaroCwPath is the program built beside the test.
// 2. RunTelvaroCwIn runs it with the given arguments, its data folder and home
//    in homeDir (so it never reads the learner's progress or settings), and
//    returns its exit status and both outputs; exitCode is -1 when it did not
//    start, did not end in time or crashed.
// 3. RunTelvaroCwWith does the same with more variables in its environment
//    (TMPDIR, say) and a function run in the child before the program starts
//    (a file size limit standing in for a full disk, say).
// 4. ReadFaultEnvironment: the variables that make reads of one file fail
//    with EIO after a number of bytes (tests/preload/ReadFaults.cpp, preloaded;
//    only in the tests of tools/, which are built with its path).

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <utility>
#include <vector>

struct ToolRun {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

namespace toolrun {
QString TelvaroCwPath();
ToolRun RunTelvaroCwIn(const QString &homeDir, const QStringList &args, int timeoutMs = 120000);
ToolRun RunTelvaroCwWith(const QString &homeDir, const QStringList &args,
                         const std::vector<std::pair<QString, QString>> &environment,
                         const std::function<void()> &inChild, int timeoutMs = 120000);
std::vector<std::pair<QString, QString>> ReadFaultEnvironment(const QString &preloadPath, const QString &file,
                                                              long goodBytes);
}  // namespace toolrun
