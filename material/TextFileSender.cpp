// 1. Question, focus, choice; only a chosen file clears _bCompared.
// 2. "Send Text File (<path>)" is shown before the file is opened; a file
//    that cannot be opened ends the run at once with "Idle". A read that fails
//    part-way ends the text there, is said once (NoteFileCutShort), and the
//    run ends as at the end of the file.
// 3. Each character is followed by a pump and a test of _bMustStop; a Stop
//    inside a line still gives the sent text its line break.
#include "material/TextFileSender.h"

#include "engine/CWTransmitter.h"
#include "material/KestFile.h"
#include "training/IPracticeView.h"
#include "training/PracticeSession.h"
#include "training/SenderRun.h"

#include <QDir>

void TextFileSender::OnActionsSendtextfile()
{
    PracticeSession &s = _session;
    IPracticeView &view = s.View();
    const SenderRun run(s);
    if (!run)
        return;
    view.FocusLowerPaneAndActivate();

    const std::optional<QString> chosen = _chooseFile ? _chooseFile() : std::nullopt;
    if (!chosen)
        return;
    const QString &path = *chosen;
    s.StartSending(ProgressSource::File(ProgressSource::kText, path),
                   QStringLiteral("Send Text File (%1)").arg(QDir::toNativeSeparators(path)));

    QString sent;
    const int pauseMs = s.WordPauseMs();

    KEST_CLASS::KestFile file;
    if (!file.OpenRead(path)) {
        s.NoteFileUnopened(path);
        s.ForgetRun();  // nothing was sent: no record
        s.FinishSending(PracticeSession::ThenPump::No);
        return;
    }
    if (s._bSave2File)
        s.Engine().StartWavFile();

    QString line;
    int result = file.ReadAnsiLine(line);
    while (result >= 1) {
        for (const QChar c : std::as_const(line)) {
            s.SendTextCharacter(c, sent, pauseMs);
            if (s.PumpAndTestStop())
                break;
        }
        view.SetUpperText(sent);
        sent += QStringLiteral("\r\n");
        view.SetUpperText(sent);
        if (s.PumpAndTestStop())
            break;
        s.Engine().SendPause(pauseMs);
        result = file.ReadAnsiLine(line);
    }
    if (file.HadReadError())
        s.NoteFileCutShort(path);

    s.FinishSending();
    file.Close();
}
