#pragma once
// The six practice parameter controls of the ribbon, and the commands of the
// practice view that work on the panes and dialogs: Compare Text and Lesson
// Details.
//
// 1. Install runs once when the view is created, after the practice settings
//    were loaded: it fills the effective-speed list for the loaded speed and
//    the Lesson No list, shows the loaded values in the six controls and adds
//    the handlers to the view's commands.
// 2. Each handler visits every ribbon element carrying its command id, takes
//    the value into the session's mirror and writes the setting at once; the
//    next character reads the mirror (nothing is pushed into the engine here).

#include <QString>
#include <memory>

class CChildView;
class IProfileStore;
class PracticeSession;
class Ribbon;

class PracticeControls {
public:
    PracticeControls(Ribbon &ribbon, PracticeSession &session, IProfileStore &store);

    // Fills the lists, shows the settings and adds the commands to the view.
    static std::shared_ptr<PracticeControls> Install(CChildView &view);

    void FillEffSpeedList(int speedWpm);
    void FillLessonList();
    // Shows the session's mirrors in the controls (view creation).
    void ShowSettings();

    void OnCbSpeed();
    void OnCbEffectivespeed();
    void OnSpTonefrq();
    void OnCbLessons();
    void OnCbCharmode();
    void OnLessonlengthTime();

private:
    Ribbon &_ribbon;
    PracticeSession &_session;
    IProfileStore &_store;
};
