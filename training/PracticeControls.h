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
    // Makes lessonIndex the current lesson: the mirror, the setting and every
    // lesson list (Course Mode moving on).
    void SelectLesson(int lessonIndex);

private:
    IParameterControls &_controls;
    PracticeSession &_session;
    IProfileStore &_store;
};
