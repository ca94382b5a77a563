// The practice view inside the started window: panes, font stepping, Clear
// Screen, key releases, command enabling, splitter height and the Device and
// Tranceiver lists.
#include "engine/CWTransmitter.h"
#include "shell/CChildView.h"
#include "shell/CMainFrame.h"
#include "shell/CTelvaroApp.h"
#include "shell/PaneEdit.h"
#include "shell/PracticeController.h"
#include "shell/SpliterCtr.h"
#include "shell/ribbon/Ribbon.h"
#include "shell/ribbon/RibbonButton.h"
#include "shell/ribbon/RibbonCheckBox.h"
#include "shell/ribbon/RibbonComboBox.h"
#include "support/AppHarness.h"
#include "support/GuiTestEnvironment.h"
#include "training/CommandIds.h"
#include "training/OutputChoice.h"
#include "training/PracticeSession.h"
#include "training/PracticeSettings.h"
#include "training/QtProfileStore.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFontInfo>
#include <QLabel>
#include <QMimeData>
#include <QTest>
#include <QTextCursor>
#include <cmath>
#include <gtest/gtest.h>

// Each test starts the whole application through the harness, acts on it by commands, key events
// or direct changes to the session, and reads the outcome from the widgets, the settings store and
// the harness's records of message boxes and device opens. What the program reads at start, such
// as stored settings and device names, has to be set before Start(). Stop() followed by Start() on
// the same harness stands for a restart: the settings written before it are read again, and the
// audio log goes on growing across it.
static auto *const gui = ::testing::AddGlobalTestEnvironment(new guitest::GuiTestEnvironment);

namespace {
// There is no SetUp() that starts the program, because many tests must first write settings or
// fill the port and device lists. Each test calls Start() itself when its preparation is done.
class ViewTest : public ::testing::Test {
protected:
    // Writes through a short-lived store of its own on the harness's settings path. The tests call
    // it while the program is not running, so the value is in place when the next Start() reads
    // it.
    void WriteSetting(const QString &section, const QString &key, const QString &value)
    {
        QtProfileStore(h.SettingsPath()).WriteProfileString(section, key, value);
    }
    // The default "<absent>" tells a missing key from one stored with empty text. A test that
    // expects QString() therefore requires that the key was written as empty, not just that it has
    // no value.
    QString StoredText(const QString &section, const QString &key)
    {
        return QtProfileStore(h.SettingsPath()).GetProfileString(section, key, QStringLiteral("<absent>"));
    }
    RibbonComboBox *List(int id) { return h.GetRibbon().FindLast<RibbonComboBox>(id); }
    // Looks at the first ribbon element with this id. Qt's isEnabled() is also false when a parent
    // widget is disabled, so a disabled panel counts as a disabled command.
    bool Enabled(int id)
    {
        QWidget *w = h.GetRibbon().GetElementsByID(id).at(0)->Widget();
        return w->isEnabled();
    }

    // GoogleTest builds a new fixture for each test, so recorded messages, opens and device lists
    // do not carry over from one test to the next.
    AppHarness h;
};

TEST_F(ViewTest, PanesShareTheHeavyFontAtFourteenPoints)
{
    ASSERT_TRUE(h.Start());
    CChildView &view = h.View();
    // The height is kept as a negative pixel count, worked out from points and the screen's
    // resolution. At 96 dpi, 14 * 96 / 72 = 18.67, which rounds to 19 and is kept as -19.
    const int expected = -static_cast<int>(std::lround(14.0 * view.logicalDpiY() / 72.0));
    EXPECT_EQ(view.FontHeight(), expected);
    for (QWidget *pane : {static_cast<QWidget *>(view.UpperPane()), static_cast<QWidget *>(view.LowerPane())}) {
        // QFont::family() gives back the name that was asked for, even where that face is not
        // installed. This check therefore holds on any machine, and the QFontInfo check below
        // looks at the face really found.
        EXPECT_EQ(pane->font().family(), QStringLiteral("Arial Black"));
        EXPECT_EQ(pane->font().weight(), QFont::Black);
        EXPECT_EQ(pane->font().pixelSize(), -expected);
    }
    EXPECT_FALSE(QFontInfo(view.LowerPane()->font()).family().isEmpty())
        << "a face is found, Arial Black or its substitute";
}

TEST_F(ViewTest, FontStepsTowardsZeroThenAlternates)
{
    ASSERT_TRUE(h.Start());
    CChildView &view = h.View();
    // One row: the height to start from, the command to repeat, and the height expected after each
    // repeat in turn.
    struct Case {
        int start;
        int command;
        std::vector<int> heights;
    };
    // Each step is 2. Increase moves away from zero, and from 0 itself it goes up: 0, 2, 4.
    // Decrease adds 2 to a negative height and subtracts 2 from zero or a positive one, so it
    // never comes to rest: odd heights end up swinging between -1 and 1, even ones between 0 and
    // -2.
    const std::vector<Case> cases = {
        {-19, cmd::ID_BT_DECREASE_FONTS, {-17, -15, -13, -11, -9, -7, -5, -3, -1, 1, -1, 1}},
        {-6, cmd::ID_BT_DECREASE_FONTS, {-4, -2, 0, -2, 0}},
        {-19, cmd::ID_BT_FONT_INCREASE, {-21, -23, -25}},
        {0, cmd::ID_BT_FONT_INCREASE, {2, 4, 6}},
        {3, cmd::ID_BT_DECREASE_FONTS, {1, -1, 1}},
    };
    for (const Case &c : cases) {
        // Sets the height directly, so a row does not depend on where the row before it ended.
        view.SetFontHeight(c.start);
        for (int expected : c.heights) {
            h.Frame().OnCmdMsg(c.command);
            // Stops at the first wrong height, since every later one in the row is counted from
            // it.
            ASSERT_EQ(view.FontHeight(), expected) << "from " << c.start;
            const QFont font = view.LowerPane()->font();
            // Qt reports a pixel size of -1 for a font whose size was not given in pixels, so
            // height 0 must not reach the font as a pixel size.
            if (expected == 0)
                EXPECT_EQ(font.pixelSize(), -1) << "0 is the default size";
            else
                EXPECT_EQ(font.pixelSize(), std::abs(expected));
            EXPECT_EQ(view.UpperPane()->font(), font);
            EXPECT_EQ(font.weight(), QFont::Black);
        }
    }
}

TEST_F(ViewTest, ClearScreenAsksOnlyWhenTheTextWasNotCompared)
{
    ASSERT_TRUE(h.Start());
    CChildView &view = h.View();
    PracticeSession &session = h.Practice().Session();

    // After a fresh start nothing is waiting to be compared, so these differing texts are cleared
    // without a question.
    view.SetUpperText(QStringLiteral("KMR"));
    view.SetLowerText(QStringLiteral("KMS"));
    h.Frame().OnCmdMsg(cmd::ID_BT_CLS);
    EXPECT_TRUE(h.messages.shown.empty());
    EXPECT_TRUE(view.UpperText().isEmpty());
    EXPECT_TRUE(view.LowerText().isEmpty());

    view.SetUpperText(QStringLiteral("KMR"));
    view.SetLowerText(QStringLiteral("KMS"));
    session._bCompared = false;
    // Any value but 0 will do here: it must survive the answer No and be reset by the answer Yes.
    session._iCurrentChar = 'R';
    h.messages.answer = IMessageBox::No;
    h.Frame().OnCmdMsg(cmd::ID_BT_CLS);
    ASSERT_EQ(h.messages.shown.size(), 1u);
    EXPECT_EQ(h.messages.shown[0].text, QStringLiteral("You Havent compared!\r\nContinue?"));
    EXPECT_EQ(h.messages.shown[0].caption, QStringLiteral("Morse Trainer"));
    EXPECT_EQ(h.messages.shown[0].icon, IMessageBox::Icon::Question);
    EXPECT_EQ(h.messages.shown[0].buttons, IMessageBox::Buttons::YesNo);
    EXPECT_EQ(view.UpperText(), QStringLiteral("KMR"));
    EXPECT_EQ(view.LowerText(), QStringLiteral("KMS"));
    EXPECT_EQ(session._iCurrentChar, 'R');

    // The refused clear left both texts and the flag as they were, so the same command asks again
    // and this time goes through.
    h.messages.answer = IMessageBox::Yes;
    h.Frame().OnCmdMsg(cmd::ID_BT_CLS);
    EXPECT_TRUE(view.UpperText().isEmpty());
    EXPECT_TRUE(view.LowerText().isEmpty());
    EXPECT_EQ(session._iCurrentChar, 0);
    EXPECT_FALSE(session._bCompared) << "clearing does not count as comparing";
}

TEST_F(ViewTest, LowerPaneTypesCapitalsAndReportsKeyReleases)
{
    ASSERT_TRUE(h.Start());
    CChildView &view = h.View();
    PracticeSession &session = h.Practice().Session();
    PaneEdit *lower = view.LowerPane();
    lower->setFocus();

    // The letters are sent in lower case, and the pane itself turns them into capitals. The
    // session keeps only the last key, so '?' is left after four clicks.
    QTest::keyClicks(lower, QStringLiteral("ab5?"));
    EXPECT_EQ(view.LowerText(), QStringLiteral("AB5?"));
    EXPECT_TRUE(session._bKeyEvent);
    EXPECT_EQ(session._KeyPressed, '?');

    // This also types a K into the pane, making it "AB5?K". The Backspace below takes that K away
    // again, which is why the text ends as "AB5?".
    QTest::keyClick(lower, Qt::Key_K);
    EXPECT_EQ(session._KeyPressed, 'K');
    QTest::keyClick(lower, Qt::Key_Shift);
    EXPECT_EQ(session._KeyPressed, 'K') << "a modifier alone is no answer";
    QTest::keyClick(lower, Qt::Key_Backspace);
    // Backspace does count as a key, unlike Shift, but it has no character. It replaces the K with
    // NoCharacterKey instead of leaving the old answer standing.
    EXPECT_EQ(session._KeyPressed, PaneEdit::NoCharacterKey);
    EXPECT_EQ(view.LowerText(), QStringLiteral("AB5?"));

    lower->moveCursor(QTextCursor::End);
    // Pasted text does not come in as single key presses, so its change to capitals is checked
    // separately.
    QApplication::clipboard()->setText(QStringLiteral("cq de"));
    lower->paste();
    EXPECT_EQ(view.LowerText(), QStringLiteral("AB5?CQ DE"));
}

TEST_F(ViewTest, UpperPaneShowsTextButTakesNoInput)
{
    ASSERT_TRUE(h.Start());
    CChildView &view = h.View();
    PaneEdit *upper = view.UpperPane();
    EXPECT_TRUE(upper->isReadOnly());
    EXPECT_EQ(upper->focusPolicy(), Qt::TabFocus) << "reached from the keyboard, never by a click";
    EXPECT_TRUE(upper->isEnabled()) << "shown in the normal colours";

    // Each call passes the whole text, longer than before. The part already shown keeps its colour
    // and the added part takes the current one: AB normal, CD grey, E normal.
    view.SetUpperText(QStringLiteral("AB"));
    view.SetUpperTextGrey(true);
    view.SetUpperText(QStringLiteral("ABCD"));
    view.SetUpperTextGrey(false);
    view.SetUpperText(QStringLiteral("ABCDE"));
    EXPECT_EQ(view.UpperText(), QStringLiteral("ABCDE"));
    auto colourAt = [upper](int position) {
        QTextCursor cursor(upper->document());
        // charFormat() describes the character before the cursor, so the cursor is set one past
        // the character in question.
        cursor.setPosition(position + 1);
        return cursor.charFormat().foreground().color();
    };
    EXPECT_NE(colourAt(1), PaneEdit::GreyColour());
    EXPECT_EQ(colourAt(2), PaneEdit::GreyColour());
    EXPECT_EQ(colourAt(3), PaneEdit::GreyColour());
    EXPECT_NE(colourAt(4), PaneEdit::GreyColour());

    view.SetLowerText(QStringLiteral("HELLO"));
    // The text has five characters, so the end 6 lies beyond it. The cursor must land at the end,
    // 5, with nothing selected.
    view.SetLowerSelection(5, 6);
    EXPECT_EQ(view.LowerPane()->textCursor().position(), 5);
    EXPECT_FALSE(view.LowerPane()->textCursor().hasSelection());
    // The end is exclusive: from 1 to 3 covers the characters at 1 and 2, "EL".
    view.SetLowerSelection(1, 3);
    EXPECT_EQ(view.LowerPane()->textCursor().selectedText(), QStringLiteral("EL"));
}

TEST_F(ViewTest, StartCommandsAreDisabledWhileSending)
{
    ASSERT_TRUE(h.Start());
    PracticeSession &session = h.Practice().Session();
    const std::vector<int> startCommands = {cmd::ID_ACTIONS_STARTCW,   cmd::ID_ACTIONS_SENDTEXTFILE,
                                            cmd::ID_ACTIONS_SENDWORDS, cmd::ID_ACTIONS_SENDQSO,
                                            cmd::ID_TYPEHEAR,          cmd::ID_BT_CLS,
                                            cmd::ID_BT_SEND_CALLS,     cmd::ID_BT_LESSON_DETAILS};
    const std::vector<int> alwaysEnabled = {
        cmd::ID_ACTIONS_STOPCW, cmd::ID_BT_FONT_INCREASE, cmd::ID_BT_DECREASE_FONTS, cmd::ID_CB_SCOUT,
        cmd::ID_CB_CW,          cmd::ID_CH_SAVE2FILE,     cmd::ID_CH_PRESHOW,        cmd::ID_CH_WAITBEFORENEXT,
        cmd::ID_CH_BEEPONERROR, cmd::ID_BT_SHOWMORSETABLE};

    // The buttons follow the session only when messages are pumped, so each change to the session
    // below needs another pump before the widgets are read.
    h.App().PumpMessages();
    for (int id : startCommands)
        EXPECT_TRUE(Enabled(id)) << id;

    session._bSending = true;
    h.App().PumpMessages();
    for (int id : startCommands)
        EXPECT_FALSE(Enabled(id)) << id;
    for (int id : alwaysEnabled)
        EXPECT_TRUE(Enabled(id)) << id;

    session._bSending = false;
    // Sending is switched off first, so that the lesson number alone decides about the details
    // button. Lesson 38 is the last with details and 39 the first without, while starting a lesson
    // stays possible for both.
    session._iLesson = 39;
    h.App().PumpMessages();
    EXPECT_FALSE(Enabled(cmd::ID_BT_LESSON_DETAILS)) << "special lessons have no details";
    EXPECT_TRUE(Enabled(cmd::ID_ACTIONS_STARTCW));
    session._iLesson = 38;
    h.App().PumpMessages();
    EXPECT_TRUE(Enabled(cmd::ID_BT_LESSON_DETAILS));
}

TEST_F(ViewTest, CheckBoxesShowTheSessionsFlags)
{
    ASSERT_TRUE(h.Start());
    PracticeSession &session = h.Practice().Session();
    // The two flags get opposite values, so boxes that were swapped or both stuck in one state
    // would show up.
    session._bShowAfterSent = false;
    session._bSave2File = true;
    h.App().PumpMessages();
    EXPECT_FALSE(h.GetRibbon().FindLast<RibbonCheckBox>(cmd::ID_CH_PRESHOW)->isChecked());
    EXPECT_TRUE(h.GetRibbon().FindLast<RibbonCheckBox>(cmd::ID_CH_SAVE2FILE)->isChecked());
}

TEST_F(ViewTest, SplitterHeightIsReadAndNeverWritten)
{
    WriteSetting(settingskeys::Settings, settingskeys::Splitter, QStringLiteral("200"));
    ASSERT_TRUE(h.Start());
    EXPECT_EQ(h.View().Splitter()->UpperHeight(), 200);
    // Moves the splitter away from the stored 200, so that a program that saved its height on
    // closing would change the setting.
    h.View().Splitter()->setSizes({320, 200});
    h.Stop();
    EXPECT_EQ(StoredText(settingskeys::Settings, settingskeys::Splitter), QStringLiteral("200"));
    ASSERT_TRUE(h.Start());
    EXPECT_EQ(h.View().Splitter()->UpperHeight(), 200);
    h.Stop();

    // A stored height that is too small is raised to the minimum of 10.
    WriteSetting(settingskeys::Settings, settingskeys::Splitter, QStringLiteral("3"));
    ASSERT_TRUE(h.Start());
    EXPECT_EQ(h.View().Splitter()->UpperHeight(), 10);
}

TEST_F(ViewTest, FirstStartSelectsTheFirstDeviceAndOpensNothing)
{
    h.serialPorts = {QStringLiteral("ttyUSB0")};
    ASSERT_TRUE(h.Start());
    RibbonComboBox *device = List(cmd::ID_CB_SCOUT);
    // The harness offers two devices unless a test sets its own: "Speakers" at index 0 and "USB
    // Headset" at index 1.
    EXPECT_EQ(device->GetCount(), 2);
    EXPECT_EQ(device->GetSelectedText(), QStringLiteral("Speakers"));
    // With no device stored, the first one is only shown as selected. Opening waits until there is
    // a stored or picked choice.
    EXPECT_TRUE(h.audioLog.opens.empty());

    RibbonComboBox *trx = List(cmd::ID_CB_CW);
    QStringList items;
    for (int i = 0; i < trx->GetCount(); ++i)
        items << trx->GetItem(i);
    // Each port adds two entries, one for each control line, after the fixed first one, so one
    // port gives three items. The key list is built the same way with its own two lines.
    EXPECT_EQ(items, (QStringList{"No TRX CW", "ttyUSB0 with RTS", "ttyUSB0 with DTR"}));
    EXPECT_EQ(trx->GetCurSel(), 0);
    RibbonComboBox *key = List(cmd::ID_CB_KEY);
    items.clear();
    for (int i = 0; i < key->GetCount(); ++i)
        items << key->GetItem(i);
    EXPECT_EQ(items, (QStringList{"No CW Key", "ttyUSB0 with CTS", "ttyUSB0 with DSR"}));
    EXPECT_EQ(key->GetCurSel(), 0);
}

// The serial lists show their first item at start and look for the ports
// when the learner first uses them, so a port that appears after the window
// opened (a USB adapter plugged in) is offered by a list not touched before.
TEST_F(ViewTest, SerialListsLookForThePortsWhenTheLearnerFirstUsesThem)
{
    ASSERT_TRUE(h.Start());
    // Set after Start() on purpose: the port did not exist when the window was built.
    h.serialPorts = {QStringLiteral("ttyUSB0")};
    RibbonComboBox *key = List(cmd::ID_CB_KEY);
    RibbonComboBox *trx = List(cmd::ID_CB_CW);
    EXPECT_EQ(key->Control()->currentText(), QStringLiteral("No CW Key"));
    EXPECT_EQ(trx->Control()->currentText(), QStringLiteral("No TRX CW"));

    // This one key press has to do both: fill the list first, then move from the fixed first item
    // to the port's first entry. Filling it too late would leave the key nowhere to go.
    QTest::keyClick(key->Control(), Qt::Key_Down);
    EXPECT_EQ(key->GetSelectedText(), QStringLiteral("ttyUSB0 with CTS"));
    EXPECT_EQ(key->Control()->count(), 3);

    // The Tranceiver list's popup lists the port from its first opening.
    trx->Control()->showPopup();
    EXPECT_EQ(trx->Control()->view()->model()->rowCount(), 3);
    trx->Control()->hidePopup();
    // Filling the list must not change the choice: the fixed first item is still selected.
    EXPECT_EQ(trx->GetSelectedText(), QStringLiteral("No TRX CW"));
    EXPECT_EQ(trx->GetItem(2), QStringLiteral("ttyUSB0 with DTR"));
}

TEST_F(ViewTest, StoredDeviceIsRestoredIgnoringCaseAndOpenedAt22050)
{
    WriteSetting(settingskeys::Settings, settingskeys::SoundCard, QStringLiteral("usb HEADSET"));
    ASSERT_TRUE(h.Start());
    // The list shows the device's own spelling, not the stored one.
    EXPECT_EQ(List(cmd::ID_CB_SCOUT)->GetSelectedText(), QStringLiteral("USB Headset"));
    // A sound device and a transceiver line exclude each other, so with a device restored the
    // other list has no selection at all, not even its "No TRX CW" item.
    EXPECT_EQ(List(cmd::ID_CB_CW)->GetCurSel(), -1);
    ASSERT_EQ(h.audioLog.opens.size(), 1u);
    EXPECT_EQ(h.audioLog.openRates[0], 22050);
    EXPECT_TRUE(h.Practice().Engine().IsSoundCardReady());
    h.Stop();

    WriteSetting(settingskeys::Settings, settingskeys::SoundCard, QStringLiteral("USB Headset"));
    ASSERT_TRUE(h.Start());
    // The log still holds the open from the first start, so the second start's entry is at index
    // 1. Its value, also 1, is the device's place in the list.
    ASSERT_EQ(h.audioLog.opens.size(), 2u);
    EXPECT_EQ(h.audioLog.opens[1], 1) << "the stored name opens its own device";
}

TEST_F(ViewTest, MissingStoredDeviceLeavesNoSelectionButIsStillOpened)
{
    WriteSetting(settingskeys::Settings, settingskeys::SoundCard, QStringLiteral("Gone Away"));
    ASSERT_TRUE(h.Start());
    EXPECT_EQ(List(cmd::ID_CB_SCOUT)->GetCurSel(), -1);
    // Only the attempt to open is checked here; the list shows no selection because no entry bears
    // the stored name.
    EXPECT_EQ(h.audioLog.opens.size(), 1u);
}

TEST_F(ViewTest, PickingADeviceStoresItAndForgetsTheTransceiver)
{
    h.serialPorts = {QStringLiteral("ttyUSB0")};
    WriteSetting(settingskeys::Settings, settingskeys::CwPtt, QStringLiteral("ttyUSB0 with DTR"));
    ASSERT_TRUE(h.Start());
    EXPECT_EQ(List(cmd::ID_CB_CW)->GetSelectedText(), QStringLiteral("ttyUSB0 with DTR"));
    EXPECT_EQ(List(cmd::ID_CB_SCOUT)->GetCurSel(), -1);
    EXPECT_TRUE(h.Practice().Engine().IsSerialMode());

    RibbonComboBox *device = List(cmd::ID_CB_SCOUT);
    // Gives the Down key a known starting point, as the list had no selection: from item 0 it
    // lands on item 1.
    device->SelectItem(0);
    device->Control()->setFocus();
    QTest::keyClick(device->Control(), Qt::Key_Down);  // the learner picks "USB Headset"
    EXPECT_EQ(StoredText(settingskeys::Settings, settingskeys::SoundCard), QStringLiteral("USB Headset"));
    // The other setting is emptied, not left in place, so the next start finds only one of the two
    // choices.
    EXPECT_EQ(StoredText(settingskeys::Settings, settingskeys::CwPtt), QString());
    EXPECT_EQ(h.Practice().Output()._strSoundCard, QStringLiteral("USB Headset"));
    EXPECT_EQ(List(cmd::ID_CB_CW)->GetCurSel(), -1);
    ASSERT_FALSE(h.audioLog.openRates.empty());
    // A device picked by the learner opens at 44100, while one restored at start opens at 22050.
    EXPECT_EQ(h.audioLog.openRates.back(), 44100);
    EXPECT_EQ(h.audioLog.opens.back(), 1);
    EXPECT_FALSE(h.Practice().Engine().IsSerialMode());
}

TEST_F(ViewTest, PickingATransceiverEntryStoresItAndForgetsTheDevice)
{
    h.serialPorts = {QStringLiteral("ttyS3"), QStringLiteral("ttyUSB0")};
    WriteSetting(settingskeys::Settings, settingskeys::SoundCard, QStringLiteral("Speakers"));
    ASSERT_TRUE(h.Start());
    RibbonComboBox *trx = List(cmd::ID_CB_CW);
    ASSERT_TRUE(trx->SelectItem(QStringLiteral("ttyUSB0 with DTR")));
    // The selection was set in code, so the command is sent by hand to carry it out. The device
    // test above goes through a real key press instead.
    h.Frame().OnCmdMsg(cmd::ID_CB_CW);
    EXPECT_EQ(StoredText(settingskeys::Settings, settingskeys::CwPtt), QStringLiteral("ttyUSB0 with DTR"));
    EXPECT_EQ(StoredText(settingskeys::Settings, settingskeys::SoundCard), QString());
    EXPECT_TRUE(h.Practice().Output()._strSoundCard.isEmpty());
    EXPECT_EQ(List(cmd::ID_CB_SCOUT)->GetCurSel(), -1);
    EXPECT_TRUE(h.Practice().Engine().IsSerialMode());

    // The restart shows that the stored entry alone is enough to bring back serial mode and leave
    // the device list unselected.
    h.Stop();
    ASSERT_TRUE(h.Start());
    EXPECT_EQ(List(cmd::ID_CB_CW)->GetSelectedText(), QStringLiteral("ttyUSB0 with DTR"));
    EXPECT_TRUE(h.Practice().Engine().IsSerialMode());
    EXPECT_EQ(List(cmd::ID_CB_SCOUT)->GetCurSel(), -1);
}

TEST_F(ViewTest, DevicesAlikeInTheirFirst19CharactersEachOpenWhenPicked)
{
    // The first 19 characters, "Built-in Audio Digi", are the same in all three. A lookup that
    // compared no more than these would find the first device each time, so the test expects
    // indexes 1 and 2 and the full names in the settings.
    h.deviceNames = {QStringLiteral("Built-in Audio Digital Stereo (HDMI)"),
                     QStringLiteral("Built-in Audio Digital Stereo (HDMI 2)"),
                     QStringLiteral("Built-in Audio Digital Stereo (HDMI 3)")};
    ASSERT_TRUE(h.Start());
    RibbonComboBox *device = List(cmd::ID_CB_SCOUT);
    ASSERT_EQ(device->GetCurSel(), 0);
    device->Control()->setFocus();
    for (int expected : {1, 2}) {
        QTest::keyClick(device->Control(), Qt::Key_Down);  // the learner picks the next one
        ASSERT_FALSE(h.audioLog.opens.empty());
        EXPECT_EQ(h.audioLog.opens.back(), expected);
        EXPECT_EQ(StoredText(settingskeys::Settings, settingskeys::SoundCard), h.deviceNames[expected]);
    }
    h.Stop();

    // The next start selects and opens the device picked last.
    ASSERT_TRUE(h.Start());
    EXPECT_EQ(List(cmd::ID_CB_SCOUT)->GetCurSel(), 2);
    EXPECT_EQ(h.audioLog.opens.back(), 2);
    // The last open before the restart was also device 2, so the index alone would not prove a new
    // one. The rate does: picking opens at 44100, starting at 22050.
    EXPECT_EQ(h.audioLog.openRates.back(), 22050);
}

TEST_F(ViewTest, ADevicePluggedInAgainUnderANumberIsStillSelected)
{
    WriteSetting(settingskeys::Settings, settingskeys::SoundCard, QStringLiteral("USB Headset"));
    h.deviceNames = {QStringLiteral("Speakers"), QStringLiteral("USB Headset (2)")};
    ASSERT_TRUE(h.Start());
    // The stored name has no number, yet the entry with " (2)" added is taken as the same device.
    EXPECT_EQ(List(cmd::ID_CB_SCOUT)->GetSelectedText(), QStringLiteral("USB Headset (2)"));
    ASSERT_EQ(h.audioLog.opens.size(), 1u);
    EXPECT_EQ(h.audioLog.opens[0], 1);
}

TEST_F(ViewTest, AStoredSampleRateOutOfRangeOpensAtTheDefault)
{
    WriteSetting(settingskeys::Settings, settingskeys::SoundCard, QStringLiteral("Speakers"));
    WriteSetting(settingskeys::SoundCardSection, settingskeys::SampleRate, QStringLiteral("50000000"));
    ASSERT_TRUE(h.Start());
    ASSERT_EQ(h.audioLog.openRates.size(), 1u);
    EXPECT_EQ(h.audioLog.openRates[0], 22050);
    // The buffer is sized from the rate really used: 20 * 22050 = 441000, not 20 times the stored
    // number.
    EXPECT_EQ(h.Practice().Engine().SoundCard().Capacity(), 20u * 22050);

    RibbonComboBox *device = List(cmd::ID_CB_SCOUT);
    device->Control()->setFocus();
    QTest::keyClick(device->Control(), Qt::Key_Down);
    // The stored rate does not disturb a later pick either, and no message box appears in the
    // whole course.
    EXPECT_EQ(h.audioLog.openRates.back(), 44100);
    EXPECT_TRUE(h.messages.shown.empty());
}

TEST_F(ViewTest, StatusPanesShowTheirTextAtOnce)
{
    ASSERT_TRUE(h.Start());
    // No messages are pumped between setting the texts and reading them, so the panes must be up
    // to date when the calls return.
    h.View().ShowActivity(QStringLiteral("Random Characters"));
    h.View().ShowLessonTime(QStringLiteral("01:05"));
    EXPECT_EQ(h.Frame().ActivityPane()->text(), QStringLiteral("Random Characters"));
    EXPECT_EQ(h.Frame().LessonTimePane()->text(), QStringLiteral("01:05"));
    // The pane has to be at least as wide as its text needs, or the time would be cut off.
    EXPECT_GE(h.Frame().LessonTimePane()->width(), h.Frame().LessonTimePane()->sizeHint().width());
}

TEST_F(ViewTest, FocusGoesToTheLowerPane)
{
    ASSERT_TRUE(h.Start());
    // A Qt widget has the focus only while its window is the active one, so the frame is made
    // active first.
    QApplication::setActiveWindow(&h.Frame());
    // Focus given to the frame must be passed on to the lower pane; the call further down checks
    // the direct way to the same result.
    h.Frame().setFocus();
    EXPECT_TRUE(h.View().LowerPane()->hasFocus());
    h.View().FocusLowerPaneAndActivate();
    EXPECT_TRUE(h.View().LowerPane()->hasFocus());
}
}  // namespace
