#pragma once
// telvaro-cw run as a child process by the command-line tests.
//
// 1. TelvaroCwPath is the program built beside the test.
// 2. RunTelvaroCwIn runs it with the given arguments, its data folder and home
//    in homeDir (so it never reads the learner's progress or settings), and
//    returns its exit status and both outputs; exitCode is -1 when it did not
//    start, did not end in time or crashed.

#include <QByteArray>
#include <QString>
#include <QStringList>

struct ToolRun {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

namespace toolrun {
QString TelvaroCwPath();
ToolRun RunTelvaroCwIn(const QString &homeDir, const QStringList &args, int timeoutMs = 120000);
}
