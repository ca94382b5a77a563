// Loading the practice parameters: every stored value brought into the range
// its control accepts (or read as its default where a value outside it always
// was); the output choice helpers.

#include "support/MemoryProfileStore.h"
#include "training/PracticeSettings.h"

#include <gtest/gtest.h>

namespace {
using namespace settingskeys;

// One stored text for one key, with the number Load must hand back for it. The member pointer
// names the field to compare, so a single test body serves every int parameter in the table.
struct StoredCase {
    QString key;
    QString stored;
    int PracticeSettings::*field;
    int expected;
};

class LoadStoredValue : public ::testing::TestWithParam<StoredCase> {};

// Just one key is planted, so the other parameters read as if nothing were stored. That matters
// for SpeedEff: with no speed beside it the limit is the default speed of 25, which is why a
// stored 40 is expected as 25.
TEST_P(LoadStoredValue, UsesTheValueInTheRangeOfItsControl)
{
    const StoredCase &c = GetParam();
    MemoryProfileStore store;
    store.SetRaw(Settings, c.key, c.stored);
    const PracticeSettings s = PracticeSettings::Load(store);
    EXPECT_EQ(s.*(c.field), c.expected) << c.key.toStdString() << "=" << c.stored.toStdString();
    // Loading corrects values in the returned struct alone. A stored speed of 500 is used as 90,
    // yet the store must see no write, so merely starting the program cannot change the learner's
    // settings.
    EXPECT_TRUE(store.WriteLog().isEmpty());
}

// The rows show two treatments of a value out of range. Some parameters move to the nearest limit:
// speed 4 becomes 5 and 91 becomes 90, tone 50 becomes 600. Others fall back to their default:
// lesson 49 becomes 0 and lesson length 120 becomes 5. Speed mixes both, since zero and negative
// numbers give the default 25 rather than the lower limit 5. Text that is no number gives the
// default too, so an empty tone is 850 while a tone of 0 is 600.
INSTANTIATE_TEST_SUITE_P(
    Values, LoadStoredValue,
    ::testing::Values(StoredCase{Speed, "0", &PracticeSettings::speedWpm, 25},
                      StoredCase{Speed, "-7", &PracticeSettings::speedWpm, 25},
                      StoredCase{Speed, "1", &PracticeSettings::speedWpm, 5},  // the Exact Speed box: 5..90
                      StoredCase{Speed, "4", &PracticeSettings::speedWpm, 5},
                      StoredCase{Speed, "5", &PracticeSettings::speedWpm, 5},
                      StoredCase{Speed, "17", &PracticeSettings::speedWpm, 17},
                      StoredCase{Speed, "18", &PracticeSettings::speedWpm, 18},
                      StoredCase{Speed, "90", &PracticeSettings::speedWpm, 90},
                      StoredCase{Speed, "91", &PracticeSettings::speedWpm, 90},
                      StoredCase{Speed, "500", &PracticeSettings::speedWpm, 90},
                      StoredCase{Speed, "2147483647", &PracticeSettings::speedWpm, 90},
                      StoredCase{SpeedEff, "0", &PracticeSettings::speedEffWpm, 25},
                      StoredCase{SpeedEff, "-2147483648", &PracticeSettings::speedEffWpm, 25},
                      StoredCase{SpeedEff, "40", &PracticeSettings::speedEffWpm, 25},  // up to the speed (25 when none)
                      StoredCase{SpeedEff, "1", &PracticeSettings::speedEffWpm, 1},
                      StoredCase{SpeedEff, "13", &PracticeSettings::speedEffWpm, 13},
                      StoredCase{SpeedEff, "2147483647", &PracticeSettings::speedEffWpm, 25},
                      StoredCase{Lesson, "-1", &PracticeSettings::lesson, 0},
                      StoredCase{Lesson, "49", &PracticeSettings::lesson, 0},
                      StoredCase{Lesson, "2147483647", &PracticeSettings::lesson, 0},
                      StoredCase{Lesson, "48", &PracticeSettings::lesson, 48},
                      StoredCase{Lesson, "38", &PracticeSettings::lesson, 38},
                      StoredCase{LessonLength, "0", &PracticeSettings::lessonLengthMin, 5},
                      StoredCase{LessonLength, "-1", &PracticeSettings::lessonLengthMin, 5},
                      StoredCase{LessonLength, "120", &PracticeSettings::lessonLengthMin, 5},
                      StoredCase{LessonLength, "2147483647", &PracticeSettings::lessonLengthMin, 5},
                      StoredCase{LessonLength, "1", &PracticeSettings::lessonLengthMin, 1},
                      StoredCase{LessonLength, "30", &PracticeSettings::lessonLengthMin, 30},
                      StoredCase{ToneFrq, "50", &PracticeSettings::toneFrqHz, 600},
                      StoredCase{ToneFrq, "0", &PracticeSettings::toneFrqHz, 600},
                      StoredCase{ToneFrq, "2147483647", &PracticeSettings::toneFrqHz, 1200},
                      StoredCase{ToneFrq, "1000", &PracticeSettings::toneFrqHz, 1000},
                      StoredCase{Splitter, "3", &PracticeSettings::splitterPx, 3},
                      StoredCase{Splitter, "2147483647", &PracticeSettings::splitterPx, 140},
                      StoredCase{Splitter, "-2147483648", &PracticeSettings::splitterPx, 140},
                      StoredCase{Splitter, "10000", &PracticeSettings::splitterPx, 10000},
                      StoredCase{CharSequenceMode, "1", &PracticeSettings::charMode, 1},
                      StoredCase{CharSequenceMode, "0", &PracticeSettings::charMode, 0},
                      StoredCase{CharSequenceMode, "5", &PracticeSettings::charMode, 0},  // KOCH and MFJ only
                      StoredCase{CharSequenceMode, "99", &PracticeSettings::charMode, 0},
                      StoredCase{CharSequenceMode, "-1", &PracticeSettings::charMode, 0},
                      StoredCase{GroupLength, "0", &PracticeSettings::groupLength, 0},  // Random
                      StoredCase{GroupLength, "1", &PracticeSettings::groupLength, 1},
                      StoredCase{GroupLength, "10", &PracticeSettings::groupLength, 10},
                      StoredCase{GroupLength, "11", &PracticeSettings::groupLength, 0},
                      StoredCase{GroupLength, "-4", &PracticeSettings::groupLength, 0},
                      StoredCase{GroupLength, "junk", &PracticeSettings::groupLength, 0},
                      StoredCase{Speed, "fast", &PracticeSettings::speedWpm, 25},
                      StoredCase{ToneFrq, "", &PracticeSettings::toneFrqHz, 850}));

// Here both speeds are stored, so the limit on the effective speed comes from the pair and not
// from the default.
TEST(PracticeSettingsTest, TheEffectiveSpeedIsHeldToTheSpeedStoredBesideIt)
{
    struct Case {
        const char *speed, *eff;
        int usedSpeed, usedEff;
    };
    // The limit is the corrected speed, not the stored one: 3/9 raises the speed to 5 and then
    // cuts 9 to 5. The effective speed has no lower limit of 5 of its own, so 3/3 gives 5 and 3. A
    // stored effective speed of 0 ends up equal to the speed, as 10/0 shows.
    const Case cases[] = {
        {"18", "12", 18, 12},         {"18", "18", 18, 18}, {"18", "30", 18, 18}, {"2147483647", "2147483647", 90, 90},
        {"2147483647", "22", 90, 22}, {"3", "3", 5, 3},     {"3", "9", 5, 5},     {"0", "0", 25, 25},
        {"10", "0", 10, 10},
    };
    for (const Case &c : cases) {
        MemoryProfileStore store;
        store.SetRaw(Settings, Speed, QString::fromLatin1(c.speed));
        store.SetRaw(Settings, SpeedEff, QString::fromLatin1(c.eff));
        const PracticeSettings s = PracticeSettings::Load(store);
        EXPECT_EQ(s.speedWpm, c.usedSpeed) << c.speed << "/" << c.eff;
        EXPECT_EQ(s.speedEffWpm, c.usedEff) << c.speed << "/" << c.eff;
    }
}

TEST(PracticeSettingsTest, StandardSpacingIsOffUnlessStoredNonZero)
{
    EXPECT_FALSE(PracticeSettings::Load(MemoryProfileStore()).standardSpacing);
    // std::pair deduces const char * from literals of different lengths, so "0" and "" give
    // elements of one type and the braced list can be looped over. The empty text must read as
    // off, like a missing key.
    for (const auto &[text, on] :
         {std::pair{"0", false}, std::pair{"1", true}, std::pair{"7", true}, std::pair{"", false}}) {
        MemoryProfileStore store;
        store.SetRaw(Settings, StandardSpacing, QString::fromLatin1(text));
        EXPECT_EQ(PracticeSettings::Load(store).standardSpacing, on) << text;
    }
}

// The flag is compared with zero and not with one, so -3 and 2 count as on. Text that is no number
// gives the default, which for this flag is on; hence "junk" is true here.
TEST(PracticeSettingsTest, AnyNonZeroShowAfterSentIsOn)
{
    for (const auto &[text, on] : {std::pair{"0", false}, std::pair{"1", true}, std::pair{"-3", true},
                                   std::pair{"2", true}, std::pair{"junk", true}}) {
        MemoryProfileStore store;
        store.SetRaw(Settings, ShowAfterSent, QString::fromLatin1(text));
        EXPECT_EQ(PracticeSettings::Load(store).showAfterSent, on) << text;
    }
}

// Both readers look at the same key and differ only in what they return when nothing usable is
// stored: 22050 at the start, 44100 after a device was chosen. Once 96000 is stored they must
// agree.
TEST(PracticeSettingsTest, SampleRateDefaultsDependOnTheMoment)
{
    MemoryProfileStore store;
    EXPECT_EQ(practicesettings::ReadSampleRateAtStart(store), 22050);
    EXPECT_EQ(practicesettings::ReadSampleRateAfterChoice(store), 44100);
    store.SetRaw(SoundCardSection, SampleRate, QStringLiteral("96000"));
    EXPECT_EQ(practicesettings::ReadSampleRateAtStart(store), 96000);
    EXPECT_EQ(practicesettings::ReadSampleRateAfterChoice(store), 96000);
    // The sample rate lives in SOUNDCARD, not SETTINGS.
    store.SetRaw(Settings, SampleRate, QStringLiteral("8000"));
    // 8000 is itself an accepted rate, so a reader that looked in the wrong section would return
    // it here instead of 96000.
    EXPECT_EQ(practicesettings::ReadSampleRateAtStart(store), 96000);
}

TEST(PracticeSettingsTest, OutputChoicesWriteTheirKeyThenEmptyTheOther)
{
    MemoryProfileStore store;
    practicesettings::WriteSoundCardChoice(store, QStringLiteral("Speakers"));
    practicesettings::WriteTransceiverChoice(store, QStringLiteral("ttyUSB0 DTR"));
    // The log holds the writes in order, which pins down more than the final values: the chosen
    // key is written first and the other one is emptied after it. The emptied key stays in the
    // store with an empty value.
    const QList<QString> expected{QStringLiteral("SETTINGS/SOUNDCARD=Speakers"), QStringLiteral("SETTINGS/CWPTT="),
                                  QStringLiteral("SETTINGS/CWPTT=ttyUSB0 DTR"), QStringLiteral("SETTINGS/SOUNDCARD=")};
    EXPECT_EQ(store.WriteLog(), expected);
    // In Qt a null QString equals an empty one, so this holds for an emptied key as well as for an
    // absent one.
    EXPECT_EQ(practicesettings::ReadSoundCard(store), QString());
    EXPECT_EQ(practicesettings::ReadCwPtt(store), QStringLiteral("ttyUSB0 DTR"));
}

TEST(PracticeSettingsTest, GuardsLeaveInRangeValuesAlone)
{
    // 48 is the highest lesson accepted; the table above has 49 falling back to 0.
    for (int lesson = 0; lesson < 49; ++lesson)
        EXPECT_EQ(practicesettings::UsableLesson(lesson), lesson);
    // The second argument is what a speed of zero is replaced with.
    EXPECT_EQ(practicesettings::UsableSpeedWpm(0, 25), 25);
    EXPECT_EQ(practicesettings::UsableSpeedWpm(90, 25), 90);
    for (int wpm = 5; wpm <= 90; ++wpm) {
        EXPECT_EQ(practicesettings::UsableSpeedWpm(wpm), wpm);
        // The second argument here is the speed that limits the effective speed. At 90 it cuts
        // none of the values in the loop.
        EXPECT_EQ(practicesettings::UsableSpeedEffWpm(wpm, 90), wpm);
    }
}

}  // namespace
