#pragma once
// The Copying panel of the "Training" category: the Hide Sent Text check box.
//
// 1. Install reads the stored choice (off when none) into the practice
//    session and adds the command.
// 2. Each click turns it over and stores it at once (PracticeSession::
//    OnChHideSentText); a run under way follows the change at once.

class CommandTable;
class PracticeSession;

class CopyingControls {
public:
    explicit CopyingControls(PracticeSession &session) : _session(session) {}
    void Install(CommandTable &table);

private:
    PracticeSession &_session;
};
