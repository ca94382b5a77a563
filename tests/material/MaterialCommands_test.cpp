// The practice material in the started window, run in a temporary folder that
// is the current directory: the file menus and their commands, the senders
// reached through the ribbon, Send Text File's dialog and the Type and Hear
// burst of key releases.
#include "material/ui/MaterialCommands.h"

#include "engine/CWTransmitter.h"
#include "shell/CChildView.h"
#include "shell/CMainFrame.h"
#include "shell/PaneEdit.h"
#include "shell/PracticeController.h"
#include "shell/ribbon/Ribbon.h"
#include "shell/ribbon/RibbonButton.h"
#include "shell/ribbon/RibbonMenuItem.h"
#include "support/AppHarness.h"
#include "support/GuiTestEnvironment.h"
#include "support/SentMorse.h"
#include "support/SyscallFaults.h"
#include "training/CommandIds.h"
#include "training/PracticeSession.h"
#include "training/PracticeSettings.h"
#include "training/QtProfileStore.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QSet>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

// Drives practice runs from the ribbon and checks them against two records: the text in the
// window's panes and the Morse decoded from the harness's audio log. Tests that need files write
// them before the window starts, then trigger a menu item or a command. A sender's call returns
// once its run is over, so whatever must happen during the run, such as a stop, a typed copy or a
// dialog's answer, is set up beforehand as an audio hook or a timer.
static auto *const gui = ::testing::AddGlobalTestEnvironment(new guitest::GuiTestEnvironment);

namespace {
// Member order matters: folder is declared before h and so destroyed after it, which keeps the
// practice files in place until the harness is gone.
class MaterialWindowTest : public ::testing::Test {
protected:
    // The initialiser of _previous runs before this body, so it still captures the old directory.
    MaterialWindowTest() { QDir::setCurrent(folder.path()); }
    ~MaterialWindowTest() override
    {
        h.Stop();
        // Leaves the folder before QTemporaryDir deletes it, since some systems refuse to remove a
        // process's current directory.
        QDir::setCurrent(_previous);
    }

    static void Write(const QString &path, const QByteArray &bytes)
    {
        // A bare file name has the path ".", so files directly in the current directory work as
        // well as those in subfolders.
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        // A failed assertion returns from Write alone; the calling test goes on, already marked as
        // failed.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }
    // Starts the window with the sound card "Speakers" selected.
    void StartWithSound()
    {
        // The profile has to name the card before Start, because the check that the card is ready
        // follows directly after it.
        QtProfileStore(h.SettingsPath())
            .WriteProfileString(settingskeys::Settings, settingskeys::SoundCard, QStringLiteral("Speakers"));
        ASSERT_TRUE(h.Start());
        ASSERT_TRUE(h.Practice().Engine().IsSoundCardReady());
        // Sent() hands these same values to its decoder, so they must not change between a run and
        // its decoding.
        Session()._iSpeed = 60;
        Session()._iSpeedEff = 60;
    }
    PracticeSession &Session() { return h.Practice().Session(); }
    RibbonButton *Button(int id) { return h.GetRibbon().FindLast<RibbonButton>(id); }
    QString Upper() { return h.View().UpperText(); }
    QString Lower() { return h.View().LowerText(); }
    // Decodes the whole audio log, so a test with two runs has to clear the log between them to
    // see the second one alone.
    QString Sent()
    {
        CWTransmitter &engine = h.Practice().Engine();
        const SentMorse decoder(engine.SoundCard().SampleRate(), Session()._iSpeed, Session()._iSpeedEff,
                                Session()._iToneFrq);
        return decoder.Decode(h.audioLog);
    }
    int ToneBuffers() const { return h.audioLog.ToneBuffers(); }
    // Presses Stop once n characters have sounded.
    void StopAfterCharacters(int n)
    {
        // Takes n by value because the hook stays installed after this method has returned.
        h.onAudioWrite = [this, n] {
            if (!_bStopped && ToneBuffers() >= n) {
                // Set before the command, so that audio written while the stop is carried out
                // cannot issue a second one. Nothing resets it: a test gets one stop from this
                // hook.
                _bStopped = true;
                h.Practice().Commands().Execute(cmd::ID_ACTIONS_STOPCW);
            }
        };
    }

    QTemporaryDir folder;
    AppHarness h;

private:
    QString _previous = QDir::currentPath();
    bool _bStopped = false;
};

TEST_F(MaterialWindowTest, ThirtyFilesInEachFolderEachSendTheirOwnFile)
{
    for (int i = 0; i < 30; ++i) {
        // Padding to two digits makes name order equal number order (w02 before w10), so index i
        // in the menu is file i.
        const QString n = QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0'));
        Write(QStringLiteral("Word Files/w%1.txt").arg(n), QStringLiteral("W%1\n").arg(n).toLatin1());
        Write(QStringLiteral("QSO Files/q%1.txt").arg(n), QStringLiteral("Q%1\n").arg(n).toLatin1());
    }
    ASSERT_TRUE(h.Start());
    // From the second run on, the pane still holds earlier text, which can raise a question; Yes
    // lets the run go ahead.
    h.messages.answer = IMessageBox::Yes;
    const auto &words = Button(cmd::ID_ACTIONS_SENDWORDS)->SubItems();
    const auto &qsos = Button(cmd::ID_ACTIONS_SENDQSO)->SubItems();
    ASSERT_EQ(words.size(), 30u);
    ASSERT_EQ(qsos.size(), 30u);

    // Collects the ids of both menus in one set, so an id shared within a menu or between the two
    // leaves fewer than 60.
    QSet<int> ids;
    for (int i = 0; i < 30; ++i) {
        const QString n = QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0'));
        EXPECT_EQ(words[i]->text(), QStringLiteral("w%1.txt").arg(n));
        EXPECT_EQ(qsos[i]->text(), QStringLiteral("q%1.txt").arg(n));
        ids << words[i]->Id() << qsos[i]->Id();

        words[i]->trigger();
        EXPECT_EQ(Upper(), QStringLiteral("W%1").arg(n)) << "word file " << i;
        EXPECT_FALSE(Session()._bSending);

        // A QSO file runs until Stop; the Stop command comes from the event
        // queue once the file's line has been sent twice.
        const QString twice = QStringLiteral("Q%1Q%1").arg(n);
        QTimer stopper;
        stopper.setInterval(1);
        // Capturing by reference works because twice is declared before stopper and so outlives it
        // within the iteration.
        QObject::connect(&stopper, &QTimer::timeout, [&] {
            if (Upper().startsWith(twice)) {
                stopper.stop();
                h.GetRibbon().SendCommand(cmd::ID_ACTIONS_STOPCW);
            }
        });
        stopper.start();
        qsos[i]->trigger();
        // Covers a run that ended before the timer saw the text twice; no late tick may send Stop
        // into the checks or the next file.
        stopper.stop();
        // Compares the start only, as more of the file may be sent before the Stop takes effect.
        EXPECT_TRUE(Upper().startsWith(QStringLiteral("Q%1Q%1").arg(n))) << "QSO file " << i;
        EXPECT_FALSE(Session()._bSending);
    }
    EXPECT_EQ(ids.size(), 60);
}

TEST_F(MaterialWindowTest, WordFileLinesRunTogetherAndStopEndsInsideTheFile)
{
    Write(QStringLiteral("Word Files/fox.txt"), "THE QUICK\nBROWN FOX\n");
    Write(QStringLiteral("Word Files/long list.v2.txt"), "CQ TEST DE W1AW\nMORE WORDS\n");
    StartWithSound();
    const auto &items = Button(cmd::ID_ACTIONS_SENDWORDS)->SubItems();
    ASSERT_EQ(items.size(), 2u);
    items[0]->trigger();
    // The line break adds no space: QUICK and BROWN join, while the spaces inside the lines stay.
    EXPECT_EQ(Upper(), QStringLiteral("THE QUICKBROWN FOX"));
    EXPECT_EQ(Sent(), QStringLiteral("THE QUICKBROWN FOX"));

    // The first run left 16 sounded letters in the log. Without clearing, the limit of 5 would be
    // reached at once and Sent() would include the first file.
    h.audioLog.buffers.clear();
    h.messages.answer = IMessageBox::Yes;
    StopAfterCharacters(5);
    items[1]->trigger();
    EXPECT_EQ(Sent(), QStringLiteral("CQ TES"));
    // C, Q, T, E and S are the five characters that sounded, but the pane shows just the finished
    // word and its space, not the word cut off by Stop.
    EXPECT_EQ(Upper(), QStringLiteral("CQ "));
    EXPECT_FALSE(Session()._bSending);
}

TEST_F(MaterialWindowTest, QsoTokensThroughTheWindow)
{
    Write(QStringLiteral("QSO Files/tokens.txt"), "^AR^K ^ARX\n");
    StartWithSound();
    // A QSO file repeats until stopped, so this hook is what lets trigger() return.
    StopAfterCharacters(2);
    Button(cmd::ID_ACTIONS_SENDQSO)->SubItems().at(0)->trigger();
    // The pane keeps the tokens as spelled, while the audio checked below holds the letters K and
    // X alone.
    EXPECT_EQ(Upper(), QStringLiteral("^AR^K^K^ARXX"));  // ^K swallows the space
    EXPECT_EQ(Sent(), QStringLiteral("KX"));
}

TEST_F(MaterialWindowTest, SendTextFileAsksWithTheDialogAndSendsTheChosenFile)
{
    Write(QStringLiteral("Übung 1.2.txt"), "Hello world\n\nMore\n");
    StartWithSound();
    QStringList filters;
    // Queued before the command because the dialog blocks inside it; the timer fires in the
    // dialog's own event loop.
    QTimer::singleShot(0, [&] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        filters = dialog->nameFilters();
        dialog->selectFile(QDir::current().filePath(QStringLiteral("Übung 1.2.txt")));
        // QFileDialog declares accept() protected; calling it through QDialog, where it is public,
        // still reaches the override.
        static_cast<QDialog *>(dialog)->accept();
    });
    h.GetRibbon().SendCommand(cmd::ID_ACTIONS_SENDTEXTFILE);
    EXPECT_EQ(filters, QStringList{QStringLiteral("Text Files(Ansi) (*.txt)")});
    // The empty line ends the run, so "More" is not sent. The final space is the pause after the
    // line.
    EXPECT_EQ(Sent(), QStringLiteral("HELLO WORLD "));
    EXPECT_EQ(Upper().trimmed(), QStringLiteral("Hello world"));
    EXPECT_FALSE(Session()._bSending);
}

// A disk error part-way through the chosen file: what came before it is sent,
// the learner is told once that the file could not be read to its end, and
// the run ends as at the end of the file.
TEST_F(MaterialWindowTest, SendTextFileSaysOnceThatTheFileCouldNotBeReadToItsEnd)
{
    const QString path = QDir::current().filePath(QStringLiteral("book.txt"));
    // The two short lines are 6 + 5 = 11 bytes; the 120000 bytes after them make the file too long
    // to be taken in by a small first read.
    Write(path, "CQ DE\nTEST\n" + QByteArray("EEEEE\n").repeated(20000));
    StartWithSound();
    QTimer::singleShot(0, [&] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        dialog->selectFile(path);
        ASSERT_TRUE(syscallfaults::Target(path));
        syscallfaults::Current().readBytesBeforeError = 11;  // the first two lines
        static_cast<QDialog *>(dialog)->accept();
    });
    h.GetRibbon().SendCommand(cmd::ID_ACTIONS_SENDTEXTFILE);
    // Disarmed before the checks, since a failing ASSERT would leave the test with the fault still
    // set.
    syscallfaults::Clear();
    EXPECT_EQ(Sent(), QStringLiteral("CQ DE TEST "));
    EXPECT_EQ(Upper(), QStringLiteral("CQ DE\nTEST\n"));
    ASSERT_EQ(h.messages.shown.size(), 1u);
    EXPECT_EQ(h.messages.shown[0].text,
              QStringLiteral("\"%1\" could not be read to its end.").arg(QDir::toNativeSeparators(path)));
    EXPECT_EQ(h.messages.shown[0].caption, QStringLiteral("Morse Trainer"));
    EXPECT_FALSE(Session()._bSending);
    EXPECT_EQ(h.Frame().ActivityPane()->text(), QStringLiteral("Idle"));
}

TEST_F(MaterialWindowTest, SendCallsLinesTheCopyUp)
{
    // A list of one call makes the random draw predictable.
    Write(QStringLiteral("lotw-user-activity.csv"), "W1AW,2023-01-01,12:00:00\n");
    StartWithSound();
    h.onAudioWrite = [this] {
        // The count stays at 2 while silence is written, so the empty pane is what limits the
        // typing to one time.
        if (ToneBuffers() == 2 && Lower().isEmpty())
            h.View().SetLowerText(QStringLiteral("W1"));
        if (ToneBuffers() == 4)
            h.Practice().Commands().Execute(cmd::ID_ACTIONS_STOPCW);
    };
    h.GetRibbon().SendCommand(cmd::ID_BT_SEND_CALLS);
    EXPECT_EQ(Upper(), QStringLiteral("W1AW "));
    // The two letters not typed are filled in as underscores, which keeps the copy as wide as
    // W1AW.
    EXPECT_EQ(Lower(), QStringLiteral("W1__ "));
    EXPECT_FALSE(Session()._bSending);
}

TEST_F(MaterialWindowTest, TypeAndHearHearsABurstOfTwoHundredKeysInOrder)
{
    StartWithSound();
    h.GetRibbon().SendCommand(cmd::ID_TYPEHEAR);
    ASSERT_TRUE(Session()._bTypeAndHear);
    PaneEdit *lower = h.View().LowerPane();
    QString keys;
    // 7 and 26 share no factor, so the keys run A, H, O, V, C and on through all 26 letters before
    // repeating; a swapped or lost key shows up.
    for (int i = 0; i < 200; ++i)
        keys += QChar(u'A' + (i * 7) % 26);
    for (const QChar c : keys) {
        const int key = Qt::Key_A + (c.unicode() - u'A');
        // Posting queues all 400 events before one is handled, so later releases are waiting while
        // earlier letters sound. The queue owns and deletes the events.
        QCoreApplication::postEvent(lower, new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier, QString(c)));
        QCoreApplication::postEvent(lower, new QKeyEvent(QEvent::KeyRelease, key, Qt::NoModifier, QString(c)));
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(Sent(), keys);
    EXPECT_EQ(Lower(), keys);
    EXPECT_TRUE(Upper().isEmpty());
    h.GetRibbon().SendCommand(cmd::ID_ACTIONS_STOPCW);
    EXPECT_FALSE(Session()._bTypeAndHear);
}

TEST_F(MaterialWindowTest, MissingFoldersGiveEmptyMenusAndBadFilesEndIdle)
{
    Write(QStringLiteral("Word Files/empty.txt"), "");
    // The length is given because the data contains zero bytes, at which a plain C string would
    // end.
    Write(QStringLiteral("Word Files/binary.bin"), QByteArray("\x00\x01\x02\xff\xfe\n\x00\x00", 8));
    ASSERT_TRUE(h.Start());
    EXPECT_TRUE(Button(cmd::ID_ACTIONS_SENDQSO)->SubItems().empty());
    h.messages.answer = IMessageBox::Yes;
    for (RibbonMenuItem *item : Button(cmd::ID_ACTIONS_SENDWORDS)->SubItems()) {
        item->trigger();
        EXPECT_FALSE(Session()._bSending) << item->text().toStdString();
    }
    // The menu item outlives its file, so triggering it now tries a file that can no longer be
    // opened.
    QFile::remove(QStringLiteral("Word Files/empty.txt"));
    Button(cmd::ID_ACTIONS_SENDWORDS)->SubItems().back()->trigger();
    EXPECT_FALSE(Session()._bSending);
}
}  // namespace
