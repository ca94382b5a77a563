/*
 * Runs telvaro-cw to its end in an environment built here and collects its result.
 * ReadFaultEnvironment only builds variables; they take effect when passed to RunTelvaroCwWith.
 */
#include "support/ToolRun.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>

namespace toolrun {
QString TelvaroCwPath()
{
    // Qt knows this folder only while a QCoreApplication exists.
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("telvaro-cw"));
}

ToolRun RunTelvaroCwIn(const QString &homeDir, const QStringList &args, int timeoutMs)
{
    return RunTelvaroCwWith(homeDir, args, {}, {}, timeoutMs);
}

std::vector<std::pair<QString, QString>> ReadFaultEnvironment(const QString &preloadPath, const QString &file,
                                                              long goodBytes)
{
    // The sanitizers' runtime then comes second in the list of libraries.
    QString asan = qEnvironmentVariable("ASAN_OPTIONS");
    // Options are joined by colons, so detect_leaks=1 becomes
    // detect_leaks=1:verify_asan_link_order=0; without the addition AddressSanitizer refuses to
    // start behind a preloaded library.
    asan += (asan.isEmpty() ? QString() : QStringLiteral(":")) + QStringLiteral("verify_asan_link_order=0");
    return {{QStringLiteral("LD_PRELOAD"), preloadPath},
            {QStringLiteral("TELVARO_READ_FAULT_FILE"), file},
            {QStringLiteral("TELVARO_READ_FAULT_AFTER"), QString::number(goodBytes)},
            {QStringLiteral("ASAN_OPTIONS"), asan}};
}

ToolRun RunTelvaroCwWith(const QString &homeDir, const QStringList &args,
                         const std::vector<std::pair<QString, QString>> &environment,
                         const std::function<void()> &inChild, int timeoutMs)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Set before the caller's variables, so a HOME given there replaces this one.
    env.insert(QStringLiteral("XDG_DATA_HOME"), QDir(homeDir).filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("HOME"), homeDir);
    for (const auto &[name, value] : environment)
        env.insert(name, value);
    p.setProcessEnvironment(env);
    if (inChild)
        p.setChildProcessModifier(inChild);
    p.start(TelvaroCwPath(), args);
    // Starting has its own 30 seconds, so timeoutMs covers only the run. On failure both outputs
    // stay empty, and destroying p kills a child still running.
    if (!p.waitForStarted(30000) || !p.waitForFinished(timeoutMs))
        return {};
    // A crashed child has no meaningful exit code, but what it printed is still returned.
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAllStandardOutput(),
            p.readAllStandardError()};
}
}  // namespace toolrun
