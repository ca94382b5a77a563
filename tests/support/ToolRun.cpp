/*
 * Runs the command-line program as a child process with redirected folders and gathers its result.
 */
#include "support/ToolRun.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>

namespace toolrun {
QString TelvaroCwPath()
{
    // applicationDirPath needs a live QCoreApplication.
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("telvaro-cw"));
}

ToolRun RunTelvaroCwIn(const QString &homeDir, const QStringList &args, int timeoutMs)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_DATA_HOME"), QDir(homeDir).filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("HOME"), homeDir);
    p.setProcessEnvironment(env);
    p.start(TelvaroCwPath(), args);
    // May block for 30 s plus timeoutMs; on failure any output is dropped and p's destructor kills
    // a child still running.
    if (!p.waitForStarted(30000) || !p.waitForFinished(timeoutMs))
        return {};
    // After a crash exitCode() is not valid, hence -1, but the output so far is still returned.
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAllStandardOutput(),
            p.readAllStandardError()};
}
}  // namespace toolrun
