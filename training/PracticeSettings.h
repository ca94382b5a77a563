#pragma once
// The stored practice parameters and output choices: key names, defaults and
// the reads the practice view and the main window make at start-up.
//
// 1. PracticeSettings::Load reads the SETTINGS keys in the view's order
//    (SPLITTER, SPEED, SPEEDEFF, TONEFRQ, LESSON, LESSONLENGTH,
//    CHARSEQUNCMODE, SHOWAFTERSENT, then STANDARDSPACING and GROUPLENGTH) and
//    brings each into the range its control accepts before it is used: a
//    speed or effective speed below 1 becomes the default 25, a speed above
//    it is brought into 5..90 and an effective speed into 1..the speed (the
//    Exact Speed boxes); a lesson index outside 0..48 becomes lesson 0, a
//    character order outside KOCH and MFJ becomes KOCH, a lesson length
//    outside 1..30 becomes the default 5, a splitter height outside 0..10000
//    becomes the default 140 (the pane sizes are sums of it), a group length
//    outside 0..10 becomes Random (0), and a tone is brought into
//    600..1200 Hz (0 would be a silent lesson). Any non-zero SHOWAFTERSENT
//    or STANDARDSPACING is on.
// 2. The main window reads SOUNDCARD, then SAMPLERATE (22050 when absent at
//    start-up, 44100 when absent after a device choice, and the same when
//    outside 8000..192000: the rate sizes a buffer before any device is
//    asked), else CWPTT.
// 3. Choosing a sound device or a transceiver entry writes its key and empties
//    the other, so at most one output kind is stored.

#include <QString>

class IProfileStore;

namespace settingskeys {
inline const QString Settings = QStringLiteral("SETTINGS");
inline const QString SoundCardSection = QStringLiteral("SOUNDCARD");

inline const QString Splitter = QStringLiteral("SPLITTER");
inline const QString Speed = QStringLiteral("SPEED");
inline const QString SpeedEff = QStringLiteral("SPEEDEFF");
inline const QString ToneFrq = QStringLiteral("TONEFRQ");
inline const QString Lesson = QStringLiteral("LESSON");
inline const QString LessonLength = QStringLiteral("LESSONLENGTH");
inline const QString CharSequenceMode = QStringLiteral("CHARSEQUNCMODE");
inline const QString ShowAfterSent = QStringLiteral("SHOWAFTERSENT");
inline const QString SoundCard = QStringLiteral("SOUNDCARD");
inline const QString CwPtt = QStringLiteral("CWPTT");
inline const QString CwKey = QStringLiteral("CWKEY");
inline const QString SampleRate = QStringLiteral("SAMPLERATE");
inline const QString ApplicationLook = QStringLiteral("ApplicationLook");
inline const QString RibbonCategory = QStringLiteral("RIBBONCATEGORY");
inline const QString StandardSpacing = QStringLiteral("STANDARDSPACING");  // 0 the program's own gaps, 1 PARIS
inline const QString GroupLength = QStringLiteral("GROUPLENGTH");          // 0 Random, 1..10 fixed
inline const QString ReadDecoded =
    QStringLiteral("READDECODED");  // Off, Word or Character  // the name of the category last shown
}  // namespace settingskeys

namespace settingsdefaults {
inline constexpr int SplitterPx = 140;
inline constexpr int SplitterMinPx = 10;
inline constexpr int SpeedWpm = 25;
inline constexpr int SpeedEffWpm = 25;
// The range of the Exact Speed boxes (the effective speed up to the speed).
inline constexpr int SpeedMinWpm = 5;
inline constexpr int SpeedMaxWpm = 90;
inline constexpr int SpeedEffMinWpm = 1;
inline constexpr int GroupLengthRandom = 0;
inline constexpr int GroupLengthMax = 10;
inline constexpr int ToneFrqHz = 850;
inline constexpr int ToneFrqMinHz = 600;
inline constexpr int ToneFrqMaxHz = 1200;
inline constexpr int Lesson = 0;
inline constexpr int LessonLengthMin = 5;
inline constexpr int LessonLengthMinMin = 1;
inline constexpr int LessonLengthMaxMin = 30;
inline constexpr int SplitterMaxPx = 10000;
inline constexpr int CharMode = 0;       // KOCH
inline constexpr int CharModeCount = 2;  // KOCH, MFJ
inline constexpr int ShowAfterSent = 1;
inline constexpr int SampleRateAtStartHz = 22050;
inline constexpr int SampleRateAfterChoiceHz = 44100;
inline constexpr int SampleRateMinHz = 8000;
inline constexpr int SampleRateMaxHz = 192000;
inline constexpr int ApplicationLook = 32821;

inline constexpr int LessonCount = 49;
}  // namespace settingsdefaults

struct PracticeSettings {
    int splitterPx = settingsdefaults::SplitterPx;
    int speedWpm = settingsdefaults::SpeedWpm;
    int speedEffWpm = settingsdefaults::SpeedEffWpm;
    int toneFrqHz = settingsdefaults::ToneFrqHz;
    int lesson = settingsdefaults::Lesson;
    int lessonLengthMin = settingsdefaults::LessonLengthMin;
    int charMode = settingsdefaults::CharMode;
    bool showAfterSent = true;
    bool standardSpacing = false;
    int groupLength = settingsdefaults::GroupLengthRandom;

    // Reads the practice parameters as the view does when it is created.
    static PracticeSettings Load(const IProfileStore &store);
};

namespace practicesettings {
// The value a stored speed is used as (< 1: the default, else brought into 5..90).
int UsableSpeedWpm(int storedWpm, int defaultWpm = settingsdefaults::SpeedWpm);
// The value a stored effective speed is used as beside a usable speed (< 1:
// the default; then brought into 1..speedWpm).
int UsableSpeedEffWpm(int storedWpm, int speedWpm);
// The character order a stored one is used as (outside KOCH, MFJ: KOCH).
int UsableCharMode(int storedMode);
// The group length a stored one is used as (outside 0..10: Random, 0).
int UsableGroupLength(int storedLength);
// The lesson index a stored index is used as (outside 0..48: lesson 0).
int UsableLesson(int storedLesson);
// The lesson length a stored length is used as (outside 1..30: the default).
int UsableLessonLengthMin(int storedMin);
// The splitter height a stored height is used as (outside 0..10000: the default).
int UsableSplitterPx(int storedPx);
// A tone brought into 600..1200 Hz.
int UsableToneHz(int toneHz);
// The rate a stored sample rate is used as (outside 8000..192000: the default).
int UsableSampleRateHz(int storedHz, int defaultHz);

// Main-window reads.
QString ReadSoundCard(const IProfileStore &store);
QString ReadCwPtt(const IProfileStore &store);
int ReadSampleRateAtStart(const IProfileStore &store);
int ReadSampleRateAfterChoice(const IProfileStore &store);
int ReadApplicationLook(const IProfileStore &store);

// Output choices: the chosen key is written, then the other one emptied.
void WriteSoundCardChoice(IProfileStore &store, const QString &deviceName);
void WriteTransceiverChoice(IProfileStore &store, const QString &entryText);
}  // namespace practicesettings
