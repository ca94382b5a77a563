#pragma once
// Send Text File: any text file the learner picks, played from its first line.
//
// 1. OnActionsSendtextfile asks about an uncompared text, then lets the
//    learner choose a file; the chooser is given by the caller (the window's
//    open-file dialog, the command line's argument, a test's path), so this
//    code stays free of widgets. No choice ends the command unchanged.
// 2. The file is read line by line and sent as it stands; a space is a word
//    pause and every line end a word pause and a line break on screen. The
//    first empty line ends the text.
// 3. With Save to .wav file on, a recording starts before the first
//    character and stays open after the text ends.

#include <QString>
#include <functional>
#include <optional>

class PracticeSession;

class TextFileSender {
public:
    using Chooser = std::function<std::optional<QString>()>;

    TextFileSender(PracticeSession &session, Chooser chooseFile) : _session(session), _chooseFile(std::move(chooseFile))
    {
    }

    void OnActionsSendtextfile();

private:
    PracticeSession &_session;
    Chooser _chooseFile;
};
