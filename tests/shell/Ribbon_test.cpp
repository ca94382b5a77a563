// The ribbon on its own: contents, list and edit-box operations, sub-items,
// command states, key tips and accessible names, and how its panels shrink,
// collapse and grow back with the width.
#include "shell/RibbonDefinition.h"
#include "shell/ribbon/Ribbon.h"
#include "shell/ribbon/RibbonButton.h"
#include "shell/ribbon/RibbonCategory.h"
#include "shell/ribbon/RibbonCheckBox.h"
#include "shell/ribbon/RibbonComboBox.h"
#include "shell/ribbon/RibbonEditBox.h"
#include "shell/ribbon/RibbonMenuItem.h"
#include "shell/ribbon/RibbonPanel.h"
#include "support/GuiTestEnvironment.h"
#include "training/CommandIds.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QSignalSpy>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <gtest/gtest.h>
#include <map>
#include <set>

// Checks a ribbon filled by ribbondefinition::Build inside a real QMainWindow, comparing its
// elements with literal tables and then driving it with clicks, keys and resizes. RibbonTest makes
// a fresh window and ribbon for each test, so items added or states set in one test do not reach
// the next. Commands are observed through a spy on Ribbon::commandTriggered, whose first argument
// is the element id. RibbonFitTest adds resizing and compares the panel modes that result with the
// measured widths, while the mode choice itself is tested as plain arithmetic without a window.
// The environment registered here must exist before the tests run, hence the static initialiser;
// GoogleTest owns it.
static auto *const gui = ::testing::AddGlobalTestEnvironment(new guitest::GuiTestEnvironment);

namespace {
using Kind = RibbonElement::Kind;

// Base fixture: GoogleTest constructs a new one for each test, so tests may change the ribbon
// freely without undoing it.
class RibbonTest : public ::testing::Test {
protected:
    // The ribbon is filled before it is put in the window, and the window is shown last, so that
    // tests can rely on visibility, focus and laid-out geometry. The host name passed to Build
    // turns up again in the Web Location tooltip, so the two must change together.
    void SetUp() override
    {
        window = std::make_unique<QMainWindow>();
        ribbon = new Ribbon(window.get());
        ribbondefinition::Build(*ribbon, QStringLiteral("telvaro.example.org"));
        window->setMenuWidget(ribbon);
        window->resize(1400, 500);
        window->show();
    }

    // Finds an element by id as type T. The check is EXPECT, not ASSERT, because ASSERT can only
    // be used in functions returning void; after a failure the null pointer still goes back to the
    // caller, and most callers dereference it at once.
    template <class T>
    T *Last(int id) const
    {
        T *element = ribbon->FindLast<T>(id);
        EXPECT_NE(element, nullptr) << "no element " << id;
        return element;
    }

    // Owns the whole widget tree, including the ribbon.
    std::unique_ptr<QMainWindow> window;
    // Not owned here: the ribbon is a child of the window and is destroyed with it, so it must not
    // be deleted separately.
    Ribbon *ribbon = nullptr;
};

// One row of the table below: the id, caption and kind of an element at a given position.
struct ExpectedElement {
    int id;
    const char *text;
    Kind kind;
};

// Compares the flat element list with the table position by position, then the panel names by
// category. Inserting an element in the definition therefore needs a row at the same place here.
TEST_F(RibbonTest, HoldsEveryElementInRibbonOrder)
{
    using namespace cmd;
    // Captions keep their ampersands, which mark the mnemonic letter in Qt menus, as in E&xit.
    const std::vector<ExpectedElement> expected = {
        {ID_FILE_LIVEUPDATE, "Live Update", Kind::MenuItem},
        {ID_FILE_WEBLOCATION, "Web Location", Kind::MenuItem},
        {ID_FILE_ERRORREPORT, "Send Error Report", Kind::MenuItem},
        {ID_FILE_TECHNICALSUPPORT, "Technical Support", Kind::MenuItem},
        {ID_APP_EXIT, "E&xit", Kind::MenuItem},
        {ID_FILE_NEW, "New", Kind::Button},
        {ID_FILE_OPEN, "Open", Kind::Button},
        {ID_FILE_SAVE, "Save", Kind::Button},
        {ID_FILE_PRINT_DIRECT, "Quick Print", Kind::Button},
        {ID_ACTIONS_STARTCW, "Start Lesson", Kind::Button},
        {ID_BT_SEND_CALLS, "Send Calls", Kind::Button},
        {ID_ACTIONS_SENDTEXTFILE, "Send Text File", Kind::Button},
        {ID_ACTIONS_SENDWORDS, "Send Words", Kind::Button},
        {ID_ACTIONS_SENDQSO, "Send QSO", Kind::Button},
        {ID_TYPEHEAR, "Type and Hear", Kind::Button},
        {ID_ACTIONS_STOPCW, "Stop Sending", Kind::Button},
        {ID_ACTIONS_COMPARETEXT, "Compare Text", Kind::Button},
        {ID_BT_CLS, "Clear Screen", Kind::Button},
        {ID_BT_SHOWMORSETABLE, "Show Morse Table", Kind::Button},
        {ID_CH_SAVE2FILE, "Save to .wav file", Kind::CheckBox},
        {ID_CB_SPEED, "Speed (WPM)", Kind::ComboBox},
        {ID_CB_EFFECTIVESPEED, "Effective Speed", Kind::ComboBox},
        {ID_SP_TONEFRQ, "Tone Frequency", Kind::EditBox},
        {ID_CB_SCOUT, "Device", Kind::ComboBox},
        {ID_CB_CW, "Tranceiver", Kind::ComboBox},
        {ID_CB_KEY, "Key", Kind::ComboBox},
        {ID_CB_LESSONS, "Lesson No", Kind::ComboBox},
        {ID_CB_CHARMODE, "Char Mode", Kind::ComboBox},
        {ID_LESSONLENGTH_TIME, "Lesson Length(min)", Kind::EditBox},
        {ID_BT_LESSON_DETAILS, "Lesson Details", Kind::Button},
        {ID_CH_WAITBEFORENEXT, "Wait Before Next", Kind::CheckBox},
        {ID_CH_PRESHOW, "Show After", Kind::CheckBox},
        {ID_CH_BEEPONERROR, "Beep On Error", Kind::CheckBox},
        {ID_BT_FONT_INCREASE, "Increase Fonts", Kind::Button},
        {ID_BT_DECREASE_FONTS, "Decrease Fonts", Kind::Button},
        // Category "Training".
        {ID_BT_SEND_PRACTICE, "Send Practice", Kind::Button},
        {ID_CB_SENDTEXT, "Text to Send", Kind::ComboBox},
        {ID_CB_READDECODED, "Read Decoded", Kind::ComboBox},
        {ID_CH_BANDCONDITIONS, "Band Conditions", Kind::CheckBox},
        {ID_SP_SNR, "SNR (dB)", Kind::EditBox},
        {ID_SP_QSB, "QSB (dB)", Kind::EditBox},
        {ID_CH_QRM, "QRM", Kind::CheckBox},
        {ID_SP_QRN, "QRN (/min)", Kind::EditBox},
        {ID_SP_JITTER, "Jitter (%)", Kind::EditBox},
        {ID_BT_PROGRESS, "Progress", Kind::Button},
        {ID_CH_FAVOURWEAK, "Favour Weak Characters", Kind::CheckBox},
        {ID_CH_COURSEMODE, "Course Mode", Kind::CheckBox},
        {ID_CH_ALIGNEDSCORING, "Aligned Scoring", Kind::CheckBox},
        {ID_BT_LISTENING_FILE, "Make Listening File…", Kind::Button},
        {ID_BT_HEAR_TABLE, "Hear the Table", Kind::Button},
        {ID_BT_INSTANT_RECOGNITION, "Instant Recognition", Kind::Button},
        {ID_CB_RECOGNITION_ITEMS, "Items", Kind::ComboBox},
        {ID_SP_RECOGNITION_GAP, "Gap (ms)", Kind::EditBox},
        {ID_SP_RECOGNITION_LIMIT, "Time Limit (ms)", Kind::EditBox},
        {ID_BT_PILEUP, "Pileup", Kind::Button},
        {ID_SP_PILEUP_MINUTES, "Minutes", Kind::EditBox},
        {ID_SP_PILEUP_ACTIVITY, "Activity", Kind::EditBox},
        {ID_CH_PILEUP_BREAKIN, "Break-in", Kind::CheckBox},
        {ID_CB_PILEUP_MYCALL, "My Call", Kind::ComboBox},
        {ID_CB_PILEUP_EXCHANGE, "Exchange", Kind::ComboBox},
        {ID_SP_EXACTSPEED, "Exact Speed", Kind::EditBox},
        {ID_SP_EXACTSPEEDEFF, "Exact Effective Speed", Kind::EditBox},
        {ID_CH_STANDARDSPACING, "Standard Spacing", Kind::CheckBox},
        {ID_CB_GROUPLENGTH, "Group Length", Kind::ComboBox},
        {ID_CH_HIDESENTTEXT, "Hide Sent Text", Kind::CheckBox},
        {ID_SP_VOLUME, "Volume (dB)", Kind::EditBox},
        {ID_VIEW_APPLOOK_OFF_2007_BLUE, "Office 2007 (&Blue Style)", Kind::MenuItem},
        {ID_VIEW_APPLOOK_OFF_2007_BLACK, "Office 2007 (B&lack Style)", Kind::MenuItem},
        {ID_VIEW_APPLOOK_OFF_2007_SILVER, "Office 2007 (&Silver Style)", Kind::MenuItem},
        {ID_VIEW_APPLOOK_OFF_2007_AQUA, "Office 2007 (&Aqua Style)", Kind::MenuItem},
        {ID_VIEW_APPLOOK_WINDOWS_7, "Win&dows 7", Kind::MenuItem},
        {ID_VIEW_APPLOOK_WINDOWS10, "Office 365", Kind::MenuItem},
        {ID_HELP, "Help", Kind::Button},
        {ID_APP_ABOUT, "About", Kind::Button},
    };
    const auto &elements = ribbon->Elements();
    // Stops the test on a different count, since the loop below indexes both lists with the same
    // i.
    ASSERT_EQ(elements.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(expected[i].text);
        EXPECT_EQ(elements[i]->Id(), expected[i].id);
        // The table must be read as UTF-8: the caption of Make Listening File ends in an ellipsis
        // character, which Latin-1 decoding would turn into three others.
        EXPECT_EQ(elements[i]->Text(), QString::fromUtf8(expected[i].text));
        EXPECT_EQ(elements[i]->GetKind(), expected[i].kind);
    }
    // Elements are looked up by id, so two check boxes sharing one could not be told apart. This
    // stops the build if these two ever become equal.
    static_assert(ID_CH_BEEPONERROR != ID_CH_SAVE2FILE);

    // Home holds the lessons' panels, Training the rest, each in this order.
    const std::vector<std::pair<QString, QStringList>> categories = {
        {QStringLiteral("Home"), {"Actions", "CW", "Lesson", "View"}},
        {QStringLiteral("Training"),
         {"Sending", "Conditions", "Progress", "Scoring", "Listening", "Recognition", "Pileup", "Timing", "Copying"}},
    };
    // Fatal, because the loop uses c as an index into the expected categories.
    ASSERT_EQ(ribbon->CategoryCount(), int(categories.size()));
    for (int c = 0; c < ribbon->CategoryCount(); ++c) {
        EXPECT_EQ(ribbon->CategoryName(c), categories[c].first);
        QStringList names;
        for (const RibbonPanel *panel : ribbon->Category(c)->Panels())
            names << panel->Name();
        EXPECT_EQ(names, categories[c].second);
    }
    RibbonCategory *training = ribbon->Category(1);
    // Samples some controls and checks that their widgets really sit under the Training page. The
    // name lists above would not notice a control put in the wrong category.
    for (int id : {ID_BT_SEND_PRACTICE, ID_CB_SENDTEXT, ID_CH_BANDCONDITIONS, ID_SP_JITTER, ID_BT_PROGRESS,
                   ID_CH_FAVOURWEAK, ID_CH_COURSEMODE})
        EXPECT_TRUE(training->isAncestorOf(ribbon->GetElementsByID(id).front()->Widget())) << id;
    EXPECT_TRUE(Last<RibbonButton>(ID_BT_SEND_CALLS)->IsLarge());
}

// Checks the state straight after Build, before anything has filled or selected the lists. An
// empty item list in the table means that the definition itself must add nothing to that list.
TEST_F(RibbonTest, ListsAndEditBoxesHaveTheirWidthsRangesAndItems)
{
    using namespace cmd;
    struct ListSpec {
        int id;
        int widthPx;
        QStringList items;
        bool editable;
    };
    // The speeds run from 15 to 90 in steps of 5, both ends included: (90 - 15) / 5 + 1 = 16
    // items.
    QStringList speeds;
    for (int wpm = 15; wpm <= 90; wpm += 5)
        speeds << QString::number(wpm);
    const std::vector<ListSpec> lists = {
        {ID_CB_SPEED, 50, speeds, false}, {ID_CB_EFFECTIVESPEED, 50, {}, false},
        {ID_CB_SCOUT, 108, {}, false},    {ID_CB_CW, 108, {QStringLiteral("RTS"), QStringLiteral("DTR")}, false},
        {ID_CB_KEY, 108, {}, true},       {ID_CB_SENDTEXT, 140, {}, false},
        {ID_CB_LESSONS, 108, {}, false},  {ID_CB_CHARMODE, 108, {QStringLiteral("KOCH"), QStringLiteral("MFJ")}, false},
    };
    for (const ListSpec &wanted : lists) {
        SCOPED_TRACE(wanted.id);
        RibbonComboBox *list = Last<RibbonComboBox>(wanted.id);
        // Last has already reported a missing list, but carries on; this ends the test before the
        // pointer is used.
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->WidthPx(), wanted.widthPx);
        EXPECT_EQ(list->HasEditBox(), wanted.editable);
        QStringList items;
        for (int i = 0; i < list->GetCount(); ++i)
            items << list->GetItem(i);
        EXPECT_EQ(items, wanted.items);
        EXPECT_EQ(list->GetCurSel(), -1) << "the ribbon's lists start without a selection";
    }
    RibbonEditBox *tone = Last<RibbonEditBox>(ID_SP_TONEFRQ);
    EXPECT_EQ(tone->WidthPx(), 60);
    // The range is what Spin keeps to; the starting text 800 lies inside 600 to 1200.
    EXPECT_EQ(tone->RangeMin(), 600);
    EXPECT_EQ(tone->RangeMax(), 1200);
    EXPECT_EQ(tone->GetEditText(), QStringLiteral("800"));
    RibbonEditBox *length = Last<RibbonEditBox>(ID_LESSONLENGTH_TIME);
    EXPECT_EQ(length->WidthPx(), 70);
    EXPECT_EQ(length->RangeMin(), 1);
    EXPECT_EQ(length->RangeMax(), 30);
    EXPECT_EQ(length->GetEditText(), QStringLiteral("5"));
}

TEST_F(RibbonTest, TooltipsCarryTitleAndDescription)
{
    using namespace cmd;
    struct Tip {
        int id;
        const char *description;
        const char *title;
    };
    // Both strings are compared character for character, so even the space at the end of the Start
    // Lesson description counts.
    const std::vector<Tip> tips = {
        {ID_CB_SPEED, "Select the desired Speed to send morse code", "Morse Speed"},
        {ID_CB_EFFECTIVESPEED,
         "Sets the pause between each character. The right pause is the same as the sending speed", "Effective speed"},
        {ID_SP_TONEFRQ, "CW tone Frequency default(800Hz)", "Tone Frequency"},
        {ID_ACTIONS_STARTCW, "Start Sending CW ", "Start Lesson"},
        {ID_CB_CHARMODE, "Selects the character order for each lesson", "Character order"},
        {ID_CB_SCOUT, "Select the Appropriate Soundcard or serial Tranceiver interface to Send CW", "Soundcard Device"},
        {ID_FILE_LIVEUPDATE, "Check for new version", "Live Update"},
        {ID_FILE_TECHNICALSUPPORT, "Ask for Technical support about the program", "Technical support"},
        {ID_FILE_ERRORREPORT, "Send a Report for a bug by email", "Send Error Report"},
        {ID_FILE_WEBLOCATION, "Go To telvaro.example.org", "Web Location"},
        {ID_BT_LESSON_DETAILS, "Displays the Details (which chars) of the Selected Lesson", "Lesson Details"},
        {ID_TYPEHEAR,
         "Type in the Lower Window and you will hear the morse code.Helps to easily learn group letters like (S,H,5) or (D,B,6)",
         "Type and Hear"},
        {ID_BT_CLS, "Clear upper and lower window", "Clear Screen"},
        {ID_BT_SHOWMORSETABLE, "Show the Morse Table with symbols", "Morse Table"},
        {ID_CB_CW, "Select the Serial Pin that key the tranceiver's CW Key", "Traceiver Serial Pin"},
        {ID_CH_PRESHOW, "Show the Character just after sent", "Show After"},
        {ID_CH_WAITBEFORENEXT, "Send the Character, wait for the user to type it and continuew", "Wait Before Next"},
        {ID_CH_SAVE2FILE, "Saves all the lesson to .wav file", "Save Wav"},
        {ID_CB_KEY, "Select the Serial Pin that you connected a CW Key", "CW Key Pin"},
        {ID_CB_SENDTEXT,
         "A text to key in Send Practice: the lesson's characters or the words of a word file, shown in "
         "the upper window; Compare Text scores your decoded copy against it",
         "Text to Send"},
        {ID_APP_ABOUT, "Display program information, version number and copyright", "About"},
        {ID_APP_EXIT, "Quit the application; prompts to save documents", "Exit"},
        {ID_HELP, "Display Help", "Help"},
    };
    for (const Tip &tip : tips) {
        SCOPED_TRACE(tip.id);
        const auto elements = ribbon->GetElementsByID(tip.id);
        // Requires exactly one element for the id, so the checks on elements[0] cannot pass by
        // looking at one of several.
        ASSERT_EQ(elements.size(), 1u);
        EXPECT_EQ(elements[0]->ToolTipTitle(), QString::fromLatin1(tip.title));
        EXPECT_EQ(elements[0]->ToolTipDescription(), QString::fromLatin1(tip.description));
        // An element may have no widget, and then just its stored strings are checked. Where there
        // is one, the tooltip must contain the title among whatever else it shows, while the
        // accessible description must be the plain description and nothing more.
        if (QWidget *w = elements[0]->Widget()) {
            EXPECT_TRUE(w->toolTip().contains(QString::fromLatin1(tip.title)));
            EXPECT_EQ(w->accessibleDescription(), QString::fromLatin1(tip.description));
        }
    }
    // Elements without a string of their id show no tooltip.
    EXPECT_TRUE(Last<RibbonButton>(ID_ACTIONS_STOPCW)->toolTip().isEmpty());
    EXPECT_TRUE(Last<RibbonCheckBox>(ID_CH_BEEPONERROR)->toolTip().isEmpty());
}

// Separates changes made by code from choices made by the user: filling, selecting and clearing
// the list must stay silent, while a key press in the control must report the list's id once.
TEST_F(RibbonTest, ListOperationsNeverSendTheCommandButAChoiceDoes)
{
    // Records each commandTriggered emission from here on, so the counts below are running totals.
    QSignalSpy commands(ribbon, &Ribbon::commandTriggered);
    RibbonComboBox *device = Last<RibbonComboBox>(cmd::ID_CB_SCOUT);
    device->AddItem(QStringLiteral("Speakers"));
    device->AddItem(QStringLiteral("USB Headset"));
    device->AddItem(QStringLiteral("HDMI"));
    // Adding items to an empty list must not select the first one, which a plain QComboBox would
    // do.
    EXPECT_EQ(device->GetCurSel(), -1);

    device->SelectItem(2);
    EXPECT_EQ(device->GetSelectedText(), QStringLiteral("HDMI"));
    // Matching is case-sensitive unless told otherwise, so this text does not match USB Headset.
    // The failed search also drops the earlier selection of item 2 instead of keeping it.
    EXPECT_FALSE(device->SelectItem(QStringLiteral("usb headset")));
    EXPECT_EQ(device->GetCurSel(), -1) << "a text not found leaves no selection";
    EXPECT_TRUE(device->SelectItem(QStringLiteral("usb headset"), Qt::CaseInsensitive));
    EXPECT_EQ(device->GetCurSel(), 1);
    // With three items the valid indexes are 0 to 2. An index past the end clears the selection of
    // item 1 and does not fall back to the nearest item.
    device->SelectItem(7);
    EXPECT_EQ(device->GetCurSel(), -1);
    EXPECT_TRUE(device->GetSelectedText().isEmpty());
    EXPECT_EQ(commands.count(), 0);

    // Starts from the first item so that Key_Down has a next one to move to. The count of 1
    // afterwards also shows that this call sent nothing.
    device->SelectItem(0);
    device->Control()->setFocus();
    QTest::keyClick(device->Control(), Qt::Key_Down);
    ASSERT_EQ(commands.count(), 1);
    EXPECT_EQ(commands.at(0).at(0).toInt(), cmd::ID_CB_SCOUT);
    EXPECT_EQ(device->GetSelectedText(), QStringLiteral("USB Headset"));

    // Emptying the list must also reset the selection to -1, or a later GetCurSel would point at
    // an item that is gone.
    device->RemoveAllItems();
    EXPECT_EQ(device->GetCount(), 0);
    EXPECT_EQ(device->GetCurSel(), -1);
}

// The range applies to spinning, not to the text: set or typed text may lie outside it or not be a
// number at all. Handlers of the command must therefore check what they read.
TEST_F(RibbonTest, EditBoxKeepsItsTextAndSpinsWithinTheRange)
{
    QSignalSpy commands(ribbon, &Ribbon::commandTriggered);
    RibbonEditBox *tone = Last<RibbonEditBox>(cmd::ID_SP_TONEFRQ);
    // Chosen above the maximum of 1200, so that an edit box that clamped set text would fail here.
    tone->SetEditText(QStringLiteral("1500"));
    EXPECT_EQ(tone->GetEditText(), QStringLiteral("1500")) << "a set text is kept as it is";
    EXPECT_EQ(commands.count(), 0);

    // One step up from 1500 lands on the maximum, 1200, and not on 1501.
    tone->Spin(+1);
    EXPECT_EQ(tone->GetEditText(), QStringLiteral("1200"));
    tone->SetEditText(QStringLiteral("600"));
    // 599 would be below the minimum, so the text stays at 600.
    tone->Spin(-1);
    EXPECT_EQ(tone->GetEditText(), QStringLiteral("600"));
    tone->Spin(+1);
    EXPECT_EQ(tone->GetEditText(), QStringLiteral("601"));
    // Three spins, three commands: the step that was held at 600 is reported too, while the two
    // SetEditText calls add none.
    EXPECT_EQ(commands.count(), 3);

    tone->Edit()->setFocus();
    // Selects the 601 left by the last spin so that the typed letters replace it and are not added
    // to it.
    tone->Edit()->selectAll();
    QTest::keyClicks(tone->Edit(), QStringLiteral("abc"));
    QTest::keyClick(tone->Edit(), Qt::Key_Return);
    EXPECT_EQ(tone->GetEditText(), QStringLiteral("abc")) << "typed text reaches the handler unchanged";
    // Three letters and Return add just one command, so typing alone reports nothing and Return
    // commits the text.
    ASSERT_EQ(commands.count(), 4);
    EXPECT_EQ(commands.last().at(0).toInt(), cmd::ID_SP_TONEFRQ);
}

// Sub-items are added at run time, so they must show up in the button's own list, in its menu and
// in the ribbon's look-up by id.
TEST_F(RibbonTest, SubItemsAreAppendedAndSendTheirOwnIds)
{
    QSignalSpy commands(ribbon, &Ribbon::commandTriggered);
    RibbonButton *words = Last<RibbonButton>(cmd::ID_ACTIONS_SENDWORDS);
    words->AddSubItem(10, QStringLiteral("common words.txt"));
    // Qt menus read a single ampersand as a mnemonic mark. The element must still return the file
    // name as it was given, which the check of Text below confirms.
    words->AddSubItem(11, QStringLiteral("Q & A.txt"));
    ASSERT_EQ(words->SubItems().size(), 2u);
    EXPECT_EQ(words->SubItems()[1]->Text(), QStringLiteral("Q & A.txt"));
    EXPECT_EQ(words->SubMenu()->actions().size(), 2);
    ASSERT_EQ(ribbon->GetElementsByID(11).size(), 1u);

    words->SubItems()[1]->trigger();
    // The face of a button with a menu opens the menu; it sends no command of its own.
    bool menuShown = false;
    // Set before the click, because click may not return until the menu closes. The timer then
    // fires inside the menu's own event loop, notes whether the menu is visible and hides it so
    // that the test can go on.
    QTimer::singleShot(100, [&] {
        menuShown = words->SubMenu()->isVisible();
        words->SubMenu()->hide();
    });
    words->click();
    // Leaves the 100 ms timer time to fire in case click returned at once; without it menuShown
    // could still be false.
    QTest::qWait(200);
    EXPECT_TRUE(menuShown);
    // The one command is from the trigger above, so opening the menu added nothing.
    ASSERT_EQ(commands.count(), 1);
    EXPECT_EQ(commands.at(0).at(0).toInt(), 11);
}

// UpdateCommandStates asks a callback about the ids. Returning true means the command is handled
// with the state as filled in; returning false means nobody handles it, and its element is
// disabled.
TEST_F(RibbonTest, CommandStatesEnableCheckAndMarkTheRadioChoice)
{
    // The cases that return true without touching the state rely on its defaults: enabled, and
    // neither checked nor chosen as the radio item.
    ribbon->UpdateCommandStates([](int id, CommandState &state) {
        switch (id) {
        case cmd::ID_ACTIONS_STARTCW: state.enabled = false; return true;
        case cmd::ID_CH_PRESHOW: state.checked = true; return true;
        case cmd::ID_VIEW_APPLOOK_OFF_2007_AQUA: state.radio = true; return true;
        case cmd::ID_VIEW_APPLOOK_WINDOWS10: return true;
        case cmd::ID_ACTIONS_STOPCW: return true;
        default: return false;
        }
    });
    // Disabled although it is handled, because the callback cleared enabled. New, below, is
    // disabled for the other reason: it falls into the default case.
    EXPECT_FALSE(Last<RibbonButton>(cmd::ID_ACTIONS_STARTCW)->isEnabled());
    EXPECT_TRUE(Last<RibbonButton>(cmd::ID_ACTIONS_STOPCW)->isEnabled());
    EXPECT_TRUE(Last<RibbonCheckBox>(cmd::ID_CH_PRESHOW)->isChecked());
    EXPECT_FALSE(Last<RibbonCheckBox>(cmd::ID_CH_BEEPONERROR)->isEnabled()) << "nobody handles it";
    EXPECT_FALSE(Last<RibbonButton>(cmd::ID_FILE_NEW)->isEnabled());
    EXPECT_TRUE(Last<RibbonMenuItem>(cmd::ID_VIEW_APPLOOK_OFF_2007_AQUA)->isChecked());
    // The look marked by radio is shown as checked; this one is handled but not marked, so it must
    // stay unchecked.
    EXPECT_FALSE(Last<RibbonMenuItem>(cmd::ID_VIEW_APPLOOK_WINDOWS10)->isChecked());
}

// Follows the whole keyboard path: tap Alt, see the badges, press a letter; then the short cut of
// Alt held with a letter, and last a letter that has no target.
TEST_F(RibbonTest, KeyTipsAreReachableFromTheKeyboard)
{
    EXPECT_EQ(ribbon->KeyTips(), (QStringList{"F", "H", "T", "S", "A"}));
    QSignalSpy commands(ribbon, &Ribbon::commandTriggered);
    // Key events need a target inside the window; this button merely holds the focus and is not
    // expected to act.
    QWidget *focus = Last<RibbonButton>(cmd::ID_ACTIONS_STOPCW);
    focus->setFocus();

    // A tap on Alt shows the key tips; the next letter runs its target.
    QKeyEvent altDown(QEvent::KeyPress, Qt::Key_Alt, Qt::AltModifier);
    QKeyEvent altUp(QEvent::KeyRelease, Qt::Key_Alt, Qt::NoModifier);
    QApplication::sendEvent(focus, &altDown);
    QApplication::sendEvent(focus, &altUp);
    EXPECT_TRUE(ribbon->KeyTipsShown());
    // Badges are found by object name under the window; there must be one for each of the five
    // letters.
    const QList<QWidget *> badges = window->findChildren<QWidget *>(QStringLiteral("RibbonKeyTip"));
    EXPECT_EQ(badges.size(), 5);
    // Each letter is seen: none covers another (the categories' sit under their own tabs).
    for (int i = 0; i < badges.size(); ++i)
        for (int j = i + 1; j < badges.size(); ++j)
            EXPECT_FALSE(badges[i]->geometry().intersects(badges[j]->geometry()))
                << qobject_cast<QLabel *>(badges[i])->text().toStdString() << " covers "
                << qobject_cast<QLabel *>(badges[j])->text().toStdString();
    // The tab's rectangle is in tab bar coordinates, so it is mapped to the window's before being
    // compared with the badge's geometry.
    const QRect homeTab(ribbon->Tabs()->mapTo(window.get(), ribbon->Tabs()->tabRect(0).topLeft()),
                        ribbon->Tabs()->tabRect(0).size());
    for (QWidget *badge : badges)
        if (qobject_cast<QLabel *>(badge)->text() == QStringLiteral("H")) {
            // Compares the horizontal position alone: the badge may lie below the tab, but its
            // centre must be between the tab's left and right edges.
            EXPECT_TRUE(homeTab.left() <= badge->geometry().center().x() &&
                        badge->geometry().center().x() <= homeTab.right());
        }
    // The letter does two things: it runs its target, here About, and it puts the badges away.
    QTest::keyClick(focus, Qt::Key_A);
    EXPECT_FALSE(ribbon->KeyTipsShown());
    ASSERT_EQ(commands.count(), 1);
    EXPECT_EQ(commands.at(0).at(0).toInt(), cmd::ID_APP_ABOUT);

    // Alt+F opens the File menu at once.
    QTest::keyClick(focus, Qt::Key_F, Qt::AltModifier);
    EXPECT_TRUE(ribbon->ApplicationMenu()->isVisible());
    ribbon->ApplicationMenu()->hide();
    // A letter without a target returns false, which tells the caller that the key was not used.
    EXPECT_FALSE(ribbon->HandleKeyTip(QLatin1Char('Q')));
}

// Walks the real widget tree and not the element list, so helper buttons and inner edits that are
// no elements themselves must have a name as well.
TEST_F(RibbonTest, EveryControlHasAnAccessibleName)
{
    for (QWidget *w : ribbon->findChildren<QWidget *>()) {
        // Labels, frames and other widgets the user does not operate are passed over.
        if (qobject_cast<QAbstractButton *>(w) || qobject_cast<QComboBox *>(w) || qobject_cast<QLineEdit *>(w)) {
            if (qobject_cast<QLineEdit *>(w) && qobject_cast<QComboBox *>(w->parentWidget()))
                continue;  // the edit inside an editable list is named by its list
            EXPECT_FALSE(w->accessibleName().isEmpty())
                << w->metaObject()->className() << " " << w->objectName().toStdString();
        }
    }
    // The loop accepts any non-empty name; these two samples pin the name to the caption.
    EXPECT_EQ(Last<RibbonButton>(cmd::ID_HELP)->accessibleName(), QStringLiteral("Help"));
    EXPECT_EQ(Last<RibbonComboBox>(cmd::ID_CB_SCOUT)->Control()->accessibleName(), QStringLiteral("Device"));
}
// --- fitting the width ----------------------------------------------------------------------

TEST(RibbonCategoryModes, ShrinkFromTheRightButtonsFirstThenWholePanels)
{
    using Mode = RibbonPanel::Mode;
    constexpr Mode L = Mode::Large, S = Mode::Small, C = Mode::Collapsed;
    // Widths as Large, Small, Collapsed; the middle panel has no button to shrink.
    const std::vector<RibbonCategory::Widths> widths = {{300, 200, 60}, {200, 200, 60}, {250, 150, 60}};
    struct Case {
        int availablePx;
        std::vector<Mode> modes;
    };
    // At 549 no button is left to shrink, so the last panel collapses: 200 + 200 + 60 = 460. At
    // 459 the middle one follows, which gives 320, and the last grows back to small for 200 + 60 +
    // 150 = 410. At 50 even three collapsed panels, 180 px, are too wide, and the result simply
    // stays at the narrowest modes.
    const std::vector<Case> cases = {
        {2000, {L, L, L}},
        {750, {L, L, L}},
        {749, {L, L, S}},
        {650, {L, L, S}},
        {649, {S, L, S}},
        {550, {S, L, S}},
        {549, {S, L, C}},
        {460, {S, L, C}},
        // Collapsing the middle panel frees 140 px; the last one, small, fits in them again.
        {459, {S, C, S}},
        {410, {S, C, S}},
        {409, {S, C, C}},
        {320, {S, C, C}},
        // Collapsing the first frees 140 px more: again room for the last one, small.
        {319, {C, C, S}},
        {270, {C, C, S}},
        {269, {C, C, C}},
        {50, {C, C, C}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.availablePx);
        EXPECT_EQ(RibbonCategory::ChooseModes(widths, c.availablePx), c.modes);
    }
    // The Home panels as measured at 1366 px (Actions, CW, Lesson, View): the
    // Lesson panel does not fit beside the others, but once it is collapsed
    // the View panel does, and shows its buttons.
    EXPECT_EQ(RibbonCategory::ChooseModes({{624, 707, 63}, {407, 407, 56}, {422, 474, 60}, {137, 137, 56}}, 1362),
              (std::vector<Mode>{L, L, C, L}));
    // A panel whose collapsed button would be wider than its controls never collapses.
    EXPECT_EQ(RibbonCategory::ChooseModes({{90, 90, 120}, {300, 300, 60}}, 100), (std::vector<Mode>{L, C}));
    // No panels and no room must give an empty result.
    EXPECT_TRUE(RibbonCategory::ChooseModes({}, 0).empty());
}

// Adds the helpers for resizing the window and reading back what the panels made of it.
class RibbonFitTest : public RibbonTest {
protected:
    // Switches the category first and then resizes, and runs the pending events so that the layout
    // has settled before a test reads modes or geometry. The window may not end up at exactly
    // widthPx, which is why some tests read its width back.
    void Show(int category, int widthPx)
    {
        ribbon->SetCurrentCategory(category);
        window->resize(widthPx, 500);
        QApplication::processEvents();
    }
    // The modes in the order of Panels(), so an index here matches the same index there.
    std::vector<RibbonPanel::Mode> Modes(int category) const
    {
        std::vector<RibbonPanel::Mode> modes;
        for (const RibbonPanel *panel : ribbon->Category(category)->Panels())
            modes.push_back(panel->GetMode());
        return modes;
    }
    // Searches all categories for the name, so a panel in a category that is not shown is found
    // too. If there is none, it records a failure and returns null.
    RibbonPanel *Panel(const QString &name) const
    {
        for (int c = 0; c < ribbon->CategoryCount(); ++c)
            for (RibbonPanel *panel : ribbon->Category(c)->Panels())
                if (panel->Name() == name)
                    return panel;
        ADD_FAILURE() << "no panel " << name.toStdString();
        return nullptr;
    }
    static QWidget *Popup(const RibbonPanel *panel) { return panel->Popup(); }
};

// SizeFor predicts a panel's size in a mode it need not be in. This compares the prediction with
// the layout's own size hint in that mode; the tests below rely on it when they ask whether a
// larger mode would have fitted.
TEST_F(RibbonFitTest, EachModeIsMeasuredAsItsLayoutLaysItOut)
{
    using Mode = RibbonPanel::Mode;
    for (int c = 0; c < ribbon->CategoryCount(); ++c) {
        Show(c, 1400);
        for (RibbonPanel *panel : ribbon->Category(c)->Panels()) {
            // Large comes last, so each panel is left in that mode when the next one is measured.
            for (Mode mode : {Mode::Small, Mode::Collapsed, Mode::Large}) {
                SCOPED_TRACE(panel->Name().toStdString() + " mode " + std::to_string(int(mode)));
                panel->SetMode(mode);
                // Layouts cache their size hint; dropping it forces a fresh one for the mode just
                // set.
                panel->layout()->invalidate();
                const QSize measured = panel->SizeFor(mode);
                EXPECT_EQ(measured.width(), panel->layout()->sizeHint().width());
                // For a collapsed panel the width alone is compared.
                if (mode != Mode::Collapsed) {
                    EXPECT_EQ(measured.height(), panel->layout()->sizeHint().height());
                }
            }
        }
    }
}

// Narrows the window step by step and records the modes, then widens it through the same widths.
// The modes must depend on the width alone and not on the direction it was reached from.
TEST_F(RibbonFitTest, PanelsShrinkFromTheRightAndGrowBackAsTheyWere)
{
    using Mode = RibbonPanel::Mode;
    // The part of a category's width that its panels cannot use: a category 1366 px wide leaves
    // them 1362.
    constexpr int kCategoryMarginsPx = 4;
    for (int c = 0; c < ribbon->CategoryCount(); ++c) {
        RibbonCategory *category = ribbon->Category(c);
        const auto &panels = category->Panels();
        // Keyed by the window's actual width. As a map is sorted, going through it later visits
        // the widths from narrow to wide, which is the way back up.
        std::map<int, std::vector<Mode>> onTheWayDown;
        // Starts as all large, matching the first width tried, which is 40 px more than the panels
        // need.
        std::vector<Mode> last(panels.size(), Mode::Large);
        bool rightmostShrankFirst = false;
        for (int width = category->FullWidth() + 40; width >= 300; width -= 20) {
            Show(c, width);
            SCOPED_TRACE(category->Name().toStdString() + " at " + std::to_string(window->width()));
            const std::vector<Mode> modes = Modes(c);
            onTheWayDown[window->width()] = modes;
            // The first step shrinks the rightmost panel whose buttons can shrink.
            if (last == std::vector<Mode>(panels.size(), Mode::Large) && modes != last) {
                // Ends as the index of the rightmost panel that is no longer large.
                std::size_t changed = 0;
                for (std::size_t i = 0; i < panels.size(); ++i)
                    if (modes[i] != Mode::Large)
                        changed = i;
                rightmostShrankFirst = true;
                // Panels further right may be passed over only if their small form saves no width,
                // as with a panel that has no buttons to shrink.
                for (std::size_t k = changed + 1; k < panels.size(); ++k)
                    rightmostShrankFirst = rightmostShrankFirst && panels[k]->SizeFor(Mode::Small).width() >=
                                                                       panels[k]->SizeFor(Mode::Large).width();
            }
            // The first free x after the panels seen so far; a panel that starts before it
            // overlaps its neighbour.
            int right = 0;
            int used = 0;
            for (std::size_t i = 0; i < panels.size(); ++i) {
                EXPECT_GE(panels[i]->geometry().left(), right) << "panels overlap";
                // QRect::right() is the last pixel inside the rectangle, hence the + 1.
                right = panels[i]->geometry().right() + 1;
                used += panels[i]->width();
            }
            // A panel shrinks or collapses only when it does not fit as it would be larger.
            const int room = category->width() - kCategoryMarginsPx;
            // Swaps one panel's width for its width in a larger mode and expects the sum to exceed
            // the room. With the numbers of the ChooseModes test at 649 px: 550 used - 200 + 300 =
            // 650, so the first panel rightly stays small. Modes that would not make the panel
            // wider are skipped, as they prove nothing.
            for (std::size_t i = 0; i < panels.size(); ++i)
                for (Mode larger : {Mode::Large, Mode::Small})
                    if (int(larger) < int(modes[i]) && panels[i]->SizeFor(larger).width() > panels[i]->width()) {
                        EXPECT_GT(used - panels[i]->width() + panels[i]->SizeFor(larger).width(), room)
                            << panels[i]->Name().toStdString() << " would fit in mode " << int(larger);
                    }
            // Below 800 px even the narrowest modes may not fit, so a cut at the right edge is
            // checked from there up.
            if (window->width() >= 800) {
                EXPECT_LE(right, category->width()) << "a panel is cut at the right edge";
            }
            last = modes;
        }
        EXPECT_TRUE(rightmostShrankFirst) << "the first panel to shrink is not the rightmost that can";
        // After the loop, last holds the modes of the narrowest width tried.
        EXPECT_EQ(last.back(), Mode::Collapsed) << "the narrowest window collapses the last panel";
        for (auto it = onTheWayDown.begin(); it != onTheWayDown.end(); ++it) {
            Show(c, it->first);
            EXPECT_EQ(Modes(c), it->second) << "grown back to " << it->first;
        }
        // Beyond the recorded widths, the ribbon must come back to all panels large.
        Show(c, category->FullWidth() + 40);
        EXPECT_EQ(Modes(c), std::vector<Mode>(panels.size(), Mode::Large));
    }
}

// Looks at single controls where the test above looks at panels: what is shown must lie wholly
// inside the category and be no narrower than its minimum size hint.
TEST_F(RibbonFitTest, ShownControlsGetTheirFullSizeAtEveryWidth)
{
    for (int c = 0; c < ribbon->CategoryCount(); ++c) {
        for (int width : {800, 1024, 1280, 1366, 1920}) {
            Show(c, width);
            RibbonCategory *category = ribbon->Category(c);
            for (RibbonElement *element : ribbon->Elements()) {
                // Skips elements without a widget, those of other categories, and those hidden
                // because their panel is collapsed.
                QWidget *w = element->Widget();
                if (!w || !category->isAncestorOf(w) || !w->isVisibleTo(category))
                    continue;
                SCOPED_TRACE(element->Text().toStdString() + " at " + std::to_string(width));
                // The control may be nested several widgets deep, so its corner is mapped to the
                // category before the two rectangles are compared.
                const QRect inCategory(w->mapTo(category, QPoint(0, 0)), w->size());
                EXPECT_TRUE(category->rect().contains(inCategory)) << "cut by the category's edge";
                EXPECT_GE(w->width(), w->minimumSizeHint().width()) << "squeezed";
            }
        }
    }
}

// Follows one set of controls from the ribbon into the popup and back. The widgets are moved, not
// copied, so the same details pointer is used all the way through.
TEST_F(RibbonFitTest, ACollapsedPanelOpensItsControlsInAPopupThatEscapeCloses)
{
    Show(0, 420);
    RibbonPanel *lesson = Panel(QStringLiteral("Lesson"));
    // Everything below needs a collapsed panel, so the test stops here if 420 px is not narrow
    // enough.
    ASSERT_EQ(lesson->GetMode(), RibbonPanel::Mode::Collapsed);
    QToolButton *collapsed = lesson->CollapsedButton();
    EXPECT_TRUE(collapsed->isVisible());
    EXPECT_EQ(collapsed->accessibleName(), QStringLiteral("Lesson"));
    EXPECT_FALSE(collapsed->icon().isNull());

    QSignalSpy closed(ribbon, &Ribbon::popupClosed);
    QSignalSpy commands(ribbon, &Ribbon::commandTriggered);
    QTest::mouseClick(collapsed, Qt::LeftButton);
    ASSERT_TRUE(lesson->IsPopupOpen());
    auto *details = Last<RibbonButton>(cmd::ID_BT_LESSON_DETAILS);
    // The button now sits under the popup, although the category held it while the panel was
    // expanded.
    EXPECT_TRUE(Popup(lesson)->isAncestorOf(details));
    EXPECT_TRUE(details->isVisible());
    EXPECT_TRUE(details->IsLarge()) << "the popup shows the panel large";
    EXPECT_EQ(details->accessibleName(), QStringLiteral("Lesson Details"));
    EXPECT_TRUE(details->toolTip().contains(QStringLiteral("Lesson Details")));
    EXPECT_EQ(Last<RibbonComboBox>(cmd::ID_CB_CHARMODE)->Control()->accessibleName(), QStringLiteral("Char Mode"));

    // A spin step keeps the popup open; Escape closes it.
    Last<RibbonEditBox>(cmd::ID_LESSONLENGTH_TIME)->Spin(+1);
    // Spinning sends a command as well, so sending one must not by itself close the popup;
    // otherwise a value could be changed by just one step at a time.
    EXPECT_TRUE(lesson->IsPopupOpen());
    QWidget *inside = Last<RibbonCheckBox>(cmd::ID_CH_PRESHOW);
    inside->setFocus();
    QTest::keyClick(inside, Qt::Key_Escape);
    EXPECT_FALSE(lesson->IsPopupOpen());
    // One closing must give one signal, not one for the key and another for the hiding.
    EXPECT_EQ(closed.count(), 1);

    // A button of the popup sends its command and closes the popup.
    QTest::qWait(250);
    QTest::mouseClick(collapsed, Qt::LeftButton);
    ASSERT_TRUE(lesson->IsPopupOpen());
    QTest::mouseClick(details, Qt::LeftButton);
    EXPECT_FALSE(lesson->IsPopupOpen());
    EXPECT_EQ(closed.count(), 2);
    // At least two, since the spin step above has already sent one; the last must be the button's.
    ASSERT_GE(commands.count(), 2);
    EXPECT_EQ(commands.last().at(0).toInt(), cmd::ID_BT_LESSON_DETAILS);

    // Widened again, the panel shows its controls in the ribbon.
    Show(0, 1600);
    EXPECT_EQ(lesson->GetMode(), RibbonPanel::Mode::Large);
    EXPECT_FALSE(collapsed->isVisible());
    // After widening, the same button must be back under the category and visible, not left behind
    // in the hidden popup.
    EXPECT_TRUE(ribbon->Category(0)->isAncestorOf(details));
    EXPECT_TRUE(details->isVisible());
}

// Key tips have two levels: Alt with a category's letter shows its panels' letters, and a panel's
// letter then opens the popup of a collapsed panel or moves the focus into an expanded one.
TEST_F(RibbonFitTest, KeyTipsReachEveryControlOfACollapsedPanel)
{
    Show(0, 420);
    RibbonPanel *lesson = Panel(QStringLiteral("Lesson"));
    ASSERT_EQ(lesson->GetMode(), RibbonPanel::Mode::Collapsed);
    // Letters follow the panel order and need to be unique within one category alone: C stands for
    // CW in Home and for Conditions in Training.
    EXPECT_EQ(ribbon->PanelKeyTips(0), (QStringList{"A", "C", "L", "V"}));
    EXPECT_EQ(ribbon->PanelKeyTips(1), (QStringList{"S", "C", "P", "G", "L", "R", "U", "M", "Y"}));

    QWidget *focus = ribbon->Tabs();
    focus->setFocus();
    QTest::keyClick(focus, Qt::Key_H, Qt::AltModifier);
    ASSERT_TRUE(ribbon->KeyTipsShown()) << "the category shows its panels' letters";
    EXPECT_EQ(window->findChildren<QWidget *>(QStringLiteral("RibbonKeyTip")).size(), 4);
    // Sent to whichever widget has the focus now, since showing the letters may have moved it away
    // from the tab bar.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_L);
    EXPECT_FALSE(ribbon->KeyTipsShown());
    ASSERT_TRUE(lesson->IsPopupOpen());

    // Tab goes round every control of the popup.
    std::set<QWidget *> reached;
    // Twenty steps are more than the seven controls looked for below, so Tab goes past the last
    // one and must come round again without leaving the popup.
    for (int i = 0; i < 20; ++i) {
        QWidget *now = QApplication::focusWidget();
        ASSERT_NE(now, nullptr);
        ASSERT_TRUE(Popup(lesson)->isAncestorOf(now)) << now->objectName().toStdString();
        reached.insert(now);
        QTest::keyClick(now, Qt::Key_Tab);
    }
    for (int id : {cmd::ID_CB_LESSONS, cmd::ID_CB_CHARMODE, cmd::ID_BT_LESSON_DETAILS, cmd::ID_CH_WAITBEFORENEXT,
                   cmd::ID_CH_PRESHOW, cmd::ID_CH_BEEPONERROR}) {
        QWidget *w = ribbon->GetElementsByID(id).front()->Widget();
        // The focus may be on an inner widget, such as the control within a combo box element, so
        // a descendant of the element's widget counts as reached.
        const bool found =
            std::any_of(reached.begin(), reached.end(), [w](QWidget *r) { return r == w || w->isAncestorOf(r); });
        EXPECT_TRUE(found) << id;
    }
    EXPECT_TRUE(reached.count(Last<RibbonEditBox>(cmd::ID_LESSONLENGTH_TIME)->Edit()));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_FALSE(lesson->IsPopupOpen());
    // Closing the popup can leave the window inactive, and then QApplication::focusWidget() may be
    // null. The key presses below need the window active again.
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));

    // Any key but a panel's letter hides the letters and goes on.
    Show(0, 1600);
    QTest::keyClick(ribbon->Tabs(), Qt::Key_H, Qt::AltModifier);
    ASSERT_TRUE(ribbon->KeyTipsShown());
    // Remembers who has the focus while the letters are shown, so that the move made by Tab can be
    // seen.
    QWidget *first = QApplication::focusWidget();
    QTest::keyClick(first, Qt::Key_Tab);
    EXPECT_FALSE(ribbon->KeyTipsShown());
    EXPECT_NE(QApplication::focusWidget(), first) << "Tab was swallowed";
    // An expanded panel's letter puts the focus on its first control.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_H, Qt::AltModifier);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_C);
    // C is the letter of the CW panel, whose first control is the speed list. The panel is
    // expanded at this width, so no popup is involved.
    EXPECT_EQ(QApplication::focusWidget(), Last<RibbonComboBox>(cmd::ID_CB_SPEED)->Control());
    // Alt+T shows Training.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_T, Qt::AltModifier);
    // Index 1 is Training, the second category.
    EXPECT_EQ(ribbon->CurrentCategory(), 1);
}
}  // namespace
