// The whole window started with fakes at the platform edges: start-up with
// empty and hostile settings, the documents folder, looks stored and
// restored, the close rule, the frame's commands and the dialogs.
#include "shell/CChildView.h"
#include "shell/CMainFrame.h"
#include "shell/CTelvaroApp.h"
#include "shell/DeviceListCommands.h"
#include "shell/PaneEdit.h"
#include "shell/PracticeController.h"
#include "shell/SpliterCtr.h"
#include "shell/dlgSHowMorseCode.h"
#include "shell/ribbon/Ribbon.h"
#include "shell/ribbon/RibbonButton.h"
#include "shell/ribbon/RibbonComboBox.h"
#include "shell/ribbon/RibbonMenuItem.h"
#include "styles/LookCatalogue.h"
#include "support/AppHarness.h"
#include "support/GuiTestEnvironment.h"
#include "support/ModalWatch.h"
#include "training/CommandIds.h"
#include "training/PracticeSession.h"
#include "training/PracticeSettings.h"
#include "training/QtProfileStore.h"

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QStatusBar>
#include <QStyle>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <set>
#include <thread>

// Each test plants its settings file or fake answers in an AppHarness, calls Start(), then drives
// the frame, the ribbon or the session and checks what comes out. Results are read from the live
// window, from the messages and addresses the harness records, and from the settings file itself,
// opened a second time. Whatever start-up reads has to be planted before Start(), since later
// changes would miss it. The environment is registered while statics are initialised, ahead of the
// test run as GoogleTest requires, and GoogleTest owns and deletes it.
static auto *const gui = ::testing::AddGlobalTestEnvironment(new guitest::GuiTestEnvironment);

namespace {
// GoogleTest builds a new fixture for each test, so no harness is shared between tests. Start() is
// left to the test bodies because many of them must prepare the harness first.
class AppTest : public ::testing::Test {
protected:
    // Looks the entry up anew on each call, so a test that stops and starts the application does
    // not go on using an item of the earlier window.
    RibbonMenuItem *MenuItem(int id) { return h.GetRibbon().FindLast<RibbonMenuItem>(id); }
    // Opens a separate store on the same path, so a check sees what has reached the file and not a
    // value the application merely holds in memory.
    QtProfileStore StoredSettings() const { return QtProfileStore(h.SettingsPath()); }

    AppHarness h;
};

TEST_F(AppTest, FirstStartCreatesTheDocumentsFolderAndShowsTheDefaults)
{
    ASSERT_TRUE(h.Start());
    CMainFrame &frame = h.Frame();
    EXPECT_TRUE(frame.isVisible());
    EXPECT_EQ(frame.windowTitle(), QStringLiteral("Telvaro"));
    EXPECT_EQ(QCoreApplication::organizationName(), QStringLiteral("Marlund"));
    EXPECT_EQ(QCoreApplication::applicationName(), QStringLiteral("Telvaro"));

    const QString docFolder = QDir(h.DocumentsPath()).filePath(QStringLiteral("Telvaro"));
    EXPECT_EQ(h.App()._strDocFolder, docFolder);
    EXPECT_TRUE(QDir(docFolder).exists());

    EXPECT_EQ(h.App()._iAppLook, cmd::ID_VIEW_APPLOOK_WINDOWS10);
    EXPECT_EQ(frame.Visuals().CurrentScheme(), QStringLiteral("office365"));
    // The comparison works both ways: the Windows 10 entry must be checked and the other Style
    // entries must not be.
    for (int id : looks::StyleMenuIds())
        EXPECT_EQ(MenuItem(id)->isChecked(), id == cmd::ID_VIEW_APPLOOK_WINDOWS10) << id;

    EXPECT_EQ(frame.ActivityPane()->text(), QStringLiteral("Idle"));
    EXPECT_EQ(frame.LessonTimePane()->text(), QStringLiteral("Lesson Time"));
    EXPECT_EQ(h.View().Splitter()->UpperHeight(), 140);
    EXPECT_TRUE(h.messages.shown.empty());
    EXPECT_TRUE(h.audioLog.opens.empty()) << "no device is opened before the learner picks one";
}

TEST_F(AppTest, SecondStartWithTheFolderPresentGoesOn)
{
    // The assertion also proves the folder was not there before, as QDir::mkdir returns false for
    // an existing one. For the same reason start-up must not take a plain mkdir failure for an
    // error.
    ASSERT_TRUE(QDir(h.DocumentsPath()).mkdir(QStringLiteral("Telvaro")));
    ASSERT_TRUE(h.Start());
    EXPECT_TRUE(h.Frame().isVisible());
    EXPECT_TRUE(h.App()._strDocFolder.endsWith(QStringLiteral("/Telvaro")));
}

TEST_F(AppTest, WithoutADocumentsFolderNothingIsCreated)
{
    h.noDocumentsFolder = true;
    ASSERT_TRUE(h.Start());
    EXPECT_TRUE(h.App()._strDocFolder.isEmpty());
    EXPECT_FALSE(QDir(h.DocumentsPath()).exists(QStringLiteral("Telvaro")));
    // With an empty documents path, joining the folder name would give the relative path
    // "Telvaro", which lands in the working directory; hence the look there as well.
    EXPECT_FALSE(QDir(QDir::currentPath()).exists(QStringLiteral("Telvaro")));
}

TEST_F(AppTest, StartsWithAnUnreadableSettingsFile)
{
    // The length is passed because the bytes contain a NUL: taken as a C string, the array would
    // end after 11 bytes.
    QByteArray garbage("\xff\xfe[SETTINGS\x00\x01 = = \n[[[\n", 20);
    // The filler has no line break, so the file ends in one line of more than 4096 bytes.
    garbage += QByteArray(4096, '\x7f');
    h.WriteSettingsFile(garbage);
    ASSERT_TRUE(h.Start());
    // The values expected from here on are the defaults: the same look and splitter height as on a
    // first start with no file.
    EXPECT_EQ(h.App()._iAppLook, cmd::ID_VIEW_APPLOOK_WINDOWS10);
    EXPECT_EQ(h.Practice().Session()._iSpeed, 25);
    EXPECT_EQ(h.View().Splitter()->UpperHeight(), 140);
    EXPECT_EQ(h.Frame().ActivityPane()->text(), QStringLiteral("Idle"));
}

TEST_F(AppTest, ASettingsFileWithAMalformedLineKeepsEveryReadableValue)
{
    // The bad line stands before LESSON, so reading 7 back shows that parsing goes on after it
    // instead of stopping there.
    const QByteArray planted("[SETTINGS]\nSOUNDCARD=Speakers\nSPEED=30\nSPEEDEFF=15\nTONEFRQ=700\n"
                             "a line that is no setting\nLESSON=7\n");
    h.WriteSettingsFile(planted);
    ASSERT_TRUE(h.Start());
    PracticeSession &session = h.Practice().Session();
    EXPECT_EQ(session._iSpeed, 30);
    EXPECT_EQ(session._iSpeedEff, 15);
    EXPECT_EQ(session._iToneFrq, 700);
    EXPECT_EQ(session._iLesson, 7);
    EXPECT_EQ(h.GetRibbon().FindLast<RibbonComboBox>(cmd::ID_CB_SCOUT)->GetSelectedText(), QStringLiteral("Speakers"));

    // Run once after start-up and once after a change, so both writes are held to the same rule:
    // no planted value may be lost. The fallbacks passed to the getters, 0 and an empty string,
    // differ from the expected values, so a key missing from the file fails the check.
    auto expectStored = [&](const char *when, const QString &soundCard) {
        SCOPED_TRACE(when);
        const QtProfileStore stored = StoredSettings();
        // The planted file had such a line, so this holds only once the file has been written
        // again without it.
        EXPECT_FALSE(stored.HasUnparsableLines());
        EXPECT_EQ(stored.GetProfileString(settingskeys::Settings, settingskeys::SoundCard, {}), soundCard);
        EXPECT_EQ(stored.GetProfileInt(settingskeys::Settings, settingskeys::Speed, 0), 30);
        EXPECT_EQ(stored.GetProfileInt(settingskeys::Settings, settingskeys::SpeedEff, 0), 15);
        EXPECT_EQ(stored.GetProfileInt(settingskeys::Settings, settingskeys::ToneFrq, 0), 700);
        EXPECT_EQ(stored.GetProfileInt(settingskeys::Settings, settingskeys::Lesson, 0), 7);
        // The look was not in the planted file; finding it there shows that start-up itself stores
        // settings.
        EXPECT_EQ(stored.GetInt(settingskeys::ApplicationLook, 0), cmd::ID_VIEW_APPLOOK_WINDOWS10);
    };
    expectStored("after start-up", QStringLiteral("Speakers"));

    // The learner picks the other device.
    RibbonComboBox *device = h.GetRibbon().FindLast<RibbonComboBox>(cmd::ID_CB_SCOUT);
    // The key goes to the real control, so the pick travels the same way as a learner's. One step
    // down from "Speakers" reaches "USB Headset".
    device->Control()->setFocus();
    QTest::keyClick(device->Control(), Qt::Key_Down);
    expectStored("after a device pick", QStringLiteral("USB Headset"));

    QFile backup(h.SettingsPath() + QStringLiteral(".bak"));
    ASSERT_TRUE(backup.open(QIODevice::ReadOnly));
    // Compared after the second write as well, so the backup must still be the file as it was
    // planted and not a copy of the first rewritten one.
    EXPECT_EQ(backup.readAll(), planted);
}

TEST_F(AppTest, StartsWithHostileValues)
{
    // The values cover different kinds of damage: negative and zero numbers, text where a number
    // belongs, a lesson far out of range, a 5000-character name and a path in place of a port. The
    // window must still open.
    h.WriteSettingsFile(QByteArrayLiteral("[SETTINGS]\n"
                                          "SPLITTER=-500\n"
                                          "SPEED=-7\n"
                                          "SPEEDEFF=0\n"
                                          "TONEFRQ=banana\n"
                                          "LESSON=99999\n"
                                          "LESSONLENGTH=-3\n"
                                          "CHARSEQUNCMODE=77\n"
                                          "SOUNDCARD=\"") +
                        QByteArray(5000, 'x') +
                        QByteArrayLiteral("\"\nCWPTT=../../etc/passwd with RTS\n"
                                          "[SOUNDCARD]\nSAMPLERATE=-44100\n"
                                          "[Workspace]\nApplicationLook=2147483647\n"));
    ASSERT_TRUE(h.Start());
    // Only a lower bound is asked for: -500 must not reach the splitter as it stands, or the upper
    // pane would vanish.
    EXPECT_GE(h.View().Splitter()->UpperHeight(), 10);
    // -7 gives way to 25, the speed also expected when the file cannot be read at all. The lesson
    // 99999 likewise becomes 0 and is not cut to the highest lesson.
    EXPECT_EQ(h.Practice().Session()._iSpeed, 25);
    EXPECT_EQ(h.Practice().Session()._iLesson, 0);
    // An unknown look is the fallback: Office 2007 drawing, no Style entry chosen.
    EXPECT_EQ(h.App()._iAppLook, 2147483647);
    // Only the family is compared, because which Office 2007 colours the fallback uses depends on
    // the one chosen last.
    EXPECT_TRUE(h.Frame().Visuals().CurrentScheme().startsWith(QStringLiteral("office2007")));
    for (int id : looks::StyleMenuIds())
        EXPECT_FALSE(MenuItem(id)->isChecked()) << id;
    // The stored device is not in the list: no selection.
    EXPECT_EQ(h.GetRibbon().FindLast<RibbonComboBox>(cmd::ID_CB_SCOUT)->GetCurSel(), -1);
}

TEST_F(AppTest, ChosenLookIsStoredAndRestored)
{
    ASSERT_TRUE(h.Start());
    MenuItem(cmd::ID_VIEW_APPLOOK_OFF_2007_AQUA)->trigger();
    EXPECT_EQ(h.App()._iAppLook, cmd::ID_VIEW_APPLOOK_OFF_2007_AQUA);
    // Checked before Stop(), so the look must be stored at the moment it is chosen and not first
    // when the application ends.
    EXPECT_EQ(StoredSettings().GetInt(settingskeys::ApplicationLook, 0), cmd::ID_VIEW_APPLOOK_OFF_2007_AQUA);
    // The id and the stored value are already right when trigger() returns; the check marks are
    // looked at only after the waiting messages have been handled.
    h.App().PumpMessages();
    EXPECT_TRUE(MenuItem(cmd::ID_VIEW_APPLOOK_OFF_2007_AQUA)->isChecked());
    EXPECT_FALSE(MenuItem(cmd::ID_VIEW_APPLOOK_WINDOWS10)->isChecked());

    // The second start runs over the same settings file, so the look can come back only from what
    // the first run stored there.
    h.Stop();
    ASSERT_TRUE(h.Start());
    EXPECT_EQ(h.App()._iAppLook, cmd::ID_VIEW_APPLOOK_OFF_2007_AQUA);
    EXPECT_EQ(h.Frame().Visuals().CurrentScheme(), QStringLiteral("office2007-aqua"));
    EXPECT_TRUE(MenuItem(cmd::ID_VIEW_APPLOOK_OFF_2007_AQUA)->isChecked());
}

TEST_F(AppTest, StoredClassicLookStartsInItsStyle)
{
    // The temporary store is destroyed at the end of the statement, so it is gone before Start()
    // reads the file.
    QtProfileStore(h.SettingsPath()).WriteInt(settingskeys::ApplicationLook, cmd::ID_VIEW_APPLOOK_OFF_2007_BLACK);
    ASSERT_TRUE(h.Start());
    EXPECT_EQ(h.Frame().Visuals().CurrentScheme(), QStringLiteral("office2007-black"));
    EXPECT_TRUE(MenuItem(cmd::ID_VIEW_APPLOOK_OFF_2007_BLACK)->isChecked());
}

TEST_F(AppTest, EveryLookIsDrawnDifferentlyAndSwitchesTheRibbonAsListed)
{
    ASSERT_TRUE(h.Start());
    CMainFrame &frame = h.Frame();
    Ribbon &ribbon = h.GetRibbon();
    std::set<QString> windowColours;
    for (const looks::Look &look : looks::All()) {
        frame.ApplyLook(look.id);
        SCOPED_TRACE(look.id);
        EXPECT_EQ(StoredSettings().GetInt(settingskeys::ApplicationLook, 0), look.id);
        // Window colour and style sheet are joined into one key, so two looks may share either of
        // them but not both. Two equal keys would fall together in the set and leave it smaller
        // than the catalogue.
        windowColours.insert(QApplication::palette().color(QPalette::Window).name() + frame.styleSheet());
        EXPECT_EQ(ribbon.IsWindows7Look(), look.windows7Appearance);
    }
    EXPECT_EQ(windowColours.size(), looks::All().size());

    // Windows 7 gives the application button its image; the Office 2007 looks keep it.
    frame.ApplyLook(cmd::ID_VIEW_APPLOOK_WINDOWS_7);
    EXPECT_TRUE(ribbon.ApplicationButtonHasImage());
    EXPECT_EQ(ribbon.ApplicationButtonSize(), QSize(45, 45));
    // The order matters: the image is set by Windows 7 just before, so finding it here shows that
    // an Office 2007 look leaves it alone. Windows 10 then takes it away, and the button goes from
    // 45 to 56 wide.
    frame.ApplyLook(cmd::ID_VIEW_APPLOOK_OFF_2007_BLUE);
    EXPECT_TRUE(ribbon.ApplicationButtonHasImage());
    EXPECT_FALSE(ribbon.IsWindows7Look());
    frame.ApplyLook(cmd::ID_VIEW_APPLOOK_WINDOWS10);
    EXPECT_FALSE(ribbon.ApplicationButtonHasImage());
    EXPECT_EQ(ribbon.ApplicationButtonSize(), QSize(56, 45));

    // The fallback keeps the Office 2007 colours chosen last.
    frame.ApplyLook(cmd::ID_VIEW_APPLOOK_OFF_2007_SILVER);
    // Going through Windows 10 first shows that the Office 2007 colours are remembered apart from
    // the current look: 212 then leads back to silver, not to the look just left.
    frame.ApplyLook(cmd::ID_VIEW_APPLOOK_WINDOWS10);
    frame.ApplyLook(212);
    EXPECT_EQ(frame.Visuals().CurrentScheme(), QStringLiteral("office2007-silver"));
}

// The looks draw the ribbon's many controls through the window's style; only
// the tab row and the status bar (and the key tips) are drawn through a style
// sheet, in every look, so the window does not pay for one on each control.
// The panels' text still takes each look's colours: in the Black look, panel
// text is #f0f0f0 and disabled panel text lies half way to the panel face
// #4b4b4b, at #9d9d9d.
TEST_F(AppTest, OnlyTheTabRowAndTheStatusBarAreDrawnThroughAStyleSheet)
{
    ASSERT_TRUE(h.Start());
    CMainFrame &frame = h.Frame();
    QWidget *tabRow = frame.findChild<QWidget *>(QStringLiteral("RibbonTabRow"));
    ASSERT_NE(tabRow, nullptr);
    // Climbs through the parents because a style sheet set on a widget also applies to its
    // children: a label inside the status bar is allowed for the status bar's sake.
    auto sheetAllowed = [&](const QWidget *w) {
        for (const QWidget *p = w; p; p = p->parentWidget())
            if (p == tabRow || p == frame.statusBar() || p->objectName() == QStringLiteral("RibbonKeyTip"))
                return true;
        return false;
    };
    for (const looks::Look &look : looks::All()) {
        frame.ApplyLook(look.id);
        SCOPED_TRACE(look.id);
        int drawnBySheet = 0;
        for (const QWidget *w : frame.findChildren<QWidget *>()) {
            // Qt gives a widget reached by a sheet a style of this internal class. The class is
            // not public, so it is recognised by its name through inherits().
            if (!w->style()->inherits("QStyleSheetStyle"))
                continue;
            ++drawnBySheet;
            EXPECT_TRUE(sheetAllowed(w)) << w->metaObject()->className() << " " << w->objectName().toStdString();
        }
        // Without this count the loop would also pass if no widget had a sheet at all.
        EXPECT_GT(drawnBySheet, 0) << "the tab row and the status bar keep their sheets";
    }

    frame.ApplyLook(cmd::ID_VIEW_APPLOOK_OFF_2007_BLACK);
    const QLabel *title = frame.findChild<QLabel *>(QStringLiteral("RibbonPanelTitle"));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->palette().color(QPalette::Active, QPalette::WindowText).name(), QStringLiteral("#f0f0f0"));
    // For each channel, (240 + 75) / 2 = 157.5, cut to 157, which is 0x9d.
    EXPECT_EQ(title->palette().color(QPalette::Disabled, QPalette::WindowText).name(), QStringLiteral("#9d9d9d"));
}

TEST_F(AppTest, CloseWhileSendingOnlyStops)
{
    ASSERT_TRUE(h.Start());
    CMainFrame &frame = h.Frame();
    PracticeSession &session = h.Practice().Session();
    // The flag is set by hand and no lesson runs, so the close rule is tested without any sound
    // output.
    session._bSending = true;
    // close() returns false when the window refuses the close event. That refusal lowered the
    // flag, so it has to be raised again before Exit is tried.
    EXPECT_FALSE(frame.close());
    EXPECT_TRUE(frame.isVisible());
    EXPECT_FALSE(session._bSending) << "the close ran Stop Sending";
    EXPECT_TRUE(session._bMustStop);

    // Exit takes the same road.
    session._bSending = true;
    frame.OnCmdMsg(cmd::ID_APP_EXIT);
    EXPECT_TRUE(frame.isVisible());
    EXPECT_FALSE(session._bSending);

    // The same call now succeeds, because nothing is being sent any more.
    EXPECT_TRUE(frame.close());
    EXPECT_FALSE(frame.isVisible());
}

TEST_F(AppTest, ClosingDuringALessonStopsItAndTheNextCloseEnds)
{
    h.messages.answer = IMessageBox::Yes;
    ASSERT_TRUE(h.Start());
    CMainFrame &frame = h.Frame();
    auto *device = h.GetRibbon().FindLast<RibbonComboBox>(cmd::ID_CB_SCOUT);
    // Selecting the item is followed by a direct call of the handler, so that the session takes up
    // the device before the lesson starts.
    device->SelectItem(0);
    h.Practice().DeviceLists().OnCbScout();

    int buffers = 0;
    // Each flag starts as the opposite of what is expected, so the checks below fail if the third
    // buffer never comes.
    bool startEnabledWhileSending = true, stopEnabledWhileSending = false, closeKeptWindow = false;
    QString activityWhileSending;
    // Runs from inside the lesson, each time a buffer is written. It acts on the third write only,
    // so the lesson is well under way and close() is asked for once. OnIdle() comes before the
    // buttons are read because their enabled state is brought up to date there.
    h.onAudioWrite = [&] {
        if (++buffers != 3)
            return;
        h.App().OnIdle();
        startEnabledWhileSending = h.GetRibbon().FindLast<RibbonButton>(cmd::ID_ACTIONS_STARTCW)->isEnabled();
        stopEnabledWhileSending = h.GetRibbon().FindLast<RibbonButton>(cmd::ID_ACTIONS_STOPCW)->isEnabled();
        activityWhileSending = frame.ActivityPane()->text();
        closeKeptWindow = !frame.close() && frame.isVisible();
    };
    // The call returns only when the lesson is over, so whatever has to happen during sending must
    // be done by the hook set above.
    frame.OnCmdMsg(cmd::ID_ACTIONS_STARTCW);  // runs until the close stops it

    // More than three is allowed, as further buffers may be written before the stop takes effect.
    EXPECT_GE(buffers, 3);
    EXPECT_FALSE(startEnabledWhileSending);
    EXPECT_TRUE(stopEnabledWhileSending);
    EXPECT_EQ(activityWhileSending, QStringLiteral("Random Characters"));
    EXPECT_TRUE(closeKeptWindow);
    EXPECT_FALSE(h.Practice().Session()._bSending);
    EXPECT_EQ(frame.ActivityPane()->text(), QStringLiteral("Idle"));
    // A further idle pass is needed before Start is seen enabled again.
    h.App().OnIdle();
    EXPECT_TRUE(h.GetRibbon().FindLast<RibbonButton>(cmd::ID_ACTIONS_STARTCW)->isEnabled());
    EXPECT_TRUE(frame.close());
}

TEST_F(AppTest, AcceleratorsStartAndStop)
{
    h.deviceNames = {};  // no sound device to play on
    ASSERT_TRUE(h.Start());
    CMainFrame &frame = h.Frame();
    frame.activateWindow();
    // Shortcuts work only in the active window, so the keys must not be sent before the window
    // system has made it so.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&frame));
    QWidget *lower = h.View().LowerPane();
    lower->setFocus();

    // No output to be had: Start Lesson asks for one.
    QTest::keyClick(lower, Qt::Key_Return, Qt::ControlModifier);
    ASSERT_EQ(h.messages.shown.size(), 1u);
    EXPECT_EQ(h.messages.shown[0].text, QStringLiteral("Please Select Output Sound Device!"));
    EXPECT_TRUE(h.View().LowerText().isEmpty()) << "Ctrl+Enter types nothing";

    h.Practice().Session()._bSending = true;
    QTest::keyClick(lower, Qt::Key_S, Qt::ControlModifier);
    EXPECT_FALSE(h.Practice().Session()._bSending);
    EXPECT_TRUE(h.Practice().Session()._bMustStop);
}

TEST_F(AppTest, HelpWebSupportAndErrorReportOpenTheirStoredAddresses)
{
    {
        // The inner block ends the store's life before Start(), so the application finds the
        // finished file.
        QtProfileStore store(h.SettingsPath());
        store.WriteProfileString(QStringLiteral("LINKS"), QStringLiteral("HELPURL"),
                                 QStringLiteral("https://help.example.net/telvaro"));
        store.WriteProfileString(QStringLiteral("LINKS"), QStringLiteral("WEBURL"),
                                 QStringLiteral("https://cw.example.net/"));
        store.WriteProfileString(QStringLiteral("LINKS"), QStringLiteral("SUPPORTURL"),
                                 QStringLiteral("https://cw.example.net/forum"));
        store.WriteProfileString(QStringLiteral("LINKS"), QStringLiteral("SUPPORTEMAIL"),
                                 QStringLiteral("cw@example.net"));
    }
    ASSERT_TRUE(h.Start());
    CMainFrame &frame = h.Frame();
    // The order of the commands fixes the order of openedUrls: Help is entry 0 and the error
    // report entry 3.
    for (int id : {cmd::ID_HELP, cmd::ID_FILE_WEBLOCATION, cmd::ID_FILE_TECHNICALSUPPORT, cmd::ID_FILE_ERRORREPORT})
        frame.OnCmdMsg(id);
    ASSERT_EQ(h.openedUrls.size(), 4u);
    EXPECT_EQ(h.openedUrls[0], QUrl(QStringLiteral("https://help.example.net/telvaro")));
    EXPECT_EQ(h.openedUrls[1], QUrl(QStringLiteral("https://cw.example.net/")));
    EXPECT_EQ(h.openedUrls[2], QUrl(QStringLiteral("https://cw.example.net/forum")));

    const QUrl mail = h.openedUrls[3];
    EXPECT_EQ(mail.scheme(), QStringLiteral("mailto"));
    EXPECT_EQ(mail.path(), QStringLiteral("cw@example.net"));
    // Compared in decoded form, so the test does not depend on how spaces and line breaks are
    // escaped in the address.
    EXPECT_EQ(mail.query(QUrl::FullyDecoded),
              QStringLiteral("subject=Telvaro Error Report&body=Describe here the problem you have.\r\n\r\n"));
    EXPECT_TRUE(h.messages.shown.empty());
}

TEST_F(AppTest, WithoutStoredAddressesHelpShowsTheManualAndTheOthersSayThereIsNone)
{
    // No placeholder address is ever opened: it would fail without a word.
    ASSERT_TRUE(h.Start());
    CMainFrame &frame = h.Frame();
    frame.OnCmdMsg(cmd::ID_HELP);
    // The command has already returned while the manual is visible, so its window does not block
    // the main one.
    const auto manuals = frame.findChildren<QDialog *>(QStringLiteral("ManualWindow"));
    ASSERT_EQ(manuals.size(), 1);
    EXPECT_TRUE(manuals[0]->isVisible());
    auto *page = manuals[0]->findChild<QPlainTextEdit *>();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->toPlainText(), h.manualText);
    EXPECT_TRUE(h.messages.shown.empty());

    struct Case {
        int id;
        const char *says;
    };
    const Case cases[] = {{cmd::ID_FILE_WEBLOCATION, "no web site"},
                          {cmd::ID_FILE_TECHNICALSUPPORT, "no support forum"},
                          {cmd::ID_FILE_ERRORREPORT, "no address for error reports"}};
    for (const Case &c : cases) {
        // Cleared for each case, so the single message found belongs to the command just sent.
        h.messages.shown.clear();
        frame.OnCmdMsg(c.id);
        ASSERT_EQ(h.messages.shown.size(), 1u) << c.says;
        EXPECT_TRUE(h.messages.shown[0].text.contains(QString::fromLatin1(c.says)))
            << h.messages.shown[0].text.toStdString();
        EXPECT_EQ(h.messages.shown[0].buttons, IMessageBox::Buttons::Ok);
    }
    EXPECT_TRUE(h.openedUrls.empty());
}

TEST_F(AppTest, HelpWithoutAnInstalledManualSaysSo)
{
    // Help tries three things in turn: a stored address, the manual, then a message. With neither
    // address nor manual, only the message is left.
    h.manualText.clear();
    ASSERT_TRUE(h.Start());
    h.Frame().OnCmdMsg(cmd::ID_HELP);
    ASSERT_EQ(h.messages.shown.size(), 1u);
    EXPECT_TRUE(h.messages.shown[0].text.contains(QStringLiteral("manual is not installed")));
    EXPECT_TRUE(h.openedUrls.empty());
    EXPECT_TRUE(h.Frame().findChildren<QDialog *>(QStringLiteral("ManualWindow")).isEmpty());
}

TEST_F(AppTest, LiveUpdateIsNotImplemented)
{
    ASSERT_TRUE(h.Start());
    h.Frame().OnCmdMsg(cmd::ID_FILE_LIVEUPDATE);
    ASSERT_EQ(h.messages.shown.size(), 1u);
    EXPECT_EQ(h.messages.shown[0].text, QStringLiteral("Not Implemented Yet!!!"));
    EXPECT_EQ(h.messages.shown[0].icon, IMessageBox::Icon::Error);
    EXPECT_EQ(h.messages.shown[0].buttons, IMessageBox::Buttons::Ok);
    EXPECT_TRUE(h.openedUrls.empty());
}

TEST_F(AppTest, MorseTablesOpenSideBySideAndCloseWithTheWindow)
{
    ASSERT_TRUE(h.Start());
    h.Frame().OnCmdMsg(cmd::ID_BT_SHOWMORSETABLE);
    // The second command must open another table and not just bring the first one forward.
    h.Frame().OnCmdMsg(cmd::ID_BT_SHOWMORSETABLE);
    const auto tables = h.Frame().findChildren<dlgSHowMorseCode *>();
    ASSERT_EQ(tables.size(), 2);
    // QPointer turns null when its object is destroyed. The plain pointers in the list would
    // dangle after Stop() and could not be checked.
    QPointer<dlgSHowMorseCode> first = tables[0];
    EXPECT_TRUE(first->isVisible());
    EXPECT_FALSE(first->isModal());
    EXPECT_EQ(first->windowTitle(), QStringLiteral("Morse Code"));
    h.Stop();
    EXPECT_TRUE(first.isNull());
}

TEST_F(AppTest, AboutIsAModalBoxWithTheVersion)
{
    ASSERT_TRUE(h.Start());
    QString title, text;
    bool modal = false;
    // Set up before the click, because a modal box can hold click() until it is closed. The
    // callback copies what it needs first and accepts the dialog last, which lets the click
    // return.
    ModalWatch watch([&](QWidget *box) {
        auto *dialog = qobject_cast<QDialog *>(box);
        if (!dialog)
            return false;
        title = box->windowTitle();
        modal = box->isModal();
        for (QLabel *label : box->findChildren<QLabel *>())
            text += label->text();
        dialog->accept();
        return true;
    });
    h.GetRibbon().FindLast<RibbonButton>(cmd::ID_APP_ABOUT)->click();
    EXPECT_TRUE(watch.Handled()) << "no About box came";
    EXPECT_FALSE(watch.TimedOut());
    EXPECT_EQ(title, QStringLiteral("About Telvaro"));
    EXPECT_TRUE(modal);
    EXPECT_TRUE(text.contains(QStringLiteral("Telvaro, Version 1.0")));
}

TEST_F(AppTest, EveryWindowControlHasAnAccessibleName)
{
    ASSERT_TRUE(h.Start());
    for (QWidget *w : h.Frame().findChildren<QWidget *>()) {
        // Leaves out widgets that are hidden inside the frame, such as those on a page not shown.
        if (!w->isVisibleTo(&h.Frame()))
            continue;
        // inherits() also matches derived classes, so the ribbon's own buttons and boxes are
        // covered through their Qt base classes.
        if (w->inherits("QAbstractButton") || w->inherits("QComboBox") || w->inherits("QTextEdit") ||
            w->inherits("QSplitter") || w->inherits("QStatusBar")) {
            EXPECT_FALSE(w->accessibleName().isEmpty())
                << w->metaObject()->className() << " " << w->objectName().toStdString();
        }
    }
    // The status panes are read by the text they show, with a description.
    QAccessibleInterface *activity = QAccessible::queryAccessibleInterface(h.Frame().ActivityPane());
    QAccessibleInterface *lessonTime = QAccessible::queryAccessibleInterface(h.Frame().LessonTimePane());
    // Both pointers are asserted first because they are dereferenced right below. Qt keeps
    // ownership of the interfaces, so they are not deleted here.
    ASSERT_TRUE(activity && lessonTime);
    EXPECT_EQ(activity->text(QAccessible::Name), QStringLiteral("Idle"));
    EXPECT_EQ(activity->text(QAccessible::Description), QStringLiteral("Activity"));
    EXPECT_EQ(lessonTime->text(QAccessible::Name), QStringLiteral("Lesson Time"));
    EXPECT_EQ(lessonTime->text(QAccessible::Description), QStringLiteral("Lesson time"));
}
}  // namespace

// Three parts, one for each way a wait can end. Each bounds both the time taken and the number of
// waits: the time shows what ended the sleep, the number shows that it slept at all.
TEST_F(AppTest, WaitMessagesSleepsUntilAnEventAWakeUpOrTheDeadline)
{
    using Clock = std::chrono::steady_clock;
    auto seconds = [](Clock::duration d) { return std::chrono::duration<double>(d).count(); };
    ASSERT_TRUE(h.Start());
    CTelvaroApp &app = h.App();
    QApplication::setCursorFlashTime(0);  // no blinking cursor's timer to end a wait
    QCoreApplication::processEvents();

    // A wake-up from another thread (the sound card's) ends the sleep; what
    // the start left queued may end a wait or two first.
    Clock::time_point start = Clock::now();
    std::atomic<bool> woke{false};
    // The flag is raised before WakeUp(). The other way round, the loop could wake, find it still
    // down and go back to sleep for up to 20 seconds.
    std::thread waker([&app, &woke] {
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        woke = true;
        app.WakeUp();
    });
    int waits = 0;
    // The cap of 1000 ends the loop even if WaitMessages() returns at once each time. The checks
    // inside do not leave the test early, because returning with the thread not joined would end
    // the whole program.
    while (!woke && waits < 1000) {
        // The deadline lies 20 seconds ahead, far beyond the 150 ms of the waker, so finishing in
        // under 10 seconds means that the deadline did not end the wait.
        EXPECT_TRUE(app.WaitMessages(Clock::now() + std::chrono::seconds(20)));
        ++waits;
    }
    // Taken before join(), so the time the thread needs to finish is not counted.
    const double woken = seconds(Clock::now() - start);
    waker.join();
    EXPECT_LT(waits, 20) << "the wait slept, it did not spin";
    // 10 ms less than the thread's sleep, as a margin for the clock.
    EXPECT_GE(woken, 0.14);
    EXPECT_LT(woken, 10.0) << "the wake-up did not end the wait";

    // An event is dispatched by the wait it ends.
    bool fired = false;
    QTimer::singleShot(100, [&fired] { fired = true; });
    start = Clock::now();
    // Nothing else handles events in this loop, so the timer can fire only if WaitMessages()
    // dispatches it.
    while (!fired && Clock::now() - start < std::chrono::seconds(20))
        app.WaitMessages(Clock::now() + std::chrono::seconds(20));
    EXPECT_TRUE(fired);
    EXPECT_GE(seconds(Clock::now() - start), 0.09);

    // With nothing at all, the deadline ends it: a few sleeps, not a spin.
    start = Clock::now();
    const Clock::time_point deadline = start + std::chrono::milliseconds(300);
    waits = 0;
    while (Clock::now() < deadline && waits < 1000) {
        // The same fixed deadline is passed again each time, so an early return does not push the
        // end further away.
        EXPECT_TRUE(app.WaitMessages(deadline));
        ++waits;
    }
    EXPECT_LT(waits, 20);
    EXPECT_LT(seconds(Clock::now() - deadline), 5.0);
    // The flash time belongs to the whole application and would otherwise stay at 0 for the tests
    // that follow.
    QApplication::setCursorFlashTime(1000);
}

namespace {

// Uses its own harness instead of the fixture, and must block the settings path before the start.
TEST(AppSettingsTest, SettingsThatCannotBeSavedAreSaidOnceInTheStatusBar)
{
    AppHarness h;
    // The settings file's place is taken by a folder: nothing can be stored.
    ASSERT_TRUE(QDir().mkpath(h.SettingsPath()));
    ASSERT_TRUE(h.Start());
    QLabel *activity = h.Frame().ActivityPane();
    EXPECT_TRUE(activity->text().startsWith(QStringLiteral("Settings cannot be saved: ")))
        << activity->text().toStdString();
    EXPECT_TRUE(activity->text().contains(QStringLiteral("is not a file"))) << activity->text().toStdString();
    EXPECT_TRUE(h.messages.shown.empty());

    // The window keeps working with the values in memory, and says it once.
    h.Practice().Session().OnActionsStopcw();
    ASSERT_EQ(activity->text(), QStringLiteral("Idle"));
    auto *speed = h.GetRibbon().FindLast<RibbonComboBox>(cmd::ID_CB_SPEED);
    ASSERT_TRUE(speed->SelectItem(QStringLiteral("40")));
    // Selecting the entry is not enough; the command carries the new speed to the session. The
    // speed must change although it cannot be stored, and the pane must stay at "Idle".
    h.GetRibbon().SendCommand(cmd::ID_CB_SPEED);
    EXPECT_EQ(h.Practice().Session()._iSpeed, 40);
    EXPECT_EQ(activity->text(), QStringLiteral("Idle"));
}

}  // namespace
