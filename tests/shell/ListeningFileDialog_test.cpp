// Make Listening File through the real window: the dialog opens on the
// window's practice, renders off the window thread while the window goes on,
// Cancel leaves no file, and a render that cannot be written says why.

#include "material/ui/ListeningFileDialog.h"
#include "shell/CChildView.h"
#include "shell/ListeningFileCommands.h"
#include "shell/PracticeController.h"
#include "shell/ribbon/Ribbon.h"
#include "support/AppHarness.h"
#include "support/GuiTestEnvironment.h"
#include "training/CommandIds.h"
#include "training/PracticeSession.h"

#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStandardPaths>
#include <QtTest/QTest>
#include <gtest/gtest.h>

namespace {
// Makes listening files through the dialog of the real window and checks the result on disk, in
// the dialog's status line and through an external reader where one is installed. The fixture sets
// the practice first and then opens the dialog, which takes its starting values from it.
// MakeAndWait clicks Make, lets a test act while the render goes on, and returns what the
// RenderFinished signal reported. DocumentFiles then shows exactly what was left behind.
[[maybe_unused]] auto *const gui = ::testing::AddGlobalTestEnvironment(new guitest::GuiTestEnvironment);

class ListeningFileDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(app.Start());
        // Lessons are counted from zero here and from one in file names and tags. Like the two
        // speeds below, it has to be set before the command that opens the dialog.
        app.Practice().Session()._iLesson = 4;  // lesson 5
        app.Practice().Session()._iSpeed = 20;
        app.Practice().Session()._iSpeedEff = 12;
        app.GetRibbon().SendCommand(cmd::ID_BT_LISTENING_FILE);
        dialog = app.Practice().ListeningFiles().OpenDialog();
        ASSERT_NE(dialog, nullptr);
        ASSERT_TRUE(dialog->isVisible());
    }
    void TearDown() override { app.Stop(); }
    CChildView &View() { return app.View(); }
    // Hidden files are included, so a partly written file left under a hidden name would be seen
    // too.
    QStringList DocumentFiles() const { return QDir(app.DocumentsPath()).entryList(QDir::Files | QDir::Hidden); }
    // Clicks Make and waits for the end of the render, answering whether it wrote the file.
    bool MakeAndWait(int timeoutMs, const std::function<void()> &whileRendering = {})
    {
        // The spy is attached before the click, so a render that fails at once is still caught.
        QSignalSpy finished(dialog, &ListeningFileDialog::RenderFinished);
        QTest::mouseClick(dialog->MakeButton(), Qt::LeftButton);
        if (whileRendering)
            whileRendering();
        // The signal may already have arrived during the click or whileRendering. Waiting then
        // would be for a second one that does not come. A timeout also gives false, so tests of
        // failure check the status text as well.
        if (finished.isEmpty() && !finished.wait(timeoutMs))
            return false;
        return finished.front().front().toBool();
    }

    AppHarness app;
    // Borrowed from the listening-file commands and never deleted here.
    ListeningFileDialog *dialog = nullptr;
};
}  // namespace

TEST_F(ListeningFileDialogTest, StartsFromThePracticeAndWritesTheFileInDocuments)
{
    EXPECT_EQ(dialog->SourceBox()->currentIndex(), 0) << "the lesson";
    EXPECT_TRUE(dialog->FileEdit()->text().startsWith(app.DocumentsPath())) << dialog->FileEdit()->text().toStdString();
    EXPECT_TRUE(dialog->FileEdit()->text().endsWith(QStringLiteral(".mp3")));

    dialog->FormatBox()->setCurrentIndex(3);  // FLAC
    // Changing the format also changes the ending of the proposed name, from .mp3 to .flac.
    ASSERT_TRUE(dialog->FileEdit()->text().endsWith(QStringLiteral("Telvaro Lesson 5.flac")));
    dialog->MinutesBox()->setValue(1);
    dialog->AnswersBox()->setCurrentIndex(1);  // spoken

    bool windowAnswered = false;
    const bool written = MakeAndWait(60000, [&] {
        // The window's own commands run while the file is written.
        EXPECT_TRUE(dialog->IsRendering());
        // With Make disabled, a second render cannot be started from the button while one is going
        // on.
        EXPECT_FALSE(dialog->MakeButton()->isEnabled());
        app.GetRibbon().SendCommand(cmd::ID_BT_FONT_INCREASE);
        // Runs the event loop for a moment in the middle of the render, which a render on the
        // window's thread would not allow.
        QTest::qWait(50);
        windowAnswered = true;
    });
    ASSERT_TRUE(written) << dialog->Status().toStdString();
    EXPECT_TRUE(windowAnswered);
    EXPECT_EQ(dialog->Progress()->value(), dialog->Progress()->maximum());
    // The whole list is compared, so a leftover working file would fail the test as surely as a
    // missing result.
    EXPECT_EQ(DocumentFiles(), QStringList{QStringLiteral("Telvaro Lesson 5.flac")});
    // The speech and the encoders came from the module loaded for it.
    QFile maps(QStringLiteral("/proc/self/maps"));
    // Linux lists here the files mapped into this process, shared libraries included, so the name
    // appears only if the module has been loaded.
    ASSERT_TRUE(maps.open(QIODevice::ReadOnly));
    EXPECT_TRUE(maps.readAll().contains("/telvaro-listening.so"))
        << "the file was not made by the listening-file module";

    // An independent reader: one minute of sound, tagged with the lesson and speeds.
    if (QStandardPaths::findExecutable(QStringLiteral("soxi")).isEmpty())
        return;
    // Reached only where soxi is installed. Elsewhere the test has already ended with the checks
    // above.
    const QString file = QDir(app.DocumentsPath()).filePath(QStringLiteral("Telvaro Lesson 5.flac"));
    QProcess soxi;
    soxi.start(QStringLiteral("soxi"), {file});
    ASSERT_TRUE(soxi.waitForFinished(20000));
    const QString info = QString::fromUtf8(soxi.readAllStandardOutput());
    // The tag follows from SetUp: lesson index 4 becomes Lesson 5, and speeds 20 and 12 become
    // 20/12.
    EXPECT_TRUE(info.contains(QStringLiteral("Album=Lesson 5 (KOCH) 20/12 WPM"), Qt::CaseInsensitive))
        << info.toStdString();
    QProcess duration;
    // The -D option prints only the length in seconds, which can be read as a number.
    duration.start(QStringLiteral("soxi"), {QStringLiteral("-D"), file});
    ASSERT_TRUE(duration.waitForFinished(20000));
    const double seconds = duration.readAllStandardOutput().trimmed().toDouble();
    EXPECT_GE(seconds, 60.0);
    // The sound may run past the minute asked for but not fall short of it: 68.4 seconds passes,
    // 59.9 does not.
    EXPECT_LT(seconds, 75.0);
}

TEST_F(ListeningFileDialogTest, CancelLeavesNoFile)
{
    dialog->FormatBox()->setCurrentIndex(3);
    // Ten hours of sound, so that the render is still going on when Cancel is clicked.
    dialog->MinutesBox()->setValue(600);
    const bool written = MakeAndWait(30000, [&] {
        QElapsedTimer timer;
        timer.start();
        // Waits for the first visible progress, for 20 seconds at most. Cancel then interrupts a
        // render that is under way and not one that has yet to begin.
        while (dialog->Progress()->value() == 0 && timer.elapsed() < 20000)
            QTest::qWait(20);
        EXPECT_GT(dialog->Progress()->value(), 0) << "the progress bar follows the render";
        QTest::mouseClick(dialog->CancelButton(), Qt::LeftButton);
    });
    EXPECT_FALSE(written);
    EXPECT_FALSE(dialog->IsRendering());
    EXPECT_TRUE(dialog->Status().contains(QStringLiteral("Cancelled"))) << dialog->Status().toStdString();
    EXPECT_TRUE(DocumentFiles().isEmpty()) << DocumentFiles().join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(dialog->MakeButton()->isEnabled());
}

TEST_F(ListeningFileDialogTest, AFailedRenderSaysWhyAndTheWindowGoesOn)
{
    dialog->FileEdit()->setText(QDir(app.DocumentsPath()).filePath(QStringLiteral("no such folder/lesson.mp3")));
    // The parent folder does not exist, so the file cannot be created. The dialog must report the
    // end of the render and offer Make again.
    EXPECT_FALSE(MakeAndWait(20000));
    EXPECT_TRUE(dialog->Status().contains(QStringLiteral("not written: cannot write in the folder")))
        << dialog->Status().toStdString();
    EXPECT_TRUE(dialog->MakeButton()->isEnabled());

    // This time the folder is fine and the ending is unknown, which must give a different message.
    dialog->FileEdit()->setText(QDir(app.DocumentsPath()).filePath(QStringLiteral("lesson.xyz")));
    EXPECT_FALSE(MakeAndWait(20000));
    EXPECT_TRUE(dialog->Status().contains(QStringLiteral("must end in .wav, .flac, .ogg, .opus or .mp3")))
        << dialog->Status().toStdString();
    EXPECT_TRUE(DocumentFiles().isEmpty());

    // The window still runs its commands, and the dialog opens again as the same one.
    app.GetRibbon().SendCommand(cmd::ID_BT_LISTENING_FILE);
    EXPECT_EQ(app.Practice().ListeningFiles().OpenDialog(), dialog);
}
