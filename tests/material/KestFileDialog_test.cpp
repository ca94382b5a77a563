/*
 * Drives a real modal file dialog without a user and checks the name filters made from a filter
 * string. Show blocks until the dialog closes, so each dialog test first queues its action with
 * WhenDialogShows, which runs inside the dialog's own event loop. The fixture moves the process
 * into a temporary folder for the test.
 */
#include "material/ui/KestFileDialog.h"

#include "support/TestEnvironment.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

namespace {
QApplication &App()
{
    // QApplication keeps a reference to argc and uses argv throughout its life, so these have to
    // be static as well.
    static int argc = 1;
    static char name[] = "KestFileDialog_test";
    static char *argv[] = {name, nullptr};
    static QApplication app(argc, argv);
    return app;
}

// Acts on the dialog once it is up, as the learner would.
void WhenDialogShows(std::function<void(QFileDialog &)> act)
{
    // The zero timer fires once Show starts its event loop. The action is copied into the lambda
    // because this function has returned by then.
    QTimer::singleShot(0, [act] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        act(*dialog);
    });
}

class KestFileDialogTest : public ::testing::Test {
protected:
    KestFileDialogTest()
    {
        testenv::EnterTestMode();
        App();
        _previous = QDir::currentPath();
        QDir::setCurrent(folder.path());
    }
    // Runs before the folder member is destroyed, so the process has left the directory when it is
    // removed.
    ~KestFileDialogTest() override { QDir::setCurrent(_previous); }

    QTemporaryDir folder;

private:
    QString _previous;
};

TEST(KestFileDialogFilters, PairsBecomeNameFilters)
{
    EXPECT_EQ(KestFileDialog::NameFilters(QStringLiteral("Text Files(Ansi) (*.txt)|*.txt||")),
              QStringList{QStringLiteral("Text Files(Ansi) (*.txt)")});
    // A label without its patterns gets them appended, with semicolons turned into spaces.
    EXPECT_EQ(KestFileDialog::NameFilters(QStringLiteral("Texts|*.txt;*.asc|All|*.*||")),
              (QStringList{QStringLiteral("Texts (*.txt *.asc)"), QStringLiteral("All (*.*)")}));
    EXPECT_TRUE(KestFileDialog::NameFilters(QString()).isEmpty());
}

TEST_F(KestFileDialogTest, ChosenFileGivesOneAndItsFullPath)
{
    const QString path = folder.filePath(QStringLiteral("my text.v2.txt"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();

    KestFileDialog dialog(QStringLiteral("Text Files(Ansi) (*.txt)|*.txt||"), nullptr);
    QStringList filters;
    // Starts with a different value, so ExistingFile must come from the dialog.
    QFileDialog::FileMode mode = QFileDialog::AnyFile;
    WhenDialogShows([&](QFileDialog &d) {
        filters = d.nameFilters();
        mode = d.fileMode();
        d.selectFile(path);
        // accept is protected in QFileDialog but public in QDialog; the virtual call still reaches
        // the file dialog's version.
        static_cast<QDialog &>(d).accept();
    });
    EXPECT_EQ(dialog.Show(), 1);
    EXPECT_EQ(QFileInfo(dialog.FileName).canonicalFilePath(), QFileInfo(path).canonicalFilePath());
    EXPECT_EQ(filters, QStringList{QStringLiteral("Text Files(Ansi) (*.txt)")});
    EXPECT_EQ(mode, QFileDialog::ExistingFile);
    EXPECT_EQ(QDir::currentPath(), folder.path());
}

TEST_F(KestFileDialogTest, CancelGivesZeroAndNoName)
{
    KestFileDialog dialog(QStringLiteral("Text Files(Ansi) (*.txt)|*.txt||"), nullptr);
    WhenDialogShows([](QFileDialog &d) { d.reject(); });
    EXPECT_EQ(dialog.Show(), 0);
    EXPECT_TRUE(dialog.FileName.isEmpty());
}
}  // namespace
