// The manual Help shows: the page installed beside the program, else the one
// the build wrote beside it, found and rendered as a learner would read it.
#include "shell/PlatformDefaults.h"
#include "shell/RibbonDefinition.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
void WritePage(const QString &path, const QByteArray &name)
{
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(".TH TELVARO 1\n.SH NAME\ntelvaro \\- " + name + "\n");
}

TEST(ManualPage, TheInstalledPageComesBeforeTheBuiltOneAndNoneIsEmpty)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString bin = root.filePath(QStringLiteral("usr/bin"));
    ASSERT_TRUE(QDir().mkpath(bin));
    EXPECT_EQ(platformdefaults::ManualPageBeside(bin), QString());

    // A build folder: the page written beside the program.
    const QString built = bin + QStringLiteral("/packaging/telvaro.1");
    WritePage(built, "built page");
    EXPECT_EQ(platformdefaults::ManualPageBeside(bin), built);
    EXPECT_TRUE(platformdefaults::ManualText(bin).contains(QStringLiteral("built page")));

    // Installed in a prefix: share/man beside bin wins.
    const QString installed = root.filePath(QStringLiteral("usr/share/man/man1/telvaro.1"));
    WritePage(installed, "installed page");
    EXPECT_EQ(platformdefaults::ManualPageBeside(bin), installed);
    const QString text = platformdefaults::ManualText(bin);
    EXPECT_TRUE(text.contains(QStringLiteral("installed page"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("built page")));
}

TEST(ManualPage, HelpFromTheBuildFolderShowsTheManualBuiltThere)
{
    // This test program lives in the build folder beside telvaro.
    int argc = 1;
    char name[] = "PlatformDefaults_test";
    char *argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    const QString text = platformdefaults::Complete(AppPlatform{}).manualText();
    EXPECT_TRUE(text.contains(QStringLiteral("trainer for receiving Morse code"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Compare Text")));
    EXPECT_FALSE(text.contains(QStringLiteral(".SH"))) << "rendered, not the page's source";
}
TEST(ManualPage, ItListsEveryKeyTheWindowBinds)
{
    int argc = 1;
    char name[] = "PlatformDefaults_test";
    char *argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    const QString text = platformdefaults::ManualText(QCoreApplication::applicationDirPath());
    ASSERT_FALSE(text.isEmpty());
    QStringList keys{QStringLiteral("Ctrl+Enter"), QStringLiteral("Ctrl+S"), QStringLiteral("F6")};
    for (const ribbondefinition::FunctionKey &key : ribbondefinition::FunctionKeys())
        keys << QString::fromLatin1(key.name);
    for (const QString &key : keys) {
        // A term of the KEYS section: the key at the start of its line.
        const QRegularExpression term(QStringLiteral("^ {7}") + QRegularExpression::escape(key) +
                                          QStringLiteral("(,|\\s)"),
                                      QRegularExpression::MultilineOption);
        EXPECT_TRUE(term.match(text).hasMatch()) << key.toStdString();
    }
}
}  // namespace
