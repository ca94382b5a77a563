#pragma once
// The entry of every sending command: who may start, and what is asked first.
//
// 1. A SenderRun is made first thing in a sending command (the lesson, Send
//    Words, Send QSO, Send Text File, Send Calls, Type and Hear). It refuses
//    the command while another sender runs (PracticeSession::
//    StartCommandsEnabled).
// 2. Admitted, it marks the sender on the call stack for its own lifetime
//    (PracticeSession::SenderScope), unless the command returns at once and
//    leaves the run to a mode (Type and Hear, whose _bSending holds the
//    commands back instead).
// 3. Then it asks what the command asks before anything changes: an output
//    must be selected (the lesson only: "Please Select Output Sound
//    Device!"), and a text not compared may be left behind (Yes or No; not
//    asked by what leaves the panes alone). A refused run tests false and the
//    command returns with nothing changed.
// 4. What follows is the sender's own, built from the session's shared steps:
//    BeginSending or StartSending (flags, progress record, activity, panes),
//    PumpAndTestStop between characters, FinishSending ("Idle").

#include "training/PracticeSession.h"

#include <optional>

class SenderRun {
public:
    struct Entry {
        PracticeSession::Question question = PracticeSession::Question::Other;
        bool needsOutput = false;  // the lesson: refuse without a sound card or serial line
        bool onStack = true;       // false: the command returns at once and a mode runs on
        bool asksCompared = true;  // false: the panes are left alone, so nothing is asked
    };

    explicit SenderRun(PracticeSession &session) : SenderRun(session, Entry{}) {}
    SenderRun(PracticeSession &session, const Entry &entry);
    SenderRun(const SenderRun &) = delete;
    SenderRun &operator=(const SenderRun &) = delete;

    // The command may go on.
    explicit operator bool() const { return _bAdmitted; }

private:
    std::optional<PracticeSession::SenderScope> _onStack;
    bool _bAdmitted = false;
};
