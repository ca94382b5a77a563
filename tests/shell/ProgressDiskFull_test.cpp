// A full disk while the window records a compared lesson: the result waits,
// the status bar says so once, and it is recorded when space returns. The
// progress file's folder is a small file system of its own (tmpfs, mounted
// for the test; it needs root and is skipped without), filled up before the
// lesson is compared.

#include "shell/CChildView.h"
#include "shell/CMainFrame.h"
#include "shell/PaneEdit.h"
#include "shell/PracticeController.h"
#include "shell/ProgressCommands.h"
#include "shell/ribbon/Ribbon.h"
#include "support/AppHarness.h"
#include "support/GuiTestEnvironment.h"
#include "training/CommandIds.h"
#include "training/PracticeSession.h"
#include "training/progress/SqliteProgressStore.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProcess>
#include <QWidget>
#include <QtTest/QTest>
#include <gtest/gtest.h>

namespace {
[[maybe_unused]] auto *const gui = ::testing::AddGlobalTestEnvironment(new guitest::GuiTestEnvironment);

class ProgressDiskFullTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QCoreApplication::setOrganizationName(QStringLiteral("Marlund"));
        QCoreApplication::setApplicationName(QStringLiteral("Telvaro"));
        path = SqliteProgressStore::DefaultPath();
        folder = QFileInfo(path).absolutePath();
        QDir(folder).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(folder));
        QProcess mount;
        mount.start(QStringLiteral("mount"), {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                                              QStringLiteral("size=1m"), QStringLiteral("tmpfs"), folder});
        if (!mount.waitForFinished(10000) || mount.exitCode() != 0)
            GTEST_SKIP() << "a small file system cannot be mounted here (needs root): "
                         << mount.readAllStandardError().toStdString();
        mounted = true;
        ASSERT_TRUE(app.Start());
        Session().SetWallClock([this] { return kStartSec + app.audioLog.PlayedMs() / 1000; });
        Session().SetIdleWait([] {});
        Session()._iLessonLength = 1;
        ASSERT_TRUE(app.ChooseDevice(QStringLiteral("Speakers")));
    }
    void TearDown() override
    {
        app.Stop();
        if (mounted)
            QProcess::execute(QStringLiteral("umount"), {folder});
    }

    PracticeSession &Session() { return app.Practice().Session(); }
    QString Activity() { return app.Frame().ActivityPane()->text(); }

    // The sessions in the file, read as telvaro-cw reads them; -1 when it cannot be read.
    int RecordedSessions()
    {
        SqliteProgressStore reader(path, SqliteProgressStore::Access::ReadOnly);
        if (!IProgressStore::CanRead(reader.Open()))
            return -1;
        return int(reader.Sessions().size());
    }

    // Fills the file system to the last byte.
    void Fill()
    {
        QFile f(folder + QStringLiteral("/filler"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        for (const int block : {65536, 4096, 512, 1}) {
            const QByteArray bytes(block, '\0');
            while (f.write(bytes) == bytes.size() && f.flush()) {
            }
        }
    }

    static constexpr int64_t kStartSec = 1765800000;
    QString path;
    QString folder;
    bool mounted = false;
    AppHarness app;
};
}  // namespace

TEST_F(ProgressDiskFullTest, TheResultWaitsForSpaceSaysSoOnceAndIsRecordedWhenSpaceReturns)
{
    // The window's store has made its file before the disk fills: the
    // learner looked at the Progress view first (the store is opened when
    // first needed, not at start).
    app.GetRibbon().SendCommand(cmd::ID_BT_PROGRESS);
    ASSERT_TRUE(QTest::qWaitFor([this] { return RecordedSessions() == 0 && QFileInfo(path).size() > 0; }, 10000));
    if (QWidget *view = app.Frame().findChild<QWidget *>(QStringLiteral("ProgressView")))
        view->close();
    ASSERT_NO_FATAL_FAILURE(Fill());

    app.GetRibbon().SendCommand(cmd::ID_ACTIONS_STARTCW);
    QString copy = app.View().UpperPane()->toPlainText().simplified();
    ASSERT_GT(copy.size(), 20);
    copy[0] = copy[0] == QLatin1Char('5') ? QLatin1Char('6') : QLatin1Char('5');
    QTest::keyClicks(app.View().LowerPane(), copy);
    app.GetRibbon().SendCommand(cmd::ID_ACTIONS_COMPARETEXT);
    ASSERT_EQ(app.messages.shown.size(), 1u);

    ASSERT_TRUE(QTest::qWaitFor([this] { return Activity() == ProgressCommands::kWaitingForSpace; }, 5000))
        << Activity().toStdString();
    EXPECT_EQ(RecordedSessions(), 0);
    // Said once: the tries that follow (every 2 s) say nothing more.
    app.Frame().ShowActivity(QStringLiteral("Idle"));
    QTest::qWait(5000);
    EXPECT_EQ(Activity(), QStringLiteral("Idle"));
    EXPECT_EQ(RecordedSessions(), 0);

    ASSERT_TRUE(QFile::remove(folder + QStringLiteral("/filler")));
    ASSERT_TRUE(QTest::qWaitFor([this] { return Activity() == ProgressCommands::kWrittenAfterWait; }, 6000))
        << Activity().toStdString();
    EXPECT_EQ(RecordedSessions(), 1);
}
