#pragma once
// Type and Hear: every key the learner releases in the lower pane is sent.
//
// 1. OnTypehear asks about an uncompared text, clears both panes and turns
//    the mode on (_bTypeAndHear and _bSending), showing "Type and Hear.".
// 2. The sending itself happens in PracticeSession::OnKeyReleased, one key at
//    a time in the order released; Stop turns the mode off.

class PracticeSession;

class TypeAndHear {
public:
    explicit TypeAndHear(PracticeSession &session) : _session(session) {}

    void OnTypehear();

private:
    PracticeSession &_session;
};
