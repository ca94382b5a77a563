#pragma once
// The six practice parameter controls: speed, effective speed, tone, lesson,
// character order and lesson length.
//
// 1. At view creation, after the practice settings were loaded, the window
//    calls FillEffSpeedList for the loaded speed, FillLessonList and
//    ShowSettings, so the controls show the stored values.
// 2. Each handler visits every control that carries its command id: a list
//    with a selection (or any edit box) sets the session's mirror and writes
//    the setting at once. A list without a selection changes nothing.
// 3. Nothing is pushed into the engine here: the lesson run and the senders
//    read the mirrors afresh for every character, so a change during a run
//    takes effect at the next character.
// 4. A new speed resets the effective speed to itself and refills the
//    effective-speed lists from EffSpeedTable.
// 5. A tone typed outside 600..1200 Hz is brought to the nearer end of that
//    range when applied, and the box then shows the tone used.
// 6. The Exact Speed boxes set any speed of 5..90 WPM and any effective speed
//    of 1 up to the speed, typed or spun; a value outside is brought to the
//    nearer end, a box without a number keeps the speed. A new exact speed
//    keeps the effective speed unless it is faster than the new speed, when
//    it becomes the speed. The lists and the boxes are kept in step: each
//    change shows both speeds in both, a speed between the lists' steps
//    shown as the list's text (IParameterControls::SelectItem).
// 7. Standard Spacing turns over and is stored at each click; Group Length is
//    Random (0) or a fixed length 1..10, its list index.

#include <QStringList>

class IParameterControls;
class IProfileStore;
class PracticeSession;

class PracticeControls {
public:
    PracticeControls(IParameterControls &controls, PracticeSession &session, IProfileStore &store);

    void FillEffSpeedList(int speedWpm);
    void FillLessonList();
    // Shows the session's mirrors in the six controls.
    void ShowSettings();

    void OnCbSpeed();
    void OnCbEffectivespeed();
    void OnSpTonefrq();
    void OnCbLessons();
    void OnCbCharmode();
    void OnLessonlengthTime();
    void OnSpExactSpeed();
    void OnSpExactSpeedEff();
    void OnChStandardSpacing();
    void OnCbGroupLength();
    // The texts of the Group Length list: "Random", "1" .. "10".
    static QStringList GroupLengthTexts();
    // Makes lessonIndex the current lesson: the mirror, the setting and every
    // lesson list (Course Mode moving on).
    void SelectLesson(int lessonIndex);

private:
    // Both speeds shown in the Home lists and the Exact Speed boxes.
    void ShowSpeeds();

    IParameterControls &_controls;
    PracticeSession &_session;
    IProfileStore &_store;
};
