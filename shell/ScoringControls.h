#pragma once
// The Scoring panel of the "Training" category: the Aligned Scoring check box.
//
// 1. Install reads the stored choice (off when none) into the practice
//    session and adds the command.
// 2. Each click turns it over and writes it at once; Compare Text reads it
//    from the session when it runs.

class CommandTable;
class IProfileStore;
class PracticeSession;

class ScoringControls {
public:
    ScoringControls(PracticeSession &session, IProfileStore &store) : _session(session), _store(store) {}
    void Install(CommandTable &table);

private:
    PracticeSession &_session;
    IProfileStore &_store;
};
