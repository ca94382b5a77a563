// telvaro run as a learner runs it from a terminal: --help and --version
// answer and end at once, without a display and without touching the
// settings; any other argument starts the window.
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
QString TelvaroPath()
{
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath().section(QLatin1Char('/'), 0, -2) +
           QStringLiteral("/telvaro");
}

struct ProgramRun {
    bool ended = false;
    int exitCode = -1;
    QString out, err;
};

// No display of any kind: a program that made its window here would fail.
ProgramRun RunWithoutDisplay(const QString &home, const QStringList &args)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "XDG_SESSION_TYPE"})
        env.remove(QString::fromLatin1(name));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
    p.setProcessEnvironment(env);
    p.start(TelvaroPath(), args);
    ProgramRun run;
    if (!p.waitForStarted(10000))
        return run;
    run.ended = p.waitForFinished(10000);
    if (!run.ended) {
        p.kill();
        p.waitForFinished(5000);
    }
    run.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    run.out = QString::fromUtf8(p.readAllStandardOutput());
    run.err = QString::fromUtf8(p.readAllStandardError());
    return run;
}

TEST(CommandLine, HelpAndVersionAnswerAndEndWithoutAWindow)
{
    ASSERT_TRUE(QFileInfo(TelvaroPath()).isExecutable()) << TelvaroPath().toStdString();
    const struct {
        QStringList args;
        const char *pattern;  // the whole of standard output
    } cases[] = {
        {{QStringLiteral("--help")},
         "^Usage: telvaro \\[--help\\] \\[--version\\]\n(.*\n)*  -V, --version +print the version and exit\n(.*\n)*$"},
        {{QStringLiteral("-h")}, "^Usage: telvaro .*--help.*--version.*\n"},
        {{QStringLiteral("--version")}, "^telvaro [0-9]+\\.[0-9]+(\\.[0-9]+)*\n$"},
        {{QStringLiteral("-V")}, "^telvaro [0-9]+\\.[0-9]+(\\.[0-9]+)*\n$"},
        // Among the window's other arguments (Qt's own, such as -style).
        {{QStringLiteral("-style"), QStringLiteral("Fusion"), QStringLiteral("--version")}, "^telvaro [0-9.]+\n$"},
    };
    for (const auto &c : cases) {
        const QString what = c.args.join(QLatin1Char(' '));
        QTemporaryDir home;
        ASSERT_TRUE(home.isValid());
        const ProgramRun run = RunWithoutDisplay(home.path(), c.args);
        EXPECT_TRUE(run.ended) << what.toStdString() << ": still running, as a window would";
        EXPECT_EQ(run.exitCode, 0) << what.toStdString() << ": " << run.err.toStdString();
        EXPECT_TRUE(QRegularExpression(QString::fromLatin1(c.pattern)).match(run.out).hasMatch())
            << what.toStdString() << " printed: " << run.out.toStdString();
        EXPECT_TRUE(run.err.isEmpty()) << what.toStdString() << ": " << run.err.toStdString();
        // Nothing of the window's start: no settings, no documents folder.
        EXPECT_TRUE(QDir(home.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty())
            << what.toStdString() << " left files in its home";
    }
}

TEST(CommandLine, AnyOtherArgumentStartsTheWindow)
{
    // Without a display, the window's start is what fails: the argument was
    // not taken for an answer and the program did not end with 0.
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const ProgramRun run = RunWithoutDisplay(home.path(), {QStringLiteral("--helpme")});
    EXPECT_TRUE(run.ended);
    EXPECT_NE(run.exitCode, 0);
    EXPECT_FALSE(run.out.contains(QStringLiteral("Usage:")));
    EXPECT_TRUE(run.err.contains(QStringLiteral("display"), Qt::CaseInsensitive)) << run.err.toStdString();
}
}  // namespace
