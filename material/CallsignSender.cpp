// 1. Question, focus, "Send Random Callsigns", panes cleared, recording
//    started when asked for, list loaded under the wait cursor.
// 2. Each round: draw, send the callsign's characters (a space is a word
//    pause), the optional 15 s wait (nothing pumped), a word pause, then the
//    copy lined up and a space added to both texts.
// 3. Stop skips the rest of the callsign but the copy is still lined up
//    before the run ends. An empty list ends the run at once, and so does a
//    list whose file failed part-way (said once, through the session).
#include "material/CallsignSender.h"

#include "engine/CWTransmitter.h"
#include "material/KestFile.h"
#include "training/DrawIndex.h"
#include "training/IPracticeView.h"
#include "training/PracticeSession.h"
#include "training/SenderRun.h"

#include <QFileInfo>

QString CallsignSender::FirstField(const QString &line)
{
    qsizetype start = 0;
    while (start < line.size() && line.at(start) == QLatin1Char(','))
        ++start;
    qsizetype end = line.indexOf(QLatin1Char(','), start);
    if (end < 0)
        end = line.size();
    return line.mid(start, end - start);
}

QStringList CallsignSender::LoadCallsigns(const QString &path, bool *cutShort)
{
    QStringList list;
    if (cutShort)
        *cutShort = false;
    KEST_CLASS::KestFile file;
    if (!file.OpenRead(path))
        return list;
    QString line;
    while (file.ReadAnsiLine(line) != -1)
        list.append(FirstField(line));
    if (cutShort)
        *cutShort = file.HadReadError();
    file.Close();
    return list;
}

void CallsignSender::OnBtSendCalls()
{
    PracticeSession &s = _session;
    IPracticeView &view = s.View();
    const SenderRun run(s);
    if (!run)
        return;
    view.FocusLowerPaneAndActivate();
    s.StartSending(ProgressSource::Calls(), QStringLiteral("Send Random Callsigns"), PracticeSession::Compared::Keep);

    QString sent;
    const int pauseMs = s.WordPauseMs();

    if (s._bSave2File)
        s.Engine().StartWavFile();

    view.SetWaitCursor(true);
    bool cutShort = false;
    QStringList callsigns = LoadCallsigns(_strCallsignFile, &cutShort);
    view.SetWaitCursor(false);
    if (cutShort) {
        s.NoteFileCutShort(_strCallsignFile);
        callsigns.clear();  // half a list is not the learner's list
    } else if (callsigns.isEmpty() && !QFileInfo(_strCallsignFile).isFile()) {
        s.NoteFileUnopened(_strCallsignFile);
    }

    const bool waitBeforeNext = s._bWaitBeforeNext;
    s._bWaitBeforeNext = false;

    for (int sentCalls = 0; !callsigns.isEmpty() && (_iCallsignLimit <= 0 || sentCalls < _iCallsignLimit);
         ++sentCalls) {
        const QString &call = callsigns.at(DrawIndex(int(callsigns.size())));
        for (const QChar c : call) {
            s.SendTextCharacter(c, sent, pauseMs);
            if (s.PumpAndTestStop())
                break;
        }
        if (waitBeforeNext)
            s.Sleep(kWaitBeforeNextMs);
        view.PumpMessages();
        s.Engine().SendPause(pauseMs);
        view.SetUpperText(sent);

        QString typed = view.LowerText();
        if (sent.size() > typed.size())
            typed += QString(sent.size() - typed.size(), QLatin1Char('_'));
        typed += QLatin1Char(' ');
        view.SetLowerText(typed);

        sent += QLatin1Char(' ');
        view.SetUpperText(sent);
        view.SetLowerSelection(int(typed.size()) + 1, int(typed.size()) + 1);

        if (s.PumpAndTestStop())
            break;
    }

    s._bWaitBeforeNext = waitBeforeNext;
    s.FinishSending();
}
