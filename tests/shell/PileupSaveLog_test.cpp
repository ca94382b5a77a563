// Save Log after a pileup, as the learner meets it: the file dialog opens in
// the program's documents folder (where its recordings go) with a name of the
// run's date, not in the practice folder the window was started in.
#include "material/pileup/ui/PileupWindow.h"
#include "shell/CTelvaroApp.h"
#include "shell/PileupCommands.h"
#include "shell/PracticeController.h"
#include "shell/ribbon/Ribbon.h"
#include "support/AppHarness.h"
#include "support/GuiTestEnvironment.h"
#include "support/ModalWatch.h"
#include "training/CommandIds.h"

#include <QDir>
#include <QFileDialog>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {
// Runs a pileup briefly, puts one contact into its log by hand and clicks Save Log to see which
// folder and file name the dialog offers. The dialog is modal, so a watcher set up before the
// click reads it and dismisses it.
[[maybe_unused]] auto *const gui = ::testing::AddGlobalTestEnvironment(new guitest::GuiTestEnvironment);

TEST(PileupSaveLog, TheDialogOffersTheDocumentsFolder)
{
    AppHarness app;
    ASSERT_TRUE(app.Start());
    ASSERT_TRUE(app.ChooseDevice(QStringLiteral("Speakers")));
    const QString docFolder = QDir(app.DocumentsPath()).filePath(QStringLiteral("Telvaro"));
    // If the two folders were the same, the test could not tell which one the dialog had chosen.
    ASSERT_NE(QDir::cleanPath(QDir::currentPath()), QDir::cleanPath(docFolder));

    // A short run, ended by closing its window.
    PileupCommands &pileup = app.Practice().Pileup();
    // Set before the command, as the run may hold the call that starts it. Closing the window is
    // what ends the run.
    QTimer::singleShot(300, [&] {
        if (pileup.Window())
            pileup.Window()->close();
    });
    app.GetRibbon().SendCommand(cmd::ID_BT_PILEUP);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !pileup.Running(); }, 10000));
    PileupWindow *window = pileup.Window();
    ASSERT_NE(window, nullptr);
    PileupLoggedContact contact;
    contact.call = QStringLiteral("K1ABC");
    contact.exchange = QStringLiteral("5NN 1");
    window->AddLogRow(contact);
    // The log can be saved only once the window no longer counts as running, and the check on the
    // button below depends on that.
    window->SetRunning(false);
    window->show();

    QString offeredFolder, offeredName;
    ModalWatch watch([&](QWidget *modal) {
        auto *dialog = qobject_cast<QFileDialog *>(modal);
        // Any other modal window is left alone and does not count as handled.
        if (!dialog)
            return false;
        offeredFolder = QDir::cleanPath(dialog->directory().absolutePath());
        const QStringList selected = dialog->selectedFiles();
        offeredName = selected.isEmpty() ? QString() : QFileInfo(selected.first()).fileName();
        // Dismissed without accepting, so no log file is chosen.
        dialog->reject();
        return true;
    });
    QPushButton *save = nullptr;
    // The button is found by how its text begins, so whatever follows those words does not matter.
    for (QPushButton *b : window->findChildren<QPushButton *>())
        if (b->text().startsWith(QStringLiteral("Save Log")))
            save = b;
    ASSERT_NE(save, nullptr);
    ASSERT_TRUE(save->isEnabled());
    QTest::mouseClick(save, Qt::LeftButton);
    EXPECT_TRUE(watch.Handled());
    EXPECT_EQ(offeredFolder, QDir::cleanPath(docFolder));
    EXPECT_TRUE(
        QRegularExpression(QStringLiteral("^pileup_\\d{4}-\\d\\d-\\d\\d_\\d{4}\\.log$")).match(offeredName).hasMatch())
        << offeredName.toStdString();
}
}  // namespace
