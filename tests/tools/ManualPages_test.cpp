// The manual pages as a learner reads them (rendered by man from the pages
// this build wrote): every example of telvaro-cw(1) works when typed as
// printed, and neither page names a placeholder address.
#include "support/ToolRun.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
QCoreApplication &App()
{
    static int argc = 1;
    static char name[] = "ManualPages_test";
    static char *argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

QString Rendered(const QString &page)
{
    App();
    const QString path = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("packaging/") + page);
    EXPECT_TRUE(QFileInfo::exists(path)) << path.toStdString();
    QProcess man;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("MANWIDTH"), QStringLiteral("200"));  // no example wrapped
    env.insert(QStringLiteral("MANPAGER"), QStringLiteral("cat"));
    man.setProcessEnvironment(env);
    man.start(QStringLiteral("man"), {QStringLiteral("-l"), path});
    EXPECT_TRUE(man.waitForFinished(10000));
    return QString::fromLocal8Bit(man.readAllStandardOutput()).remove(QRegularExpression(QStringLiteral(".\\x08")));
}

// The command lines under EXAMPLES.
QStringList Examples(const QString &text)
{
    QStringList lines;
    bool in = false;
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        if (!line.startsWith(QLatin1Char(' ')) && !line.isEmpty())
            in = line.trimmed() == QStringLiteral("EXAMPLES");
        else if (in && line.trimmed().startsWith(QStringLiteral("telvaro-cw ")))
            lines << line.trimmed();
    }
    return lines;
}

TEST(ManualPages, TheExamplesKeepTheirQuotesAndRunAsPrinted)
{
    const QStringList examples = Examples(Rendered(QStringLiteral("telvaro-cw.1")));
    ASSERT_GE(examples.size(), 5) << "no EXAMPLES found";
    // Each example split as a shell splits it: a quoted text or file name
    // stays one argument.
    const QString qso = QStringLiteral("/usr/share/telvaro/data/QSO Files/Ragchew QSOs.txt");
    bool sawText = false, sawQso = false, sawSerial = false;
    for (const QString &example : examples) {
        const QStringList args = QProcess::splitCommand(example);
        for (qsizetype i = 0; i + 1 < args.size(); ++i) {
            sawText |= args[i] == QStringLiteral("--text") && args[i + 1] == QStringLiteral("CQ DE W1AW");
            sawQso |= args[i] == QStringLiteral("--qso") && args[i + 1] == qso;
            sawSerial |= args[i] == QStringLiteral("--serial") && args[i + 1] == QStringLiteral("ttyUSB0 with RTS");
        }
    }
    EXPECT_TRUE(sawText) << examples.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(sawQso);
    EXPECT_TRUE(sawSerial);

    // The first example, typed as printed, into a WAV file instead of the
    // sound card: it sends the whole text.
    QStringList first = QProcess::splitCommand(examples.first());
    ASSERT_EQ(first.takeFirst(), QStringLiteral("telvaro-cw"));
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString wav = home.filePath(QStringLiteral("example.wav"));
    const ToolRun run = toolrun::RunTelvaroCwIn(home.path(), first + QStringList{QStringLiteral("--wav"), wav});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_GT(QFileInfo(wav).size(), 44) << "nothing was sent";
}

TEST(ManualPages, NeitherPageNamesAPlaceholderAddress)
{
    const QRegularExpression placeholder(QStringLiteral("example\\.(org|com|net)"));
    for (const char *page : {"telvaro.1", "telvaro-cw.1"}) {
        const QString text = Rendered(QString::fromLatin1(page));
        EXPECT_FALSE(text.isEmpty()) << page;
        EXPECT_FALSE(placeholder.match(text).hasMatch()) << page;
    }
}
}  // namespace
