// The six practice parameter controls and Lesson Details through the real
// ribbon (offscreen), with the settings in a temporary file.

#include "shell/CChildView.h"
#include "shell/CMainFrame.h"
#include "shell/CTelvaroApp.h"
#include "shell/PracticeController.h"
#include "shell/SpliterCtr.h"
#include "shell/ribbon/Ribbon.h"
#include "shell/ribbon/RibbonComboBox.h"
#include "shell/ribbon/RibbonEditBox.h"
#include "shell/ribbon/RibbonElement.h"
#include "support/AppHarness.h"
#include "support/GuiTestEnvironment.h"
#include "support/ModalWatch.h"
#include "training/CommandIds.h"
#include "training/IProfileStore.h"
#include "training/LessonCharSets.h"
#include "training/PracticeSession.h"
#include "training/PracticeSettings.h"
#include "training/ui/LessonPropertiesDialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QtTest/QTest>
#include <gtest/gtest.h>

namespace {
// Each test makes one choice and follows it to three places: the text the ribbon shows, the number
// the profile store holds and the field the session works with. Start must come first, since the
// ribbon, session and store belong to the running application. Choose and Type then set a control
// and send its command themselves, which is the step that carries the value on to the session and
// the store. The Lesson Details tests go through RunLessonDetails, which has to answer a modal
// dialog from inside the command that opened it.
[[maybe_unused]] auto *const gui = ::testing::AddGlobalTestEnvironment(new guitest::GuiTestEnvironment);

QStringList Items(const RibbonComboBox *list)
{
    QStringList items;
    for (int i = 0; i < list->GetCount(); ++i)
        items << list->GetItem(i);
    return items;
}

class PracticeControlsTest : public ::testing::Test {
protected:
    // The settings are written before the application starts because they are read at its start.
    // With no argument no file is written, so the tests see the values of a first start.
    void Start(const QByteArray &settings = {})
    {
        if (!settings.isEmpty())
            app.WriteSettingsFile(settings);
        ASSERT_TRUE(app.Start());
    }

    PracticeSession &Session() { return app.Practice().Session(); }
    Ribbon &GetRibbon() { return app.GetRibbon(); }
    RibbonComboBox *List(int id) { return GetRibbon().FindLast<RibbonComboBox>(id); }
    RibbonEditBox *Edit(int id) { return GetRibbon().FindLast<RibbonEditBox>(id); }
    // The fallback -999 is a value no test stores, so getting it back means that the key was never
    // written.
    int Stored(const QString &key) { return app.Practice().Store().GetProfileInt(settingskeys::Settings, key, -999); }

    // What the learner's choice in a list does: select, then the command.
    void Choose(int id, const QString &text)
    {
        ASSERT_TRUE(List(id)->SelectItem(text)) << text.toStdString();
        GetRibbon().SendCommand(id);
    }
    // The index counts from 0 while the lessons are named from 1: index 38 is Lesson 39.
    void Choose(int id, int index)
    {
        List(id)->SelectItem(index);
        GetRibbon().SendCommand(id);
    }
    void Type(int id, const QString &text)
    {
        Edit(id)->SetEditText(text);
        GetRibbon().SendCommand(id);
    }

    AppHarness app;
};

TEST_F(PracticeControlsTest, FirstStartShowsTheDefaults)
{
    Start();
    EXPECT_EQ(List(cmd::ID_CB_SPEED)->GetSelectedText(), QStringLiteral("25"));
    // The steps are uneven (15 is followed by 9), so the whole list is compared, order included,
    // rather than worked out by a formula.
    EXPECT_EQ(Items(List(cmd::ID_CB_EFFECTIVESPEED)), (QStringList{"25", "21", "18", "15", "9", "6"}));
    EXPECT_EQ(List(cmd::ID_CB_EFFECTIVESPEED)->GetSelectedText(), QStringLiteral("25"));
    EXPECT_EQ(Edit(cmd::ID_SP_TONEFRQ)->GetEditText(), QStringLiteral("850"));
    EXPECT_EQ(Items(List(cmd::ID_CB_LESSONS)), LessonCharSets::LessonTexts());
    EXPECT_EQ(List(cmd::ID_CB_LESSONS)->GetCurSel(), 0);
    EXPECT_EQ(List(cmd::ID_CB_CHARMODE)->GetSelectedText(), QStringLiteral("KOCH"));
    EXPECT_EQ(Edit(cmd::ID_LESSONLENGTH_TIME)->GetEditText(), QStringLiteral("5"));
}

TEST_F(PracticeControlsTest, StoredValuesAreShownAtStart)
{
    // The key names must be spelled exactly as the application reads them, CHARSEQUNCMODE
    // included. A "corrected" key would not be found, and the default KOCH would show instead of
    // MFJ.
    Start("[SETTINGS]\nSPEED=85\nSPEEDEFF=85\nTONEFRQ=700\nLESSON=44\nLESSONLENGTH=12\nCHARSEQUNCMODE=1\n");
    EXPECT_EQ(List(cmd::ID_CB_SPEED)->GetSelectedText(), QStringLiteral("85"));
    EXPECT_EQ(Items(List(cmd::ID_CB_EFFECTIVESPEED)), QStringList{QStringLiteral("85")});
    EXPECT_EQ(List(cmd::ID_CB_EFFECTIVESPEED)->GetSelectedText(), QStringLiteral("85"));
    EXPECT_EQ(Edit(cmd::ID_SP_TONEFRQ)->GetEditText(), QStringLiteral("700"));
    EXPECT_EQ(List(cmd::ID_CB_LESSONS)->GetCurSel(), 44);
    EXPECT_EQ(List(cmd::ID_CB_CHARMODE)->GetSelectedText(), QStringLiteral("MFJ"));
    EXPECT_EQ(Edit(cmd::ID_LESSONLENGTH_TIME)->GetEditText(), QStringLiteral("12"));
}

TEST_F(PracticeControlsTest, ChoosingASpeedRefillsTheEffectiveSpeedsAndStoresBoth)
{
    Start();
    Choose(cmd::ID_CB_SPEED, QStringLiteral("30"));
    EXPECT_EQ(Items(List(cmd::ID_CB_EFFECTIVESPEED)), (QStringList{"30", "26", "22", "18", "15", "11", "7"}));
    EXPECT_EQ(List(cmd::ID_CB_EFFECTIVESPEED)->GetSelectedText(), QStringLiteral("30"));
    EXPECT_EQ(Stored(settingskeys::Speed), 30);
    EXPECT_EQ(Stored(settingskeys::SpeedEff), 30);
    EXPECT_EQ(Session()._iSpeed, 30);
    EXPECT_EQ(Session()._iSpeedEff, 30);

    // Choosing an effective speed stores only that one; the speed above it stays at 30.
    Choose(cmd::ID_CB_EFFECTIVESPEED, QStringLiteral("11"));
    EXPECT_EQ(Stored(settingskeys::SpeedEff), 11);
    EXPECT_EQ(Stored(settingskeys::Speed), 30);
    EXPECT_EQ(Session()._iSpeedEff, 11);

    // At these speeds the refilled list holds one entry, the speed itself, so the 11 chosen before
    // cannot survive the change.
    for (const char *speed : {"85", "90"}) {
        Choose(cmd::ID_CB_SPEED, QString::fromLatin1(speed));
        EXPECT_EQ(Items(List(cmd::ID_CB_EFFECTIVESPEED)), QStringList{QString::fromLatin1(speed)});
        EXPECT_EQ(List(cmd::ID_CB_EFFECTIVESPEED)->GetSelectedText(), QString::fromLatin1(speed));
        EXPECT_EQ(Stored(settingskeys::SpeedEff), QByteArray(speed).toInt());
    }
}

TEST_F(PracticeControlsTest, AListWithoutASelectionChangesNothing)
{
    Start();
    // Index -1 leaves the list with nothing selected, so the command that follows has no value to
    // take.
    List(cmd::ID_CB_EFFECTIVESPEED)->SelectItem(-1);
    GetRibbon().SendCommand(cmd::ID_CB_EFFECTIVESPEED);
    List(cmd::ID_CB_SPEED)->SelectItem(-1);
    GetRibbon().SendCommand(cmd::ID_CB_SPEED);
    EXPECT_EQ(Stored(settingskeys::SpeedEff), -999);
    EXPECT_EQ(Stored(settingskeys::Speed), -999);
    EXPECT_EQ(Session()._iSpeed, 25);
    // The effective speeds are still the six that belong to 25: the empty choice did not refill
    // them either.
    EXPECT_EQ(Items(List(cmd::ID_CB_EFFECTIVESPEED)).size(), 6);
}

TEST_F(PracticeControlsTest, EditBoxesAreReadLikeAtoiAndATypedToneIsBroughtIntoRange)
{
    Start();
    struct Case {
        int id;
        const char *text;
        int value;
        const char *shown;
    };
    // A number is read up to the first character that does not belong to it: " 640Hz" gives 640
    // and "abc" gives 0. The tone is then held between 600 and 1200, so 5000 becomes 1200 and both
    // "0" and "abc" become 600. A typed lesson length is not adjusted: 0 stays 0, although a
    // stored 0 is replaced by 5 at start.
    const Case cases[] = {
        {cmd::ID_SP_TONEFRQ, "5000", 1200, "1200"}, {cmd::ID_SP_TONEFRQ, " 640Hz", 640, "640"},
        {cmd::ID_SP_TONEFRQ, "0", 600, "600"},      {cmd::ID_SP_TONEFRQ, "abc", 600, "600"},
        {cmd::ID_LESSONLENGTH_TIME, "0", 0, "0"},   {cmd::ID_LESSONLENGTH_TIME, "12", 12, "12"},
    };
    for (const Case &c : cases) {
        Type(c.id, QString::fromLatin1(c.text));
        // The table uses two controls, so whatever is not the tone is the lesson length.
        const bool tone = c.id == cmd::ID_SP_TONEFRQ;
        EXPECT_EQ(Stored(tone ? settingskeys::ToneFrq : settingskeys::LessonLength), c.value) << c.text;
        EXPECT_EQ(tone ? Session()._iToneFrq : Session()._iLessonLength, c.value) << c.text;
        EXPECT_EQ(Edit(c.id)->GetEditText(), QString::fromLatin1(c.shown)) << c.text;
    }
}

TEST_F(PracticeControlsTest, StoredNumbersOutOfRangeReadAsTheirDefaults)
{
    // A stored splitter height at the int limit once overflowed before any
    // window appeared; a lesson length of -1, 0 or 2^31-1 was shown as it was.
    for (const char *length : {"-1", "0", "2147483647"}) {
        SCOPED_TRACE(length);
        // All three settings are bad at once, so each must be replaced without help from the
        // others. The tone of 0 comes out as 600, the lower end of its range, and not as the 850
        // of a first start.
        Start(QByteArray("[SETTINGS]\nSPLITTER=2147483647\nTONEFRQ=0\nLESSONLENGTH=") + length + "\n");
        EXPECT_TRUE(app.Frame().isVisible());
        EXPECT_EQ(app.View().Splitter()->UpperHeight(), 140);
        EXPECT_EQ(Edit(cmd::ID_LESSONLENGTH_TIME)->GetEditText(), QStringLiteral("5"));
        EXPECT_EQ(Session()._iLessonLength, 5);
        EXPECT_EQ(Edit(cmd::ID_SP_TONEFRQ)->GetEditText(), QStringLiteral("600"));
        // The harness is shared by the rounds, so the application has to end here before the next
        // round writes its settings and starts it again.
        app.Stop();
    }
}

TEST_F(PracticeControlsTest, CharacterOrderKeepsTheSelectedLesson)
{
    Start();
    Choose(cmd::ID_CB_LESSONS, 5);
    EXPECT_EQ(Stored(settingskeys::Lesson), 5);
    EXPECT_EQ(Session()._iLesson, 5);
    // The new order changes which characters a lesson holds but not the list of lessons: index 5
    // stays selected among the same 49 entries.
    Choose(cmd::ID_CB_CHARMODE, QStringLiteral("MFJ"));
    EXPECT_EQ(Stored(settingskeys::CharSequenceMode), 1);
    EXPECT_EQ(Session()._iCharMode, 1);
    EXPECT_EQ(List(cmd::ID_CB_LESSONS)->GetCurSel(), 5);
    EXPECT_EQ(List(cmd::ID_CB_LESSONS)->GetCount(), 49);
}

// --- Lesson Details --------------------------------------------------------------

struct DetailsSeen {
    QString caption;
    QString text;
    QStringList visibleTicked;  // texts of the boxes shown and ticked
    // Counts the boxes shown whether ticked or not, so a box shown without its tick makes this
    // differ from the size of visibleTicked.
    int visible = 0;
    bool okAndCancel = false;
};

// Runs the command, looks at the modal dialog it opens and presses OK.
DetailsSeen RunLessonDetails(Ribbon &ribbon, bool untickFirst)
{
    DetailsSeen seen;
    // The watch must exist before the command is sent, because the command does not return until
    // the dialog is closed. The callback fills seen while the dialog is open, and returns false
    // for a modal widget of another type.
    ModalWatch watch([&](QWidget *modal) {
        auto *dialog = qobject_cast<LessonPropertiesDialog *>(modal);
        if (!dialog)
            return false;
        seen.caption = dialog->windowTitle();
        seen.text = dialog->Text()->text();
        for (int i = 0; i < LessonPropertiesDialog::BoxCount; ++i) {
            QCheckBox *box = dialog->Box(i);
            // isHidden tells whether the box itself was hidden, whatever the state of its parents;
            // isVisible would also depend on them.
            if (!box->isHidden()) {
                ++seen.visible;
                if (box->isChecked())
                    seen.visibleTicked << box->text();
            }
        }
        seen.okAndCancel = dialog->OkButton()->text() == QStringLiteral("OK") &&
                           dialog->CancelButton()->text() == QStringLiteral("Cancel") &&
                           dialog->OkButton()->isDefault();
        // The tick is taken away after the boxes were read, so visibleTicked still names the first
        // one. What the click can affect is the state after OK.
        if (untickFirst)
            QTest::mouseClick(dialog->Box(0), Qt::LeftButton);
        QTest::mouseClick(dialog->OkButton(), Qt::LeftButton);
        return true;
    });
    ribbon.SendCommand(cmd::ID_BT_LESSON_DETAILS);
    EXPECT_TRUE(watch.Handled()) << "no Lesson Details dialog came";
    EXPECT_FALSE(watch.TimedOut());
    return seen;
}

TEST_F(PracticeControlsTest, LessonDetailsOfLessonOneInKochOrder)
{
    Start();
    // Unticks K before OK, for the check of the pool below.
    const DetailsSeen seen = RunLessonDetails(GetRibbon(), true);
    EXPECT_EQ(seen.caption, QStringLiteral("Lesson 1 (2 Chars) KOCH Mode"));
    EXPECT_EQ(seen.visible, 2);
    EXPECT_EQ(seen.visibleTicked, (QStringList{"K", "M"}));
    EXPECT_EQ(seen.text, QStringLiteral("You can control which characters to include/exclude from this Lesson. "));
    EXPECT_TRUE(seen.okAndCancel);
    // Informative only: the lesson still draws K and M.
    EXPECT_EQ(app.Practice().CharSets().Pool(Session()._iLesson, Session()._iCharMode),
              (std::vector<int32_t>{'K', 'M'}));
}

TEST_F(PracticeControlsTest, LessonDetailsOfLesson39InMfjOrder)
{
    Start();
    Choose(cmd::ID_CB_CHARMODE, QStringLiteral("MFJ"));
    Choose(cmd::ID_CB_LESSONS, 38);
    const DetailsSeen seen = RunLessonDetails(GetRibbon(), false);
    EXPECT_EQ(seen.caption, QStringLiteral("Lesson 39 (40 Chars) MFJ Mode"));
    EXPECT_EQ(seen.visible, 40);
    QStringList order;
    // A lesson of the ordered kind has one character more than its number: Lesson 1 has 2 and
    // Lesson 39 has 40. The boxes must therefore show the first 40 characters of the order, in
    // that order.
    for (char c : app.Practice().CharSets().MfjOrder().substr(0, 40))
        order << QString(QLatin1Char(c));
    EXPECT_EQ(seen.visibleTicked, order);
}

TEST_F(PracticeControlsTest, LessonDetailsIsDisabledForSpecialLessonsAndWhileSending)
{
    Start();
    // The idle pass sets the enabled states, so it has to run before each reading; without it the
    // answer would be that of an earlier pass.
    auto enabled = [&] {
        app.App().OnIdle();
        return GetRibbon().FindLast<RibbonElement>(cmd::ID_BT_LESSON_DETAILS)->IsEnabled();
    };
    EXPECT_TRUE(enabled());
    // Index 39 is the first entry without details and index 38, tried next, is the last one with
    // them. Create also refuses 39 by returning null.
    Choose(cmd::ID_CB_LESSONS, 39);
    EXPECT_FALSE(enabled());
    EXPECT_EQ(LessonPropertiesDialog::Create(39, 0, app.Practice().CharSets(), nullptr), nullptr);
    Choose(cmd::ID_CB_LESSONS, 38);
    EXPECT_TRUE(enabled());
    Session()._bSending = true;
    EXPECT_FALSE(enabled());
    // Taken back so that the application does not close with a session that claims to be sending.
    Session()._bSending = false;
}

TEST(LessonPropertiesDialog, BoxesLieInThreeRowsOf17And17And6)
{
    LessonCharSets charSets;
    auto dialog = LessonPropertiesDialog::Create(0, LessonCharSets::Koch, charSets, nullptr);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->objectName(), QStringLiteral("dlgKOCHLessonProperties"));
    // The first box of each row: 17 boxes in each of the first two rows, so the rows begin at 0,
    // 17 and 34.
    int rows[3] = {dialog->Box(0)->y(), dialog->Box(17)->y(), dialog->Box(34)->y()};
    EXPECT_LT(rows[0], rows[1]);
    EXPECT_LT(rows[1], rows[2]);
    for (int i = 0; i < LessonPropertiesDialog::BoxCount; ++i) {
        // Whole division gives the row: 16 / 17 is 0, 33 / 17 is 1 and 39 / 17 is 2.
        EXPECT_EQ(dialog->Box(i)->y(), rows[i / 17]) << i;
        EXPECT_EQ(dialog->Box(i)->text(), QString(QLatin1Char(charSets.KochOrder()[static_cast<std::size_t>(i)])));
        // The first box of a row has no neighbour to its left; box 17 lies left of box 16, one row
        // down.
        if (i % 17 != 0) {
            EXPECT_GT(dialog->Box(i)->x(), dialog->Box(i - 1)->x()) << i;
        }
    }
    auto mfj = LessonPropertiesDialog::Create(0, LessonCharSets::Mfj, charSets, nullptr);
    EXPECT_EQ(mfj->objectName(), QStringLiteral("DlgMFJLessonProperties"));
    EXPECT_EQ(mfj->Box(0)->text(), QStringLiteral("W"));
}
}  // namespace
