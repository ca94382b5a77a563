/*
 * Runs a practice session against the rig's fake sound device, view, message box and settings
 * store, and checks what was sounded, shown, asked, announced and stored. OnActionsStartcw returns
 * only after the run is over, so a test steps in through view.onPump, which the session calls
 * while it runs. Such a hook tells a pump inside the engine, where the last buffer has just been
 * written, from one between characters, where a key or Stop can arrive. Lesson time is derived
 * from the sound played, so minutes pass without real waiting. Buffer lengths and the silent or
 * sounding state of buffers then show which speed, pause and character were used.
 */
#include "training/PracticeSession.h"

#include "support/PracticeRig.h"
#include "support/RecordingAnnouncer.h"
#include "training/AnswerComparison.h"
#include "training/PracticeSettings.h"

#include <QDir>
#include <gtest/gtest.h>

#include <set>

#include <algorithm>
#include <deque>
#include <new>
#include <vector>

namespace {
constexpr int kRateHz = 8000;  // 8 frames per millisecond: durations come out exact

// Values of one piece of sound as the engine appends it (at least 8 ms).
int PieceValues(int ms)
{
    // Two values per frame and 8 frames per millisecond: a 48 ms dot gives 768 values. A piece
    // shorter than 8 ms is counted as 8 ms, so 128 values is the least a piece can have.
    return 2 * 8 * std::max(ms, 8);
}

// Values of a character's buffer: elements, element gaps, character gap.
int CharacterValues(const char *code, int speedWpm, int speedEffWpm)
{
    // Integer milliseconds are part of the expected result: 25 wpm gives 48 and 40 wpm gives 30.
    // For K ("-.-") at 25/25 the elements and their gaps take 192 + 96 + 192 = 480 ms, the
    // character gap 192 ms, so 672 ms or 10752 values.
    const int dot = 1200 / speedWpm;
    int values = 0;
    // The last element gets a dot-long gap too; the longer gap below is added on top of it rather
    // than replacing it.
    for (const char *s = code; *s; ++s)
        values += PieceValues(*s == '.' ? dot : 3 * dot) + PieceValues(dot);
    // The elements keep the character speed; the effective speed stretches just this closing gap.
    return values + PieceValues(4 * (1200 / speedEffWpm));
}

// Indexed by the digit itself, so entry 0 is the code of '0'; callers subtract '0' from the
// character after checking that it lies between '0' and '9'.
const char *const kDigitCodes[10] = {"-----", ".----", "..---", "...--", "....-",
                                     ".....", "-....", "--...", "---..", "----."};

// Tells pause buffers from character buffers. A run's buffers are a mix of the two, and the tests
// rely on this split to count characters and to recognise a word pause.
constexpr auto IsSilent = &RecordingAudioDevice::Log::IsSilent;

QString NonSpace(QString text)
{
    // The parameter is a copy, so the pane's own text keeps its spaces.
    return text.remove(QLatin1Char(' '));
}

// Gives the tests the rig's session, engine, audio, view, messages and store as members. No sound
// card is chosen here: a test that wants sound calls SelectSoundCard first, and one that leaves it
// out gets the missing-device path.
class PracticeSessionTest : public ::testing::Test, protected PracticeRig {
protected:
    PracticeSessionTest()
    {
        // The wall clock follows the sound played so far, so a lesson's time
        // passes as fast as the fake device plays.
        session.SetWallClock([this] { return PlayedMs() / 1000; });
    }

    void SelectSoundCard() { engine.IniSoundCard(kRateHz, QStringLiteral("Speakers")); }

    int64_t PlayedMs() const { return audio.PlayedMs(kRateHz); }
    int ToneBuffers() const { return audio.ToneBuffers(); }
    // False while nothing has been written, so a pump before the first buffer is not mistaken for
    // a pause.
    bool LastBufferSilent() const { return !audio.buffers.empty() && IsSilent(audio.buffers.back()); }
    // A pump from inside the engine: the buffer just written has been played.
    bool InsideEngine() const { return engine.IsBusy(); }
};

// --- starting ---------------------------------------------------------------

TEST_F(PracticeSessionTest, StartWithoutOutputShowsTheDeviceMessageAndAsksNothingElse)
{
    // Uncompared text is left on purpose, which would otherwise bring up the question as well. The
    // single message below shows that the device is checked first and that the start then goes no
    // further.
    session._bCompared = false;
    view.upper = QStringLiteral("KM");
    session.OnActionsStartcw();

    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, QStringLiteral("Please Select Output Sound Device!"));
    EXPECT_EQ(messages.shown[0].caption, QStringLiteral("Morse Trainer"));
    EXPECT_EQ(messages.shown[0].icon, IMessageBox::Icon::Error);
    EXPECT_EQ(messages.shown[0].buttons, IMessageBox::Buttons::Ok);
    EXPECT_FALSE(session._bSending);
    EXPECT_FALSE(session._bCompared);
    EXPECT_EQ(view.upper, QStringLiteral("KM"));
    EXPECT_TRUE(view.activities.isEmpty());
}

TEST_F(PracticeSessionTest, UncomparedTextIsKeptWhenTheLearnerAnswersNo)
{
    SelectSoundCard();
    session._bCompared = false;
    view.upper = QStringLiteral("KMR");
    view.lower = QStringLiteral("KM");
    messages.answer = IMessageBox::No;
    session.OnActionsStartcw();

    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, QStringLiteral("You Haven't compared!\r\nContinue?"));
    EXPECT_EQ(messages.shown[0].caption, QStringLiteral("Morse Trainer"));
    EXPECT_EQ(messages.shown[0].icon, IMessageBox::Icon::Question);
    EXPECT_EQ(messages.shown[0].buttons, IMessageBox::Buttons::YesNo);
    EXPECT_EQ(view.upper, QStringLiteral("KMR"));
    EXPECT_EQ(view.lower, QStringLiteral("KM"));
    EXPECT_TRUE(audio.buffers.empty());
    // No pump at all means that the run was never entered, not that it was entered and quickly
    // left.
    EXPECT_EQ(view.pumps, 0);
}

TEST_F(PracticeSessionTest, ConfirmUncomparedAsksOnlyWhenTheTextWasNotCompared)
{
    // The text counts as compared in a fresh session, so the answer is true without a message box.
    EXPECT_TRUE(session.ConfirmUncompared());
    EXPECT_TRUE(messages.shown.empty());

    session._bCompared = false;
    messages.answer = IMessageBox::Yes;
    EXPECT_TRUE(session.ConfirmUncompared());
    messages.answer = IMessageBox::No;
    EXPECT_FALSE(session.ConfirmUncompared());
    ASSERT_EQ(messages.shown.size(), 2u);
    // Matched letter for letter, and not the same string as the one OnActionsStartcw shows, so the
    // two expectations cannot share a constant.
    EXPECT_EQ(messages.shown[0].text, QStringLiteral("You Havent compared!\r\nContinue?"));
    EXPECT_EQ(messages.shown[0].caption, QStringLiteral("Morse Trainer"));
}

// --- ending by time -----------------------------------------------------------

TEST_F(PracticeSessionTest, OneMinuteLessonEndsByTimeWithIdle)
{
    SelectSoundCard();
    session._iLessonLength = 1;
    // Leftovers from an earlier lesson: the start has to clear both panes, or the check for K and
    // M further down would meet these letters.
    view.upper = QStringLiteral("OLD");
    view.lower = QStringLiteral("OLD");
    bool sendingAtEveryPump = true;
    view.onPump = [&] {
        if (!session._bSending)
            sendingAtEveryPump = false;
    };
    session.OnActionsStartcw();

    EXPECT_TRUE(sendingAtEveryPump);
    EXPECT_FALSE(session._bSending);
    EXPECT_FALSE(session._bCompared);
    // Ending by time clears the current character, unlike a Stop. That is why the key released at
    // the end of this test has nothing to be compared with and does not beep.
    EXPECT_EQ(session._iCurrentChar, 0);
    EXPECT_EQ(view.activities.first(), QStringLiteral("Random Characters"));
    EXPECT_EQ(view.Activity(), QStringLiteral("Idle"));
    EXPECT_EQ(view.informationSounds, 1);
    EXPECT_EQ(view.focusRequests, 1);
    EXPECT_EQ(view.ribbonLayouts, 1);
    EXPECT_EQ(view.lessonTimes.first(), QStringLiteral("00:00"));
    // The first step at or after 60 s ends it; no step is longer than 2 s.
    EXPECT_TRUE(view.LessonTime() == QStringLiteral("01:00") || view.LessonTime() == QStringLiteral("01:01"))
        << view.LessonTime().toStdString();
    // The last time shown but one. With steps of at most 2 s, the step before the end must fall at
    // 58 s or later, hence "00:5" and a further digit.
    EXPECT_TRUE(view.lessonTimes[view.lessonTimes.size() - 2].startsWith(QStringLiteral("00:5")));
    EXPECT_GE(PlayedMs(), 60000);
    EXPECT_LT(PlayedMs(), 62000);
    EXPECT_TRUE(view.lower.isEmpty());
    // Lesson 1, KOCH: K and M in groups, nothing else.
    EXPECT_FALSE(view.upper.isEmpty());
    for (QChar c : view.upper)
        EXPECT_TRUE(c == QLatin1Char('K') || c == QLatin1Char('M') || c == QLatin1Char(' ')) << int(c.unicode());
    // One sounding buffer per character, and pauses are silent, so letters shown and buffers with
    // tone must agree. A character sent but not shown, or shown but not sent, breaks the balance.
    EXPECT_EQ(NonSpace(view.upper).size(), ToneBuffers());
    // Keys after a run ended by time never beep.
    session._bBeepOnError = true;
    session.OnKeyReleased('X');
    EXPECT_EQ(view.beeps, 0);
}

TEST_F(PracticeSessionTest, LessonLengthZeroEndsAtTheFirstStepBeforeAnyCharacter)
{
    SelectSoundCard();
    // The elapsed time of 0 s already meets a limit of 0, and the limit is tested before a
    // character is sent. The normal end steps still run, with the sound, one time display and
    // Idle.
    session._iLessonLength = 0;
    session.OnActionsStartcw();

    EXPECT_TRUE(audio.buffers.empty());
    EXPECT_EQ(view.lessonTimes, QStringList{QStringLiteral("00:00")});
    EXPECT_EQ(view.informationSounds, 1);
    EXPECT_EQ(view.Activity(), QStringLiteral("Idle"));
    EXPECT_FALSE(session._bSending);
}

TEST(PracticeSessionTime, LessonTimeHasAtLeastTwoDigitsEach)
{
    struct Case {
        int64_t seconds;
        const char *text;
    };
    // 5 shows the padding of the seconds, 65 the carry into minutes (1 x 60 + 5), and 6001 = 100 x
    // 60 + 1 that minutes grow to three digits instead of turning into hours.
    const Case cases[] = {{0, "00:00"}, {5, "00:05"}, {65, "01:05"}, {600, "10:00"}, {6001, "100:01"}};
    for (const Case &c : cases)
        EXPECT_EQ(PracticeSession::LessonTimeText(c.seconds), QString::fromLatin1(c.text)) << c.seconds;
}

// --- Stop ---------------------------------------------------------------------

TEST_F(PracticeSessionTest, StopDuringACharacterEndsTheRunAfterItWithoutTheEndSteps)
{
    SelectSoundCard();
    session._bSave2File = true;
    int buffersAtStop = -1;
    int32_t charAtStop = 0;
    view.onPump = [&] {
        // The hook fires once, while the third character's buffer is the newest. The negative
        // start value of buffersAtStop doubles as the "not stopped yet" flag, and the ASSERT_GE
        // below fails if this moment never came.
        if (buffersAtStop < 0 && InsideEngine() && !LastBufferSilent() && ToneBuffers() == 3) {
            charAtStop = session._iCurrentChar;
            buffersAtStop = static_cast<int>(audio.buffers.size());
            session.OnActionsStopcw();
        }
    };
    session.OnActionsStartcw();

    ASSERT_GE(buffersAtStop, 0);
    // Nothing was written after the Stop, neither a pause nor another character, though the buffer
    // in progress was allowed to finish.
    EXPECT_EQ(static_cast<int>(audio.buffers.size()), buffersAtStop);
    EXPECT_TRUE(session._bMustStop);
    EXPECT_FALSE(session._bSending);
    EXPECT_EQ(view.Activity(), QStringLiteral("Idle"));
    EXPECT_EQ(view.activities.count(QStringLiteral("Idle")), 1);
    // No end steps: the last lesson character stays current...
    EXPECT_EQ(session._iCurrentChar, charAtStop);
    // ...and, shown after sending, it never reaches the upper pane.
    EXPECT_EQ(NonSpace(view.upper).size(), 2);
    // _bSave2File was set before the start, so this run was being recorded; Stop has to close the
    // recorder too.
    EXPECT_FALSE(engine.Recorder().IsWriting());

    // Keys that differ from the last character still beep afterwards.
    session._bBeepOnError = true;
    // The current character survives a Stop, so keys are still judged against it: the same key is
    // silent, the other of K and M beeps.
    session.OnKeyReleased(charAtStop);
    EXPECT_EQ(view.beeps, 0);
    session.OnKeyReleased(charAtStop == 'K' ? 'M' : 'K');
    EXPECT_EQ(view.beeps, 1);
}

TEST_F(PracticeSessionTest, StopDuringAWordPauseTakesEffectAfterOneMoreCharacter)
{
    SelectSoundCard();
    int buffersAtStop = -1;
    view.onPump = [&] {
        // Picks the first word pause. A Stop here differs from one during a character: the pause
        // is over before the session looks at the Stop again, and a character follows.
        if (buffersAtStop < 0 && InsideEngine() && LastBufferSilent()) {
            buffersAtStop = static_cast<int>(audio.buffers.size());
            session.OnActionsStopcw();
        }
    };
    session.OnActionsStartcw();

    ASSERT_GE(buffersAtStop, 0);
    // After the stop: further empty groups may still pause, then exactly one
    // character sounds and the run ends.
    ASSERT_GT(static_cast<int>(audio.buffers.size()), buffersAtStop);
    // Covers the buffers after the Stop except the last one. The loop is empty when the character
    // came straight after the pause.
    for (std::size_t i = static_cast<std::size_t>(buffersAtStop); i + 1 < audio.buffers.size(); ++i)
        EXPECT_TRUE(IsSilent(audio.buffers[i]));
    EXPECT_FALSE(IsSilent(audio.buffers.back()));
    EXPECT_NE(session._iCurrentChar, 0);
    EXPECT_FALSE(session._bSending);
}

TEST_F(PracticeSessionTest, StopEndsTheWaitForTheKeyAtOnce)
{
    SelectSoundCard();
    session.OnChWaitbeforenext();
    int waitingPumps = 0;
    int tonesAtStop = -1;
    view.onPump = [&] {
        // The counter stands last in the chain, so it moves just on pumps where one character has
        // sounded, the engine is idle and no key is pending (-1 and no event). Stopping at the
        // fiftieth shows that the session really keeps waiting before it is released.
        if (tonesAtStop < 0 && !InsideEngine() && ToneBuffers() == 1 && session._KeyPressed == -1 &&
            !session._bKeyEvent && ++waitingPumps == 50) {
            tonesAtStop = ToneBuffers();
            session.OnActionsStopcw();
        }
    };
    session.OnActionsStartcw();

    EXPECT_EQ(tonesAtStop, 1);
    EXPECT_EQ(ToneBuffers(), 1);
    // Leaving the wait by Stop keeps the character current, as a Stop during the sound does.
    EXPECT_NE(session._iCurrentChar, 0);
    EXPECT_EQ(view.Activity(), QStringLiteral("Idle"));
}

// --- answers ------------------------------------------------------------------

class AnsweringTest : public PracticeSessionTest {
protected:
    // Answers each character with the next key of the script (0: the right
    // key) as soon as the character has been sent, and stops after the last.
    void RunAnswering(std::vector<int32_t> keys)
    {
        // The script keeps its place itself: the view holds it after this returns.
        view.onPump = [this, keys, answered = std::size_t{0}, tonesAnswered = 0]() mutable {
            // Waits for a new character that has finished: while the engine is busy or the tone
            // count has not moved, the pump is ignored. Checking _bMustStop also keeps the script
            // from being read past its end after the last key. The script must hold at least one
            // key.
            if (InsideEngine() || ToneBuffers() == tonesAnswered || session._bMustStop)
                return;
            tonesAnswered = ToneBuffers();
            sentChars.push_back(session._iCurrentChar);
            upperWhenAnswered.push_back(view.upper);
            // 0 can serve as "the right key" because it is no character; the right one is not
            // known before the run, since characters are drawn at random.
            const int32_t key = keys[answered] == 0 ? session._iCurrentChar : keys[answered];
            ++answered;
            session.OnKeyReleased(key);
            // The Stop comes in the same pump as the last key, before the session has dealt with
            // that key. The last character is therefore sent but, when shown after sending, not
            // displayed.
            if (answered == keys.size())
                session.OnActionsStopcw();
        };
        session.OnActionsStartcw();
    }

    std::vector<int32_t> sentChars;
    QStringList upperWhenAnswered;
};

TEST_F(AnsweringTest, WaitBeforeNextRepeatsACharacterAnsweredWrongly)
{
    SelectSoundCard();
    session.OnChWaitbeforenext();
    session._iLesson = 40;  // digits: a wrong key is never right by chance
    // Traced: character 0 gets X and is repeated as 1; 1 and 2 are right; 3 gets the no-character
    // key, which counts as wrong, and is repeated as 4; 5 is answered and stopped. This gives six
    // characters sent and five shown.
    RunAnswering({'X', 0, 0, PracticeSession::kNoCharacterKey, 0, 0});

    ASSERT_EQ(sentChars.size(), 6u);
    EXPECT_EQ(sentChars[1], sentChars[0]);
    EXPECT_EQ(sentChars[4], sentChars[3]);
    // A repeated character is shown a second time; shown after the key.
    const QString shown = NonSpace(view.upper);
    ASSERT_EQ(shown.size(), 5);  // the sixth was stopped in its wait
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(shown[i].unicode(), sentChars[static_cast<std::size_t>(i)]) << i;
    // At the moment of answer i just the i earlier characters may be visible. Showing the
    // character before the key would give the answer away and make the count i + 1.
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(NonSpace(upperWhenAnswered[i]).size(), i) << "shown before the key at " << i;
}

TEST_F(AnsweringTest, WrongKeyAfterTheCharacterRepeatsItEvenWithoutTheWait)
{
    SelectSoundCard();
    session._iLesson = 40;
    // _bWaitBeforeNext is left off, so the run would go on by itself; the key arrives in the pump
    // that follows the sound and still makes the session send the character again.
    RunAnswering({'X', 0, 0});

    ASSERT_EQ(sentChars.size(), 3u);
    EXPECT_EQ(sentChars[1], sentChars[0]);
}

TEST_F(PracticeSessionTest, KeyReleasedWhileTheCharacterSoundsDoesNotCount)
{
    SelectSoundCard();
    session.OnChWaitbeforenext();
    session._iLesson = 40;
    int tonesSeen = 0;
    int waitPumps = 0;
    int answers = 0;
    view.onPump = [&] {
        if (session._bMustStop)
            return;
        // First pump of a new character: the wrong key is released while it sounds, and the count
        // of idle pumps starts afresh.
        if (InsideEngine() && ToneBuffers() > tonesSeen) {
            tonesSeen = ToneBuffers();
            waitPumps = 0;
            session.OnKeyReleased('X');  // during the sound: handled, then discarded
            return;
        }
        // Reached at the third idle pump after the same tone. Had the X been taken as the answer,
        // the wait would have ended and the next character begun before three idle pumps had
        // passed.
        if (!InsideEngine() && tonesSeen > 0 && ToneBuffers() == tonesSeen && ++waitPumps == 3) {
            ++answers;  // the key during the sound did not end the wait
            session.OnKeyReleased(session._iCurrentChar);
            if (answers == 4)
                session.OnActionsStopcw();
        }
    };
    session.OnActionsStartcw();

    EXPECT_EQ(answers, 4);
    // One tone per right answer: an X that counted would also have caused repeats and raised this
    // number above four.
    EXPECT_EQ(ToneBuffers(), 4);
    EXPECT_EQ(NonSpace(view.upper).size(), 3);  // the fourth was stopped before it was shown
    EXPECT_FALSE(session._bSending);
}

TEST_F(PracticeSessionTest, ShowAfterOffShowsTheCharacterWhileItSounds)
{
    SelectSoundCard();
    for (bool showAfter : {false, true}) {
        SCOPED_TRACE(showAfter);
        audio.buffers.clear();
        view.upper.clear();
        session._bShowAfterSent = showAfter;
        // The first pass leaves its text uncompared; without this the second start would ask its
        // question instead of running.
        session._bCompared = true;
        int checks = 0;
        int pauseChecks = 0;
        view.onPump = [&] {
            if (!InsideEngine() || session._bMustStop)
                return;
            if (LastBufferSilent()) {
                // Group spaces appear after the pause in both modes.
                EXPECT_EQ(view.upper.count(QLatin1Char(' ')) + 1,
                          static_cast<int>(audio.buffers.size()) - ToneBuffers());
                ++pauseChecks;
            } else {
                // While the fifth character sounds, the pane holds four letters when showing
                // after, five when showing at once.
                EXPECT_EQ(NonSpace(view.upper).size(), showAfter ? ToneBuffers() - 1 : ToneBuffers());
                if (!showAfter) {
                    EXPECT_EQ(view.upper.back().unicode(), session._iCurrentChar);
                }
                ++checks;
            }
            // Stopping on a character that was checked fixes the number of checks at 25 for both
            // passes. Pauses come at random places, so they are just required to occur.
            if (checks == 25)
                session.OnActionsStopcw();
        };
        session.OnActionsStartcw();
        EXPECT_EQ(checks, 25);
        EXPECT_GT(pauseChecks, 0);
    }
}

// --- parameters during a run ---------------------------------------------------

TEST_F(PracticeSessionTest, SpeedAndLessonChangesTakeEffectAtTheNextCharacter)
{
    SelectSoundCard();
    session._iLesson = 0;                                // K and M
    std::vector<std::pair<int32_t, std::size_t>> tones;  // character, buffer length
    view.onPump = [&] {
        if (!InsideEngine() || LastBufferSilent() || session._bMustStop)
            return;
        // The length is taken while the character sounds, so the pair belongs together; the
        // current character may have changed by the next pump.
        tones.emplace_back(session._iCurrentChar, audio.buffers.back().size());
        // Changed while the fifth character plays. Its buffer is already written at the old speed,
        // so index 4 must still have 25 wpm lengths and index 5 is the first one at 40.
        if (tones.size() == 5) {
            session._iSpeed = 40;  // as the speed control leaves them
            session._iSpeedEff = 40;
            session._iLesson = 40;  // Only Numbers
        }
        if (tones.size() == 10)
            session.OnActionsStopcw();
    };
    session.OnActionsStartcw();

    ASSERT_EQ(tones.size(), 10u);
    for (std::size_t i = 0; i < tones.size(); ++i) {
        const auto [ch, size] = tones[i];
        const bool before = i < 5;
        if (before) {
            ASSERT_TRUE(ch == 'K' || ch == 'M') << ch;
            EXPECT_EQ(static_cast<int>(size), CharacterValues(ch == 'K' ? "-.-" : "--", 25, 25)) << i;
        } else {
            ASSERT_TRUE(ch >= '0' && ch <= '9') << ch;
            // At 40 wpm a dot is 30 ms: '5' takes 5 x 60 + 120 = 420 ms, or 6720 values. The codes
            // differ in length, so the size also shows that the character sounded is the one
            // reported as current.
            EXPECT_EQ(static_cast<int>(size), CharacterValues(kDigitCodes[ch - '0'], 40, 40)) << i;
        }
    }
}

TEST_F(PracticeSessionTest, WordPauseFollowsTheEffectiveSpeed)
{
    struct Case {
        int speedEff;
        int pauseMs;
    };
    // Seven dots, with the dot rounded down first: 1200 / 11 = 109, times 7 = 763, where rounding
    // at the end would give 764. An effective speed of 0 is taken as 1 (7 x 1200 = 8400) rather
    // than dividing by zero.
    for (const Case c : {Case{25, 336}, Case{11, 763}, Case{7, 1197}, Case{0, 8400}}) {
        session._iSpeedEff = c.speedEff;
        EXPECT_EQ(session.WordPauseMs(), c.pauseMs) << c.speedEff;
    }
}

TEST_F(PracticeSessionTest, StandardSpacingSendsParisGapsAtThePracticeSpeed)
{
    SelectSoundCard();
    session._iSpeed = 20;
    session._iSpeedEff = 10;
    session._bStandardSpacing = true;
    // ta = 60000 / 10 - 31 x 60 = 4140: tc = 653.7, tw = 1525.3 ms.
    EXPECT_EQ(session.WordPauseMs(), 872);
    session.SendCharacter('E');
    ASSERT_EQ(audio.buffers.size(), 1u);
    // A dot, its gap and the rest of the character gap: 60 + 60 + 594 ms.
    EXPECT_EQ(audio.buffers[0].size(), std::size_t(2 * 714 * kRateHz / 1000));
    session._bStandardSpacing = false;
    // Without standard spacing the rule is seven dots at the effective speed: 7 x 120 ms.
    EXPECT_EQ(session.WordPauseMs(), 840);
}

// A fixed group length makes every group of a lesson that long; Random
// draws 0..9 (empty groups too).
TEST_F(PracticeSessionTest, AFixedGroupLengthMakesEveryGroupThatLong)
{
    SelectSoundCard();
    for (int length : {1, 4, 10}) {
        SCOPED_TRACE(length);
        session._iGroupLength = length;
        session._iLessonLength = 1;
        // A finished run marks its text as uncompared; resetting the flag keeps the next start
        // from stopping at the question.
        session._bCompared = true;
        audio.buffers.clear();
        session.OnActionsStartcw();
        QStringList groups = view.upper.split(QLatin1Char(' '));
        groups.removeLast();  // the group the time limit cut short
        // Guards the loop below, which would pass without checking anything if no complete group
        // were left.
        ASSERT_GT(groups.size(), 3);
        for (const QString &group : groups)
            EXPECT_EQ(group.size(), length) << group.toStdString();
    }
    // 0 selects Random instead of a length of zero.
    session._iGroupLength = 0;
    session._iLessonLength = 1;
    session._bCompared = true;
    session.OnActionsStartcw();
    const QStringList groups = view.upper.split(QLatin1Char(' '));
    std::set<qsizetype> sizes;
    // The last group is left out because the time limit may have cut it. Empty groups appear as
    // two spaces in a row, which split turns into entries of length 0.
    for (int i = 0; i + 1 < groups.size(); ++i)
        sizes.insert(groups[i].size());
    EXPECT_GT(sizes.size(), 3u) << "Random draws many lengths";
    EXPECT_LE(*sizes.rbegin(), 9);
}

// --- keys ---------------------------------------------------------------------

TEST_F(PracticeSessionTest, BeepOnErrorBeepsAtWrongKeysOfTheCurrentCharacterOnly)
{
    // Set by hand: judging a key needs a current character but no run in progress.
    session._iCurrentChar = 'K';
    session.OnKeyReleased('M');
    EXPECT_EQ(view.beeps, 0);  // off

    session.OnChBeeponerror();
    session.OnKeyReleased('K');
    EXPECT_EQ(view.beeps, 0);
    session.OnKeyReleased('M');
    // A release that yields no character differs from K and beeps like a wrong letter. It is
    // stored as a key event too, so it can end a wait for an answer.
    session.OnKeyReleased(PracticeSession::kNoCharacterKey);  // Shift, Enter...
    EXPECT_EQ(view.beeps, 2);
    EXPECT_TRUE(session._bKeyEvent);
    EXPECT_EQ(session._KeyPressed, PracticeSession::kNoCharacterKey);

    // With no character current there is nothing to be wrong about, even though beeping is still
    // on.
    session._iCurrentChar = 0;
    session.OnKeyReleased('M');
    EXPECT_EQ(view.beeps, 2);
}

TEST_F(PracticeSessionTest, TypeAndHearSendsKeysReleasedDuringACharacterInTheirOrder)
{
    SelectSoundCard();
    session._bTypeAndHear = true;
    session._bSending = true;
    session._bWaitBeforeNext = true;  // never waits in this mode
    // Like the window's event queue: a pump dispatches every pending key
    // release, and a handler that pumps again dispatches the rest from there.
    std::deque<int32_t> pendingKeys;
    bool released = false;
    int depth = 0;
    int maxDepth = 0;
    view.onPump = [&] {
        if (InsideEngine() && !released) {
            // Set before the keys are queued, so the pumps of the later characters do not release
            // the same three keys again.
            released = true;
            pendingKeys = {'T', 'M', 'O'};  // released while E sounds
        }
        ++depth;
        maxDepth = std::max(maxDepth, depth);
        // The key is taken out before the handler runs. The handler may pump again, and the nested
        // pump must find just the keys that are still to come.
        while (!pendingKeys.empty()) {
            const int32_t key = pendingKeys.front();
            pendingKeys.pop_front();
            session.OnKeyReleased(key);
        }
        --depth;
    };
    session.OnKeyReleased('E');

    const int speed = session._iSpeed;
    std::vector<int> sizes;
    for (const auto &b : audio.buffers)
        sizes.push_back(static_cast<int>(b.size()));
    // The four lengths are all different (E, T, M, O), so comparing them in sequence proves the
    // order as well as that nothing was lost or sent twice.
    EXPECT_EQ(sizes, (std::vector<int>{CharacterValues(".", speed, speed), CharacterValues("-", speed, speed),
                                       CharacterValues("--", speed, speed), CharacterValues("---", speed, speed)}));
    // If each handler sent its key on the spot, T would pump and release M, which would pump and
    // release O, one level deeper each time. A bound of 2 means that keys released during a sound
    // are put aside and sent from an outer level.
    EXPECT_LE(maxDepth, 2);
    EXPECT_TRUE(view.upper.isEmpty());

    // After Stop, keys are no longer heard.
    session.OnActionsStopcw();
    session.OnKeyReleased('E');
    EXPECT_EQ(audio.buffers.size(), 4u);
}

// --- failure ------------------------------------------------------------------

TEST_F(PracticeSessionTest, AnErrorInsideTheRunEndsItWithTheMessageAndNoEndSteps)
{
    SelectSoundCard();
    view.onPump = [&] {
        // Thrown from the view in the middle of the run; the exception must not leave
        // OnActionsStartcw.
        if (view.pumps == 2)
            throw std::bad_alloc();
    };
    session.OnActionsStartcw();

    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, QStringLiteral("Something went wrong!!!Please check Soundcard Selection!"));
    EXPECT_EQ(messages.shown[0].icon, IMessageBox::Icon::Error);
    // After an error the session still counts as sending and the activity stays as it was. Stop is
    // what brings it back to Idle, as the last lines check.
    EXPECT_TRUE(session._bSending);
    EXPECT_EQ(view.Activity(), QStringLiteral("Random Characters"));

    session.OnActionsStopcw();
    EXPECT_FALSE(session._bSending);
    EXPECT_EQ(view.Activity(), QStringLiteral("Idle"));
}

// --- the check boxes and the settings -------------------------------------------

TEST_F(PracticeSessionTest, OnlyShowAfterIsStoredAmongTheCheckBoxes)
{
    // Nothing is stored yet, so this reads the default, which is to show after sending.
    session.LoadSettings();
    EXPECT_TRUE(session._bShowAfterSent);
    session.OnChPreshow();
    EXPECT_FALSE(session._bShowAfterSent);
    EXPECT_EQ(store.Raw(settingskeys::Settings, settingskeys::ShowAfterSent), QStringLiteral("0"));
    session.OnChPreshow();
    EXPECT_EQ(store.Raw(settingskeys::Settings, settingskeys::ShowAfterSent), QStringLiteral("1"));

    session.OnChWaitbeforenext();
    session.OnChBeeponerror();
    session.OnChSave2file();
    EXPECT_TRUE(session._bWaitBeforeNext);
    EXPECT_TRUE(session._bBeepOnError);
    EXPECT_TRUE(session._bSave2File);
    // The two writes come from the two OnChPreshow calls. Loading the defaults and switching the
    // other three boxes must not write to the store.
    EXPECT_EQ(store.WriteLog().size(), 2u);
    session.OnChSave2file();
    EXPECT_FALSE(session._bSave2File);
}

TEST_F(PracticeSessionTest, LoadSettingsFillsTheMirrors)
{
    using namespace settingskeys;
    // Raw strings, as they lie in the store, so the conversion to numbers and to a flag is checked
    // along with the key names.
    store.SetRaw(Settings, Speed, QStringLiteral("30"));
    store.SetRaw(Settings, SpeedEff, QStringLiteral("18"));
    store.SetRaw(Settings, ToneFrq, QStringLiteral("700"));
    store.SetRaw(Settings, Lesson, QStringLiteral("44"));
    store.SetRaw(Settings, LessonLength, QStringLiteral("12"));
    store.SetRaw(Settings, CharSequenceMode, QStringLiteral("1"));
    store.SetRaw(Settings, ShowAfterSent, QStringLiteral("0"));
    session.LoadSettings();
    EXPECT_EQ(session._iSpeed, 30);
    EXPECT_EQ(session._iSpeedEff, 18);
    EXPECT_EQ(session._iToneFrq, 700);
    EXPECT_EQ(session._iLesson, 44);
    EXPECT_EQ(session._iLessonLength, 12);
    EXPECT_EQ(session._iCharMode, 1);
    EXPECT_FALSE(session._bShowAfterSent);
}

TEST_F(PracticeSessionTest, SaveToFileRecordingStaysOpenAfterTheTimeLimitUntilStop)
{
    SelectSoundCard();
    session.OnChSave2file();
    session._iLessonLength = 0;
    session.OnActionsStartcw();
    // A length of 0 ends the run at once by time, yet the file is still open: the time limit does
    // not close it, and just the Stop does, even though no run is in progress then.
    EXPECT_TRUE(engine.Recorder().IsWriting());
    session.OnActionsStopcw();
    EXPECT_FALSE(engine.Recorder().IsWriting());
    EXPECT_EQ(QDir(docs.path()).entryList({QStringLiteral("*.wav")}, QDir::Files).size(), 1);
}
}  // namespace

// --- waiting ------------------------------------------------------------------

TEST_F(PracticeSessionTest, SoundAndKeyWaitsSleepInTheViewsEventLoop)
{
    using Clock = std::chrono::steady_clock;
    // A session with its own waits (the fixture's does not wait at all).
    view.canWait = true;
    PracticeSession own(engine, charSets, store, view, messages);
    SelectSoundCard();
    // The cast is to a reference, so a device of another type would throw std::bad_cast here
    // instead of leaving a null pointer for later.
    auto &device = dynamic_cast<RecordingAudioDevice &>(engine.SoundCard().Device());

    // The sound card's wake-up ends the view's wait.
    ASSERT_TRUE(audio.wakeUp);
    audio.wakeUp();
    EXPECT_EQ(view.wakeUps, 1);

    device.pollsUntilDone = 2;  // the buffer is played at the third look
    own._bSending = true;
    own._bWaitBeforeNext = true;
    int keyWaits = 0;
    std::vector<bool> busy;
    view.onWait = [&] {
        // Records the engine's state at every sleep, which separates the waits for the sound
        // (busy) from the waits for the key. The third key wait brings the right answer, so
        // SendCharacter returns true.
        busy.push_back(engine.IsBusy());
        if (!engine.IsBusy() && ++keyWaits == 3)
            own.OnKeyReleased('E');
    };
    // Deadlines are fixed at some moment between these two readings, so before plus the wait and
    // after plus the wait bound them without depending on how fast the machine runs.
    const Clock::time_point before = Clock::now();
    EXPECT_TRUE(own.SendCharacter('E'));
    const Clock::time_point after = Clock::now();

    // Two sleeps while the character plays, three while the learner thinks;
    // never the device's own wait, never a rest on a timer.
    EXPECT_EQ(busy, (std::vector<bool>{true, true, false, false, false}));
    EXPECT_EQ(audio.waitsForDone, 0);
    ASSERT_EQ(view.waitDeadlines.size(), 5u);
    // The first two sleeps belong to the sound and may be no longer than the sound card's own
    // limit.
    for (std::size_t i = 0; i < 2; ++i)
        EXPECT_LE(view.waitDeadlines[i], after + KestSoundCardTX::kLongestWait);
    // The waits for the key use the full idle time, hence a lower bound as well.
    for (std::size_t i = 2; i < 5; ++i) {
        EXPECT_GE(view.waitDeadlines[i], before + std::chrono::milliseconds(PracticeSession::kIdleWaitMs));
        EXPECT_LE(view.waitDeadlines[i], after + std::chrono::milliseconds(PracticeSession::kIdleWaitMs));
    }
}

TEST_F(PracticeSessionTest, AViewThatCannotWaitLeavesTheSoundWaitToTheDevice)
{
    PracticeSession own(engine, charSets, store, view, messages);
    SelectSoundCard();
    auto &device = dynamic_cast<RecordingAudioDevice &>(engine.SoundCard().Device());
    device.pollsUntilDone = 2;
    own._bSending = true;
    own._bWaitBeforeNext = true;
    int keyPumps = 0;
    view.onPump = [&] {
        // The counter runs just while no key is pending. T is the wrong answer to E, so
        // SendCharacter returns false, in contrast to the test above.
        if (!engine.IsBusy() && own._KeyPressed == -1 && ++keyPumps == 3)
            own.OnKeyReleased('T');
    };
    EXPECT_FALSE(own.SendCharacter('E'));
    // The same two looks at an unfinished buffer now end in the device's own wait, and the view is
    // not asked to sleep at all.
    EXPECT_EQ(audio.waitsForDone, 2);
    EXPECT_TRUE(view.waitDeadlines.empty());
    EXPECT_EQ(keyPumps, 3);
}

// --- announcements -------------------------------------------------------------------

class AnnouncingTest : public PracticeSessionTest {
protected:
    // said is constructed before this body runs, so the session receives a finished object.
    AnnouncingTest() { session.SetAnnouncer(said); }
    RecordingAnnouncer said;
};

TEST_F(AnnouncingTest, ALessonIsAnnouncedAtItsStartAndOnceAtItsEndByTimeOrByStop)
{
    SelectSoundCard();
    session._iLesson = 2;
    session._iSpeed = 25;
    session._iSpeedEff = 25;
    session._iLessonLength = 0;
    session.OnActionsStartcw();
    // The lesson index counts from 0, so 2 is spoken as "Lesson 3". Equal speeds leave out the
    // effective part, and the zero length brings the end directly after the start.
    EXPECT_EQ(said.said,
              (QStringList{QStringLiteral("Lesson 3 started, 25 words per minute"), QStringLiteral("Finished")}));

    said.said.clear();
    session._bCompared = true;  // no question about the first run's text
    session._iLessonLength = 1;
    session._iSpeedEff = 15;
    bool stopped = false;
    view.onPump = [&] {
        // The flag makes the Stop happen once, although pumps may go on until the session has left
        // the run.
        if (!stopped && ToneBuffers() >= 2) {
            stopped = true;
            session.OnActionsStopcw();
        }
    };
    session.OnActionsStartcw();
    ASSERT_TRUE(stopped);
    // An effective speed of 15, below 25, adds the last clause. A run that was stopped says
    // "Stopped" and not "Finished" as well.
    EXPECT_EQ(said.said, (QStringList{QStringLiteral("Lesson 3 started, 25 words per minute, effective 15"),
                                      QStringLiteral("Stopped")}));

    // A Stop with nothing running says nothing.
    said.said.clear();
    session.OnActionsStopcw();
    EXPECT_TRUE(said.said.isEmpty());
}

TEST(PracticeSessionAnnouncements, EachSenderIsNamedInItsStartText)
{
    const struct {
        ProgressSource source;
        int speedWpm, effWpm;
        const char *text;
    } cases[] = {
        {ProgressSource::Lesson(0, 0), 20, 20, "Lesson 1 started, 20 words per minute"},
        {ProgressSource::Lesson(40, 1), 30, 12, "Lesson 41 started, 30 words per minute, effective 12"},
        {ProgressSource::File(ProgressSource::kWords, QStringLiteral("/x/Common.txt")), 18, 18,
         "Words started, 18 words per minute"},
        {ProgressSource::File(ProgressSource::kQso, QStringLiteral("/x/qso1.txt")), 18, 18,
         "QSO started, 18 words per minute"},
        {ProgressSource::File(ProgressSource::kText, QStringLiteral("/x/a.txt")), 18, 18,
         "Text file started, 18 words per minute"},
        {ProgressSource::Calls(), 35, 40, "Calls started, 35 words per minute"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(PracticeSession::RunStartText(c.source, c.speedWpm, c.effWpm), QString::fromLatin1(c.text));
}

// --- a sound device lost during a run -------------------------------------------

namespace {
TEST(PracticeSessionSoundLoss, ALostDeviceEndsTheRunOnceAndTheRunIsNotRecorded)
{
    // The three places where a run can be when its device goes: writing a character, writing a
    // pause, or not using the device at all while it waits for a key.
    enum class When { AfterACharacter, DuringAWordPause, WhileWaitingForTheKey };
    const struct {
        const char *name;
        When when;
    } kCases[] = {
        {"the server killed while a character plays", When::AfterACharacter},
        {"the server killed during a word pause", When::DuringAWordPause},
        {"the server killed while the learner is awaited", When::WhileWaitingForTheKey},
    };
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.name);
        // A new rig for each case, since the loss, the messages and the wait setting would
        // otherwise carry over to the next one.
        PracticeRig rig;
        rig.session.SetWallClock([&rig] { return rig.audio.PlayedMs(kRateHz) / 1000; });
        std::vector<SessionRecord> records;
        rig.session.SetResultSink([&](const SessionRecord &r) { records.push_back(r); });
        rig.engine.IniSoundCard(kRateHz, QStringLiteral("Speakers"));
        rig.session._iLessonLength = 1;
        if (c.when == When::WhileWaitingForTheKey)
            rig.session.OnChWaitbeforenext();
        int tonesAtLoss = -1;
        int waitingPumps = 0;
        rig.view.onPump = [&] {
            // One loss per run. tonesAtLoss is -1 until then and afterwards holds the number of
            // characters that had sounded.
            if (tonesAtLoss >= 0)
                return;
            const bool inside = rig.engine.IsBusy();
            const auto &buffers = rig.audio.buffers;
            bool lose = false;
            switch (c.when) {
            case When::AfterACharacter: lose = inside && rig.audio.ToneBuffers() == 3; break;
            case When::DuringAWordPause:
                // At least two characters first, so the broken run has sent something before the
                // pause.
                lose = inside && rig.audio.ToneBuffers() >= 2 && IsSilent(buffers.back());
                break;
            case When::WhileWaitingForTheKey:
                // Counted just while the engine is idle after the first character, so the device
                // is lost in the middle of the wait, when no sound call is there to report it.
                lose = !inside && rig.audio.ToneBuffers() == 1 && ++waitingPumps == 20;
                break;
            }
            if (lose) {
                tonesAtLoss = rig.audio.ToneBuffers();
                rig.audio.lost = true;
            }
        };
        rig.session.OnActionsStartcw();

        ASSERT_GE(tonesAtLoss, 1) << "the device was never lost";
        EXPECT_EQ(rig.audio.ToneBuffers(), tonesAtLoss) << "the run went on after its device was gone";
        ASSERT_EQ(rig.messages.shown.size(), 1u);
        EXPECT_EQ(rig.messages.shown[0].text, QString::fromLatin1(PracticeSession::kSoundCardGoneText));
        EXPECT_EQ(rig.messages.shown[0].icon, IMessageBox::Icon::Error);
        EXPECT_FALSE(rig.session._bSending);
        EXPECT_FALSE(rig.session.SenderRunning());
        EXPECT_EQ(rig.view.Activity(), QStringLiteral("Idle"));
        // Half of the one-minute lesson: a session that ran on silently to its time limit would
        // pass this mark.
        EXPECT_LT(rig.audio.PlayedMs(kRateHz), 30000) << "the lesson ran its time out";

        // What was copied of it is compared, but no session is kept.
        rig.session.RecordComparison(AnswerComparison::Compare(rig.view.upper, rig.view.upper));
        EXPECT_TRUE(records.empty()) << "the broken run was recorded as a session";

        // The next start opens the device again and is a run like any other.
        const std::size_t opens = rig.audio.opens.size();
        rig.messages.answer = IMessageBox::Yes;  // not compared: go on
        // Removes the hook, so the second run is neither disturbed nor answered.
        rig.view.onPump = {};
        // The call toggles, so this switches the wait off again. With no hook to release a key,
        // and a clock that stands still without sound, the second run would otherwise not end.
        if (c.when == When::WhileWaitingForTheKey)
            rig.session.OnChWaitbeforenext();
        rig.session.OnActionsStartcw();
        EXPECT_EQ(rig.audio.opens.size(), opens + 1) << "the lost device was not opened again";
        EXPECT_FALSE(rig.audio.lost);
        // The log of buffers goes on across the reopening, so the second run must add to the
        // earlier count.
        EXPECT_GT(rig.audio.ToneBuffers(), tonesAtLoss);
        // The loss message from the first run and the question about uncompared text make two.
        ASSERT_EQ(rig.messages.shown.size(), 2u) << "said again, or more than the question asked";
        rig.session.RecordComparison(AnswerComparison::Compare(rig.view.upper, rig.view.upper));
        EXPECT_EQ(records.size(), 1u) << "a whole run after the reopening is recorded";
    }
}
}  // namespace
