#pragma once
// The lesson run's commands: Start Lesson, Stop Sending, the four check boxes
// of the run (Show After, Wait Before Next, Beep On Error, Save to .wav file)
// and Lesson Details.
//
// 1. Start Lesson and Lesson Details are enabled while no sender runs;
//    Lesson Details only for the numbered lessons, not the special ones.
// 2. The check boxes show the session's flags; Stop and the check boxes stay
//    enabled while sending.
// 3. Lesson Details opens over dialogParent.

class CommandTable;
class PracticeSession;
class QWidget;

class LessonCommands {
public:
    LessonCommands(PracticeSession &session, QWidget *dialogParent);

    void Install(CommandTable &table);

    void OnBtLessonDetails();

private:
    PracticeSession &_session;
    QWidget *_pDialogParent;
};
