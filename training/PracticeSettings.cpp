// Loading the practice parameters and the output choice.
//
// 1. Load reads each key with its default, in the view's order.
// 2. Every number passes through its Usable* guard (the effective speed
//    after the speed, since its range ends at the speed); the switches are
//    on when non-zero.
// 3. The output helpers read and write the SOUNDCARD / CWPTT pair.

#include "training/PracticeSettings.h"

#include "training/IProfileStore.h"

#include <algorithm>

using namespace settingskeys;

// Takes the store as const, so a corrected value lives only in the returned struct: an
// out-of-range number stays stored and is corrected again at each load.
PracticeSettings PracticeSettings::Load(const IProfileStore &store)
{
    PracticeSettings s;
    s.splitterPx =
        practicesettings::UsableSplitterPx(store.GetProfileInt(Settings, Splitter, settingsdefaults::SplitterPx));
    s.speedWpm = practicesettings::UsableSpeedWpm(store.GetProfileInt(Settings, Speed, settingsdefaults::SpeedWpm));
    // Needs s.speedWpm from the step above; read earlier, the upper limit would be the struct's
    // initial 25 instead of the learner's own speed.
    s.speedEffWpm = practicesettings::UsableSpeedEffWpm(
        store.GetProfileInt(Settings, SpeedEff, settingsdefaults::SpeedEffWpm), s.speedWpm);
    s.toneFrqHz = practicesettings::UsableToneHz(store.GetProfileInt(Settings, ToneFrq, settingsdefaults::ToneFrqHz));
    s.lesson = practicesettings::UsableLesson(store.GetProfileInt(Settings, Lesson, settingsdefaults::Lesson));
    s.lessonLengthMin = practicesettings::UsableLessonLengthMin(
        store.GetProfileInt(Settings, LessonLength, settingsdefaults::LessonLengthMin));
    s.charMode =
        practicesettings::UsableCharMode(store.GetProfileInt(Settings, CharSequenceMode, settingsdefaults::CharMode));
    s.showAfterSent = store.GetProfileInt(Settings, ShowAfterSent, settingsdefaults::ShowAfterSent) != 0;
    // The fallback is a plain 0, so a store without this key gives the program's own gaps.
    s.standardSpacing = store.GetProfileInt(Settings, StandardSpacing, 0) != 0;
    s.groupLength = practicesettings::UsableGroupLength(
        store.GetProfileInt(Settings, GroupLength, settingsdefaults::GroupLengthRandom));
    return s;
}

namespace practicesettings {

int UsableSpeedWpm(int storedWpm, int defaultWpm)
{
    // The default goes through the clamp as well, so the result is within 5..90 whatever
    // defaultWpm is. Stored 0 gives 25, 3 gives 5 and 120 gives 90.
    return std::clamp(storedWpm < 1 ? defaultWpm : storedWpm, settingsdefaults::SpeedMinWpm,
                      settingsdefaults::SpeedMaxWpm);
}

int UsableSpeedEffWpm(int storedWpm, int speedWpm)
{
    // std::clamp requires its upper bound not to lie below its lower one; the max keeps that true
    // even for a speedWpm of 0 or less.
    const int top = std::max(settingsdefaults::SpeedEffMinWpm, speedWpm);
    // The default of 25 is limited too: with a speed of 18, a stored 0 first becomes 25 and then
    // 18.
    return std::clamp(storedWpm < 1 ? settingsdefaults::SpeedEffWpm : storedWpm, settingsdefaults::SpeedEffMinWpm, top);
}

int UsableCharMode(int storedMode)
{
    // An unknown mode is replaced, not moved to the nearest one: 2 gives 0, not 1.
    return storedMode < 0 || storedMode >= settingsdefaults::CharModeCount ? settingsdefaults::CharMode : storedMode;
}

int UsableGroupLength(int storedLength)
{
    return storedLength < 0 || storedLength > settingsdefaults::GroupLengthMax ? settingsdefaults::GroupLengthRandom
                                                                               : storedLength;
}

int UsableLesson(int storedLesson)
{
    // LessonCount is a count, so the test excludes it: 48 is kept, while 49 falls back to lesson 0
    // rather than to the last lesson.
    return (storedLesson < 0 || storedLesson >= settingsdefaults::LessonCount) ? settingsdefaults::Lesson
                                                                               : storedLesson;
}

int UsableLessonLengthMin(int storedMin)
{
    return (storedMin < settingsdefaults::LessonLengthMinMin || storedMin > settingsdefaults::LessonLengthMaxMin)
               ? settingsdefaults::LessonLengthMin
               : storedMin;
}

int UsableSplitterPx(int storedPx)
{
    return (storedPx < 0 || storedPx > settingsdefaults::SplitterMaxPx) ? settingsdefaults::SplitterPx : storedPx;
}

int UsableToneHz(int toneHz)
{
    // Unlike the guards that fall back to a default, this one moves to the nearest limit: 0 gives
    // 600, not the default 850, and 2000 gives 1200.
    return std::clamp(toneHz, settingsdefaults::ToneFrqMinHz, settingsdefaults::ToneFrqMaxHz);
}

int UsableSampleRateHz(int storedHz, int defaultHz)
{
    // defaultHz is returned unchecked, so a caller must pass a rate that is itself in range.
    return (storedHz < settingsdefaults::SampleRateMinHz || storedHz > settingsdefaults::SampleRateMaxHz) ? defaultHz
                                                                                                          : storedHz;
}

QString ReadSoundCard(const IProfileStore &store)
{
    return store.GetProfileString(Settings, SoundCard, QString());
}

QString ReadCwPtt(const IProfileStore &store)
{
    return store.GetProfileString(Settings, CwPtt, QString());
}

int ReadSampleRateAtStart(const IProfileStore &store)
{
    // The default is given twice: to the store for a missing key, and to the guard for a stored
    // rate out of range. Both cases then end at the same rate.
    return UsableSampleRateHz(store.GetProfileInt(SoundCardSection, SampleRate, settingsdefaults::SampleRateAtStartHz),
                              settingsdefaults::SampleRateAtStartHz);
}

int ReadSampleRateAfterChoice(const IProfileStore &store)
{
    return UsableSampleRateHz(
        store.GetProfileInt(SoundCardSection, SampleRate, settingsdefaults::SampleRateAfterChoiceHz),
        settingsdefaults::SampleRateAfterChoiceHz);
}

int ReadApplicationLook(const IProfileStore &store)
{
    // The number is returned as stored, with no Usable guard, so the caller decides what an
    // unknown look means.
    return store.GetInt(ApplicationLook, settingsdefaults::ApplicationLook);
}

void WriteSoundCardChoice(IProfileStore &store, const QString &deviceName)
{
    store.WriteProfileString(Settings, SoundCard, deviceName);
    // Written second, so if only the first write takes effect both keys are filled, and the new
    // sound device still wins because SOUNDCARD is read first.
    store.WriteProfileString(Settings, CwPtt, QString());
}

void WriteTransceiverChoice(IProfileStore &store, const QString &entryText)
{
    store.WriteProfileString(Settings, CwPtt, entryText);
    // Without this write the earlier sound device would be found first at the next start, and the
    // transceiver entry would not be used.
    store.WriteProfileString(Settings, SoundCard, QString());
}

}  // namespace practicesettings
