// The practice parameter rules without a window: what each control's
// command stores, which lists it refills, and when the run sees it.

#include "training/PracticeControls.h"

#include "support/FakeParameterControls.h"
#include "support/PracticeRig.h"
#include "training/CommandIds.h"
#include "training/PracticeSettings.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {
using Control = FakeParameterControls::Control;

// Runs the practice parameter commands against fake controls and checks three places after them:
// the session's mirror fields, the controls' own contents and the store's write log. A test puts a
// selection or text into controls, calls the matching command on rules, and the rule reads the
// control, updates session, writes the store and brings dependent controls into step. Show must
// come first where a test relies on filled lists. One test runs a whole lesson on the recording
// engine to see when a changed speed reaches the sound. The rig's base supplies session, store,
// engine and view, so they exist before rules is built on them.
class PracticeControlsRules : public ::testing::Test, protected PracticeRig {
protected:
    PracticeControlsRules() : rules(controls, session, store) {}

    // View creation: the lists filled and the mirrors shown.
    void Show()
    {
        // The effective speeds and lessons are filled before ShowSettings, so that the values it
        // selects have items to match.
        rules.FillEffSpeedList(session._iSpeed);
        rules.FillLessonList();
        rules.ShowSettings();
    }
    Control &Eff(int index = 0) { return controls.At(cmd::ID_CB_EFFECTIVESPEED, index); }
    QString Selected(int id, int index = 0) { return controls.SelectedText(id, index); }

    // Declared before rules, whose constructor is given it; swapping the two would hand over an
    // object not yet constructed.
    FakeParameterControls controls;
    PracticeControls rules;
};

TEST_F(PracticeControlsRules, CreationShowsTheMirrorsInEveryControl)
{
    session._iSpeed = 30;
    session._iSpeedEff = 11;
    session._iToneFrq = 700;
    session._iLesson = 44;
    session._iCharMode = 1;
    session._iLessonLength = 12;
    Show();
    // The speed itself heads its row, and 11 is one of the row's steps, so it can be selected
    // below.
    EXPECT_EQ(Eff().items, (QStringList{"30", "26", "22", "18", "15", "11", "7"}));
    EXPECT_EQ(Selected(cmd::ID_CB_SPEED), QStringLiteral("30"));
    EXPECT_EQ(Selected(cmd::ID_CB_EFFECTIVESPEED), QStringLiteral("11"));
    EXPECT_EQ(controls.EditText(cmd::ID_SP_TONEFRQ, 0), QStringLiteral("700"));
    const Control &lessons = controls.At(cmd::ID_CB_LESSONS);
    // 39 numbered lessons at indexes 0 to 38, then ten entries of other kinds. Lesson n sits at
    // index n - 1 and has n + 1 characters, hence 40 for Lesson 39.
    ASSERT_EQ(lessons.items.size(), 49);
    EXPECT_EQ(lessons.items.first(), QStringLiteral("Lesson 1 (2 chars)"));
    EXPECT_EQ(lessons.items.at(38), QStringLiteral("Lesson 39 (40 chars)"));
    EXPECT_EQ(lessons.items.at(39), QStringLiteral("Only Letters"));
    // The mirror holds the list index, not the lesson number, so 44 is an entry past the numbered
    // lessons.
    EXPECT_EQ(lessons.selected, 44);
    EXPECT_EQ(Selected(cmd::ID_CB_CHARMODE), QStringLiteral("MFJ"));
    EXPECT_EQ(controls.EditText(cmd::ID_LESSONLENGTH_TIME, 0), QStringLiteral("12"));
    EXPECT_TRUE(store.WriteLog().isEmpty()) << "showing the settings writes nothing";
}

TEST_F(PracticeControlsRules, ASpeedRefillsTheEffectiveSpeedsAndResetsTheEffectiveSpeed)
{
    struct Case {
        const char *speed;
        QStringList offered;
    };
    const Case cases[] = {
        {"15", {"15", "13", "11", "9", "7", "5"}},
        {"25", {"25", "21", "18", "15", "9", "6"}},
        {"30", {"30", "26", "22", "18", "15", "11", "7"}},
        {"80", {"80", "70", "60", "50", "40", "30", "20", "10"}},
        {"85", {"85"}},  // no row for 85 and 90: the speed alone
        {"90", {"90"}},
    };
    Show();
    for (const Case &c : cases) {
        const QString speed = QString::fromLatin1(c.speed);
        controls.Choose(cmd::ID_CB_SPEED, speed);
        rules.OnCbSpeed();
        EXPECT_EQ(Eff().items, c.offered) << c.speed;
        EXPECT_EQ(Selected(cmd::ID_CB_EFFECTIVESPEED), speed) << c.speed;
        EXPECT_EQ(session._iSpeed, speed.toInt());
        EXPECT_EQ(session._iSpeedEff, speed.toInt());
        // The log grows over the rows, so only its last two entries belong to this one. The speed
        // is written before the effective speed that is reset to it.
        EXPECT_EQ(store.WriteLog().mid(store.WriteLog().size() - 2),
                  (QStringList{"SETTINGS/SPEED=" + speed, "SETTINGS/SPEEDEFF=" + speed}));
    }
}

TEST_F(PracticeControlsRules, AnEffectiveSpeedStretchesOnlyThePausesAndKeepsTheSpeed)
{
    Show();
    controls.Choose(cmd::ID_CB_SPEED, QStringLiteral("30"));
    rules.OnCbSpeed();
    controls.Choose(cmd::ID_CB_EFFECTIVESPEED, QStringLiteral("11"));
    rules.OnCbEffectivespeed();
    EXPECT_EQ(session._iSpeed, 30);
    EXPECT_EQ(session._iSpeedEff, 11);
    // Choosing the speed writes both keys; choosing an effective speed then writes only its own.
    EXPECT_EQ(store.WriteLog(), (QStringList{"SETTINGS/SPEED=30", "SETTINGS/SPEEDEFF=30", "SETTINGS/SPEEDEFF=11"}));
    // The pause is built on the dot of the effective speed, in whole milliseconds: 1200 / 11 gives
    // 109, so 763 ms. At 30 the dot would be 40 and the pause 280.
    EXPECT_EQ(session.WordPauseMs(), 7 * (1200 / 11));
    EXPECT_EQ(Eff().items.size(), 7) << "choosing an effective speed does not refill its list";
}

TEST_F(PracticeControlsRules, EveryControlOfAnIdIsVisited)
{
    // Added before Show so that the second controls are filled and shown along with the first.
    // This Speed list has only two items, which makes index 1 mean 40 below.
    Control &secondSpeed = controls.AddControl(cmd::ID_CB_SPEED, {"20", "40"});
    controls.AddControl(cmd::ID_CB_EFFECTIVESPEED);
    controls.AddControl(cmd::ID_LESSONLENGTH_TIME);
    Show();
    EXPECT_EQ(Eff(1).items, Eff(0).items);
    // 5 is the session's lesson length when a test sets none.
    EXPECT_EQ(controls.EditText(cmd::ID_LESSONLENGTH_TIME, 1), QStringLiteral("5"));

    // The first list has no selection of its own; the second one chose 40.
    controls.At(cmd::ID_CB_SPEED).selected = -1;
    // A list without a selection is passed over rather than ending the search, so the second
    // list's 40 is taken and both Effective Speed lists are refilled for it.
    secondSpeed.selected = 1;
    rules.OnCbSpeed();
    EXPECT_EQ(session._iSpeed, 40);
    for (int i : {0, 1}) {
        EXPECT_EQ(Eff(i).items, (QStringList{"40", "35", "30", "25", "20", "15", "10", "5"})) << i;
        EXPECT_EQ(Selected(cmd::ID_CB_EFFECTIVESPEED, i), QStringLiteral("40")) << i;
    }

    // Edit boxes are all read, in order: the last one's value stays.
    controls.SetEditText(cmd::ID_LESSONLENGTH_TIME, 0, QStringLiteral("7"));
    controls.SetEditText(cmd::ID_LESSONLENGTH_TIME, 1, QStringLiteral("9"));
    rules.OnLessonlengthTime();
    EXPECT_EQ(session._iLessonLength, 9);
    // Both boxes are stored in turn, not just the final value: 7 is written and then replaced by
    // 9.
    EXPECT_EQ(store.WriteLog().mid(store.WriteLog().size() - 2),
              (QStringList{"SETTINGS/LESSONLENGTH=7", "SETTINGS/LESSONLENGTH=9"}));
}

TEST_F(PracticeControlsRules, AListWithoutASelectionChangesNothing)
{
    Show();
    for (int id : {cmd::ID_CB_SPEED, cmd::ID_CB_EFFECTIVESPEED, cmd::ID_CB_LESSONS, cmd::ID_CB_CHARMODE})
        controls.At(id).selected = -1;
    rules.OnCbSpeed();
    rules.OnCbEffectivespeed();
    rules.OnCbLessons();
    rules.OnCbCharmode();
    // Without a selection there is no value to store, so the commands must return before touching
    // the session, the store or the dependent list.
    EXPECT_TRUE(store.WriteLog().isEmpty());
    // These are the session's starting values: speed and effective speed 25, first lesson,
    // character order 0.
    EXPECT_EQ(session._iSpeed, 25);
    EXPECT_EQ(session._iSpeedEff, 25);
    EXPECT_EQ(session._iLesson, 0);
    EXPECT_EQ(session._iCharMode, 0);
    EXPECT_EQ(Eff().items, (QStringList{"25", "21", "18", "15", "9", "6"})) << "the list is not refilled";
}

TEST_F(PracticeControlsRules, EditBoxesAreReadLikeAtoiAndATypedToneIsBroughtIntoItsRange)
{
    struct Case {
        int id;
        const char *text;
        int value;
        const char *shown;  // the box's text afterwards
    };
    // Only the tone has a range, 600 to 1200, and its box is rewritten with the value used. The
    // lesson length is taken as read, even 0 or -3, and its box keeps the typed text: "min" is
    // stored as 0 but still shows "min".
    const Case cases[] = {
        {cmd::ID_SP_TONEFRQ, "1500", 1200, "1200"},                                             // above the spin range
        {cmd::ID_SP_TONEFRQ, "5000", 1200, "1200"},   {cmd::ID_SP_TONEFRQ, "300", 600, "600"},  // below it
        {cmd::ID_SP_TONEFRQ, "0", 600, "600"},       // would be a silent lesson
        {cmd::ID_SP_TONEFRQ, " 640Hz", 640, "640"},  // leading blank, trailing letters
        {cmd::ID_SP_TONEFRQ, "+700", 700, "700"},     {cmd::ID_SP_TONEFRQ, "1200", 1200, "1200"},
        {cmd::ID_SP_TONEFRQ, "600", 600, "600"},      {cmd::ID_SP_TONEFRQ, "abc", 600, "600"},
        {cmd::ID_SP_TONEFRQ, "", 600, "600"},         {cmd::ID_LESSONLENGTH_TIME, "0", 0, "0"},
        {cmd::ID_LESSONLENGTH_TIME, "min", 0, "min"}, {cmd::ID_LESSONLENGTH_TIME, "-3", -3, "-3"},
        {cmd::ID_LESSONLENGTH_TIME, "30", 30, "30"},
    };
    for (const Case &c : cases) {
        controls.SetEditText(c.id, 0, QString::fromLatin1(c.text));
        const bool tone = c.id == cmd::ID_SP_TONEFRQ;
        if (tone)
            rules.OnSpTonefrq();
        else
            rules.OnLessonlengthTime();
        EXPECT_EQ(tone ? session._iToneFrq : session._iLessonLength, c.value) << c.text;
        EXPECT_EQ(controls.EditText(c.id, 0), QString::fromLatin1(c.shown)) << c.text;
        // What is stored is the value after the range is applied, so a typed 5000 is written as
        // TONEFRQ=1200.
        EXPECT_EQ(store.WriteLog().last(),
                  QStringLiteral("SETTINGS/%1=%2").arg(tone ? "TONEFRQ" : "LESSONLENGTH").arg(c.value))
            << c.text;
    }
}

TEST_F(PracticeControlsRules, CharacterOrderKeepsTheLessonAndChangesItsCharacters)
{
    Show();
    controls.At(cmd::ID_CB_LESSONS).selected = 0;
    rules.OnCbLessons();
    controls.Choose(cmd::ID_CB_CHARMODE, QStringLiteral("MFJ"));
    rules.OnCbCharmode();
    EXPECT_EQ(store.WriteLog(), (QStringList{"SETTINGS/LESSON=0", "SETTINGS/CHARSEQUNCMODE=1"}));
    EXPECT_EQ(session._iCharMode, 1);
    EXPECT_EQ(controls.At(cmd::ID_CB_LESSONS).selected, 0);
    EXPECT_EQ(controls.At(cmd::ID_CB_LESSONS).items.size(), 49) << "the lesson list is not refilled";
    // The same lesson index draws on another sequence: W and B here, where order 0 gives K and M.
    EXPECT_EQ(charSets.Pool(session._iLesson, session._iCharMode), (std::vector<int32_t>{'W', 'B'}));

    // 48 is the last index of the 49 entries.
    controls.At(cmd::ID_CB_LESSONS).selected = 48;
    rules.OnCbLessons();
    EXPECT_EQ(session._iLesson, 48);
    EXPECT_EQ(store.WriteLog().last(), QStringLiteral("SETTINGS/LESSON=48"));
}

// Values of one piece of sound as the engine appends it at 8000 Hz stereo (at least 8 ms).
int PieceValues(int ms)
{
    // 8000 Hz is 8 samples per millisecond, doubled for the two channels: 48 ms gives 768 values,
    // and anything shorter than 8 ms counts as 8 ms, 128 values.
    return 2 * 8 * std::max(ms, 8);
}

// A character's buffer at a speed: its elements, their gaps and the character gap.
int CharacterValues(const char *code, int speedWpm)
{
    // Whole milliseconds, as in the timing under test: 48 at speed 25 and 30 at speed 40.
    const int dot = 1200 / speedWpm;
    int values = 0;
    for (const char *s = code; *s; ++s)
        values += PieceValues(*s == '.' ? dot : 3 * dot) + PieceValues(dot);
    // Four more dots follow the one-dot gap already added after the last element. K, "-.-", is
    // then 14 dots long: at 25 that is 672 ms or 10752 values, at 40 it is 420 ms or 6720.
    return values + PieceValues(4 * dot);
}

TEST_F(PracticeControlsRules, ASpeedChosenDuringALessonTimesTheNextCharacter)
{
    // The rate has to be 8000, because PieceValues counts 8 samples per millisecond.
    engine.IniSoundCard(8000, QStringLiteral("Speakers"));
    // A clock that stands still keeps elapsed time out of the test; the stop in the pump below
    // ends the lesson.
    session.SetWallClock([] { return int64_t{0}; });
    session._iLesson = 0;  // K and M
    Show();
    std::vector<std::pair<int32_t, std::size_t>> tones;
    // OnActionsStartcw returns only when the lesson is over, so the pump hook is where the test
    // can act during it, as a user's command would.
    view.onPump = [&] {
        // Once a stop is requested nothing more is noted, which holds the count at six.
        if (!engine.IsBusy() || session._bMustStop)
            return;
        const auto &last = audio.buffers.back();
        // A buffer of zeros is a pause, not a character, and must not be counted.
        if (std::all_of(last.begin(), last.end(), [](int16_t v) { return v == 0; }))
            return;
        tones.emplace_back(session._iCurrentChar, last.size());
        // The third character is already in the engine's buffer when the speed changes, so it
        // keeps its length at 25 and the fourth is the first at 40.
        if (tones.size() == 3) {
            controls.Choose(cmd::ID_CB_SPEED, QStringLiteral("40"));
            rules.OnCbSpeed();
        }
        if (tones.size() == 6)
            session.OnActionsStopcw();
    };
    session.OnActionsStartcw();

    ASSERT_EQ(tones.size(), 6u);
    for (std::size_t i = 0; i < tones.size(); ++i) {
        const auto [ch, size] = tones[i];
        ASSERT_TRUE(ch == 'K' || ch == 'M') << ch;
        // Lengths at the two speeds cannot be confused: M is 9216 values at 25 and 5760 at 40, K
        // 10752 and 6720.
        EXPECT_EQ(static_cast<int>(size), CharacterValues(ch == 'K' ? "-.-" : "--", i < 3 ? 25 : 40)) << i;
    }
    EXPECT_EQ(store.Raw(settingskeys::Settings, settingskeys::Speed), QStringLiteral("40"));
}
}  // namespace

// Course Mode moving on: the lesson chosen for the learner shows in every
// lesson list and is stored, as if picked there.
TEST_F(PracticeControlsRules, SelectingALessonSetsTheMirrorStoresItAndShowsItInEveryList)
{
    // Added before Show, so that both lists hold the lessons when one is selected.
    controls.AddControl(cmd::ID_CB_LESSONS);
    session._iLesson = 4;
    Show();
    rules.SelectLesson(5);
    EXPECT_EQ(session._iLesson, 5);
    for (int i : {0, 1})
        EXPECT_EQ(controls.At(cmd::ID_CB_LESSONS, i).selected, 5) << i;
    // One write, although two lists were updated: the lists follow the lesson and do not store it
    // again.
    EXPECT_EQ(store.WriteLog(), QStringList{"SETTINGS/LESSON=5"});
}

namespace {
// The Exact Speed boxes: any speed of 5..90 and effective speed of 1..speed,
// stored and used as set, shown in the Home lists as their text, and the
// lists and boxes kept in step both ways.
TEST_F(PracticeControlsRules, ExactSpeedsBetweenTheListStepsAreUsedStoredAndShown)
{
    session._iSpeed = 25;
    session._iSpeedEff = 25;
    Show();
    EXPECT_EQ(controls.EditText(cmd::ID_SP_EXACTSPEED, 0), QStringLiteral("25"));
    EXPECT_EQ(controls.EditText(cmd::ID_SP_EXACTSPEEDEFF, 0), QStringLiteral("25"));

    controls.SetEditText(cmd::ID_SP_EXACTSPEED, 0, QStringLiteral("18"));
    rules.OnSpExactSpeed();
    EXPECT_EQ(session._iSpeed, 18);
    EXPECT_EQ(session._iSpeedEff, 18) << "an effective speed above the new speed comes down to it";
    EXPECT_EQ(store.WriteLog(), (QStringList{"SETTINGS/SPEED=18", "SETTINGS/SPEEDEFF=18"}));
    const Control &speedList = controls.At(cmd::ID_CB_SPEED);
    // 18 is not an item of the Speed list, so no index is selected and the number is shown as text
    // instead.
    EXPECT_EQ(speedList.selected, -1);
    EXPECT_EQ(speedList.shown, QStringLiteral("18")) << "the Speed list shows 18 instead of going blank";
    // 18 has no row of its own and takes that of 15. The row does not contain 18 either, so this
    // list too shows its value as text.
    EXPECT_EQ(Eff().items, (QStringList{"15", "13", "11", "9", "7", "5"}));  // the row below 20
    EXPECT_EQ(Eff().shown, QStringLiteral("18"));
    // 1200 / 18 is cut to 66, which gives a pause of 462 ms.
    EXPECT_EQ(session.WordPauseMs(), 7 * 66);
    engine.SetParameters(session._iSpeed, session._iSpeedEff, 850);
    session.ApplyParameters();
    EXPECT_EQ(engine.Timing().DotMs(), 66) << "1200 / 18";

    controls.SetEditText(cmd::ID_SP_EXACTSPEEDEFF, 0, QStringLiteral("12"));
    rules.OnSpExactSpeedEff();
    EXPECT_EQ(session._iSpeed, 18);
    EXPECT_EQ(session._iSpeedEff, 12);
    EXPECT_EQ(store.WriteLog().back(), QStringLiteral("SETTINGS/SPEEDEFF=12"));
    EXPECT_EQ(Eff().shown, QStringLiteral("12"));
    EXPECT_EQ(session.WordPauseMs(), 7 * 100);

    struct Case {
        int box;
        const char *typed;
        int speed, eff;
    };
    // The rows build on each other and must stay in this order. Speed 200 becomes 90 and leaves
    // the effective speed at 1; later, speed 3 becomes 5 and pulls the effective speed down from 9
    // to 5. Unlike the tone box, where "abc" counts as 0 and ends up as 600, "fast" keeps the old
    // speed.
    const Case cases[] = {
        {cmd::ID_SP_EXACTSPEEDEFF, "40", 18, 18},                                         // up to the speed
        {cmd::ID_SP_EXACTSPEEDEFF, "0", 18, 1},   {cmd::ID_SP_EXACTSPEED, "200", 90, 1},  // the effective speed is kept
        {cmd::ID_SP_EXACTSPEED, "22 wpm", 22, 1}, {cmd::ID_SP_EXACTSPEEDEFF, "9", 22, 9},
        {cmd::ID_SP_EXACTSPEED, "3", 5, 5},       {cmd::ID_SP_EXACTSPEED, "fast", 5, 5},  // no number: nothing changes
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        controls.SetEditText(c.box, 0, QString::fromLatin1(c.typed));
        if (c.box == cmd::ID_SP_EXACTSPEED)
            rules.OnSpExactSpeed();
        else
            rules.OnSpExactSpeedEff();
        EXPECT_EQ(session._iSpeed, c.speed);
        EXPECT_EQ(session._iSpeedEff, c.eff);
        // Both boxes are checked after either command, since a lower speed can change the
        // effective speed and a rejected text must be replaced by the number in use.
        EXPECT_EQ(controls.EditText(cmd::ID_SP_EXACTSPEED, 0), QString::number(c.speed));
        EXPECT_EQ(controls.EditText(cmd::ID_SP_EXACTSPEEDEFF, 0), QString::number(c.eff));
    }

    // A Home list choice shows in the boxes, and the list shows its item again.
    controls.Choose(cmd::ID_CB_SPEED, QStringLiteral("30"));
    // A choice in the Speed list resets the effective speed to the same value, so both boxes
    // change to 30, not just the speed's.
    rules.OnCbSpeed();
    EXPECT_EQ(controls.EditText(cmd::ID_SP_EXACTSPEED, 0), QStringLiteral("30"));
    EXPECT_EQ(controls.EditText(cmd::ID_SP_EXACTSPEEDEFF, 0), QStringLiteral("30"));
    EXPECT_EQ(speedList.shown, QString());
    controls.Choose(cmd::ID_CB_EFFECTIVESPEED, QStringLiteral("18"));
    rules.OnCbEffectivespeed();
    EXPECT_EQ(controls.EditText(cmd::ID_SP_EXACTSPEEDEFF, 0), QStringLiteral("18"));
}

TEST_F(PracticeControlsRules, GroupLengthAndStandardSpacingAreStoredAsChosen)
{
    // Set directly on the session, so it is shown but does not appear in the write log checked at
    // the end.
    session._iGroupLength = 7;
    Show();
    EXPECT_EQ(Selected(cmd::ID_CB_GROUPLENGTH), QStringLiteral("7"));
    // "Random" is kept as 0, while the other items are kept as their number.
    controls.Choose(cmd::ID_CB_GROUPLENGTH, QStringLiteral("Random"));
    rules.OnCbGroupLength();
    EXPECT_EQ(session._iGroupLength, 0);
    controls.Choose(cmd::ID_CB_GROUPLENGTH, QStringLiteral("10"));
    rules.OnCbGroupLength();
    EXPECT_EQ(session._iGroupLength, 10);
    // The command flips the session's flag, so two calls bring it back to off, and both states are
    // stored.
    rules.OnChStandardSpacing();
    EXPECT_TRUE(session._bStandardSpacing);
    rules.OnChStandardSpacing();
    EXPECT_FALSE(session._bStandardSpacing);
    EXPECT_EQ(store.WriteLog(), (QStringList{"SETTINGS/GROUPLENGTH=0", "SETTINGS/GROUPLENGTH=10",
                                             "SETTINGS/STANDARDSPACING=1", "SETTINGS/STANDARDSPACING=0"}));
}
}  // namespace
