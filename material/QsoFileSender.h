#pragma once
// Send QSO: random lines of a QSO file, one after another, until Stop.
//
// 1. OnSendQsoRange takes the number of the chosen menu item, asks about an
//    uncompared text, finds the file in the QSO list and shows
//    "Send Qsos (<name>)".
// 2. SendQsoFile draws a line with GetRandomLine, upper-cases it and sends it:
//    a space is the word pause, "^" starts a prosign token that runs to the
//    next space and is sent as one sign, everything else as itself. After a
//    token the walk moves on by three characters from the "^".
// 3. With Show After off, each line is first shown whole in light grey.
// 4. The run ends on Stop, or when the file gives no line (missing, empty,
//    unreadable, or starting with an empty line); a file that fails part-way
//    is said once through the session (NoteFileCutShort).

#include <QString>
#include <cstdint>
#include <optional>

class PracticeFileLists;
class PracticeSession;

class QsoFileSender {
public:
    QsoFileSender(PracticeSession &session, const PracticeFileLists &lists) : _session(session), _lists(lists) {}

    void OnSendQsoRange(int command);
    void SendQsoFile(const QString &path);
    // Ends a run after this many lines as if the file had no more (the
    // command line's --count); 0, the window's way, runs until Stop.
    void SetLineLimit(int lines) { _iLineLimit = lines; }

    // One of the lines before the first empty line, drawn uniformly; nothing
    // when the file cannot be opened for reading or has no such line.
    // *cutShort (when given) tells a read that failed before the line.
    static std::optional<QString> GetRandomLine(const QString &path, bool *cutShort = nullptr);
    // The code of a prosign token ("^AR", "^K", ...), or nothing.
    static std::optional<int32_t> TokenCode(const QString &token);

private:
    PracticeSession &_session;
    const PracticeFileLists &_lists;
    int _iLineLimit = 0;
};
