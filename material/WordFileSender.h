#pragma once
// Send Words: a word file played once, in file order.
//
// 1. OnSendWordsRange takes the number of the chosen menu item, asks about an
//    uncompared text, finds the file in the word list and shows
//    "Send Words File (<name>)".
// 2. SendWordsFile reads the file line by line, upper-cases each line and
//    sends every character; a space is the word pause. A line end adds
//    nothing, so the last word of a line runs into the first of the next.
// 3. The first empty line ends the file. The upper pane shows the sent text
//    at every space and line end; Stop ends the run at the next character.

#include <QString>

class PracticeFileLists;
class PracticeSession;

class WordFileSender {
public:
    WordFileSender(PracticeSession &session, const PracticeFileLists &lists) : _session(session), _lists(lists) {}

    void OnSendWordsRange(int command);
    void SendWordsFile(const QString &path);

private:
    PracticeSession &_session;
    const PracticeFileLists &_lists;
};
