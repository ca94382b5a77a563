#pragma once
// Send Calls: random callsigns from "lotw-user-activity.csv" until Stop.
//
// 1. LoadCallsigns reads the file in the current directory and keeps the
//    first comma-separated field of every line (empty lines give empty
//    entries, duplicates stay). A read that fails part-way sets *cutShort;
//    Send Calls then says so and sends nothing from the part it got.
// 2. OnBtSendCalls draws a callsign with DrawIndex, sends it, and then lines
//    up the learner's copy with the sent text: the copy is padded with "_" to
//    the sent text's length, and both get a space, so that each callsign
//    starts at the same position in both panes.
// 3. With Wait Before Next on, each callsign is followed by a 15 s wait
//    instead of a wait for a key; the flag is cleared during the run and
//    restored at its end.

#include <QString>
#include <QStringList>

class PracticeSession;

class CallsignSender {
public:
    static constexpr const char *kCallsignFile = "lotw-user-activity.csv";
    static constexpr int kWaitBeforeNextMs = 15000;

    explicit CallsignSender(PracticeSession &session) : _session(session) {}

    void OnBtSendCalls();
    // Ends a run after this many callsigns, as Stop would (the command line's
    // --count); 0, the window's way, runs until Stop.
    void SetCallsignLimit(int callsigns) { _iCallsignLimit = callsigns; }
    // Where the callsigns come from (the command line's --calls); the file in
    // the current directory unless set.
    void SetCallsignFile(const QString &path) { _strCallsignFile = path; }

    // The callsign list of the given file (the file in the current directory
    // by default); empty when it cannot be opened. *cutShort (when given) tells
    // whether a read failed before the end of the file.
    static QStringList LoadCallsigns(const QString &path = QString::fromLatin1(kCallsignFile),
                                     bool *cutShort = nullptr);
    // The first non-empty field of a comma-separated line; empty for an empty
    // line or one of commas only.
    static QString FirstField(const QString &line);

private:
    PracticeSession &_session;
    int _iCallsignLimit = 0;
    QString _strCallsignFile = QString::fromLatin1(kCallsignFile);
};
