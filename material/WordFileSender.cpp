// 1. The question about an uncompared text comes first; then the lookup.
// 2. The file is opened for reading only; a file that cannot be opened ends
//    the command quietly with "Idle"; one that fails part-way ends the words
//    there and is said once (NoteFileCutShort).
// 3. Each character is followed by a test of _bMustStop, a pump and a second
//    test, so a Stop arriving in the pump ends the run before the next one.
//    After the Stop command (which already showed "Idle" and cleared
//    _bSending) the panes and the status are left as they are. A Stop that
//    comes in the pump before the file is opened ends the command there.
#include "material/WordFileSender.h"

#include "engine/CWTransmitter.h"
#include "material/KestFile.h"
#include "material/PracticeFileLists.h"
#include "training/IPracticeView.h"
#include "training/PracticeSession.h"
#include "training/SenderRun.h"

void WordFileSender::OnSendWordsRange(int command)
{
    PracticeSession &s = _session;
    const SenderRun run(s);
    if (!run)
        return;
    s._bCompared = false;
    s._bMustStop = false;
    s.View().FocusLowerPaneAndActivate();

    const PracticeFileLists::WORDSQSOsFILENAMES *entry = _lists.FindWordFile(command);
    if (!entry)
        return;
    s.ShowSenderActivity(QStringLiteral("Send Words File (%1)").arg(entry->strFileName),
                         PracticeSession::Layout::Relayout);
    if (s._bMustStop)
        return;  // stopped (or the window closed) before the file was opened
    SendWordsFile(_lists.WordFilePath(*entry));
}

void WordFileSender::SendWordsFile(const QString &path)
{
    PracticeSession &s = _session;
    IPracticeView &view = s.View();

    KEST_CLASS::KestFile file;
    if (!file.OpenRead(path)) {
        s.NoteFileUnopened(path);
        view.ShowActivity(QString::fromLatin1(PracticeSession::kIdleActivity));
        return;
    }
    s.StartSending(ProgressSource::File(ProgressSource::kWords, path));

    QString sent;
    const int pauseMs = s.WordPauseMs();

    QString line;
    int result = file.ReadAnsiLine(line);
    while (result > 0) {
        line = line.toUpper();
        bool stopped = false;
        for (const QChar c : std::as_const(line)) {
            s.SendTextCharacter(c, sent, pauseMs);
            stopped = s._bMustStop || s.PumpAndTestStop();
            if (stopped)
                break;
        }
        if (stopped && !s._bSending) {
            file.Close();
            return;
        }
        view.SetUpperText(sent);
        if (s.PumpAndTestStop())
            break;
        result = file.ReadAnsiLine(line);
    }
    if (file.HadReadError())
        s.NoteFileCutShort(path);

    s.FinishSending();
    file.Close();
}
