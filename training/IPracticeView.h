#pragma once
// What the practice code needs of the window it runs in.
//
// The practice session (lesson run, senders, Type and Hear) lives in the core
// and never sees a widget: it writes the panes, the status bar and the ribbon
// through this interface. The window's practice view implements it; tests and
// the command line implement it with plain strings.

#include <QString>
#include <chrono>

class IPracticeView {
public:
    virtual ~IPracticeView() = default;

    // Dispatches every pending window event, then runs one pass that refreshes
    // the enabled and checked states of the commands. Never looks for a quit.
    virtual void PumpMessages() = 0;
    // Sleeps until a window event arrives, WakeUp is called or the deadline
    // passes, then does what PumpMessages does. False when this view cannot
    // wait for events: then nothing happened and the caller waits its own way.
    virtual bool WaitMessages(std::chrono::steady_clock::time_point deadline)
    {
        (void)deadline;
        return false;
    }
    // Ends a WaitMessages in progress, or makes the next one return at once.
    // Safe from any thread (the sound card's included).
    virtual void WakeUp() {}

    // Status bar: activity pane ("Idle", "Random Characters", ...) and lesson
    // time pane ("Lesson Time", "01:05"); both visible at once.
    virtual void ShowActivity(const QString &text) = 0;
    virtual void ShowLessonTime(const QString &text) = 0;

    // Upper pane: the sent text, always replaced whole.
    virtual QString UpperText() const = 0;
    virtual void SetUpperText(const QString &text) = 0;
    // Upper pane: the colour that text added from now on is shown in; grey is
    // light grey (192, 192, 192), otherwise the pane's normal colour.
    virtual void SetUpperTextGrey(bool grey) = 0;

    // Lower pane: the learner's copy.
    virtual QString LowerText() const = 0;
    virtual void SetLowerText(const QString &text) = 0;
    // Places the lower pane's selection (positions in UTF-16 units, an end past
    // the text stops at its end).
    virtual void SetLowerSelection(int start, int end) = 0;

    // Gives the keyboard focus to the lower pane and brings the main window
    // to the foreground.
    virtual void FocusLowerPaneAndActivate() = 0;
    // Lays the ribbon out again and repaints it now.
    virtual void RecalcRibbonLayout() = 0;
    // Shows or hides the wait cursor.
    virtual void SetWaitCursor(bool wait) = 0;

    // The system's information sound (end of a lesson) and simple beep (wrong key).
    virtual void PlayInformationSound() = 0;
    virtual void PlayBeep() = 0;
};
