// 1. Question, focus, choice; only a chosen file clears _bCompared.
// 2. "Send Text File (<path>)" is shown before the file is opened; a file
//    that cannot be opened ends the run at once with "Idle".
// 3. Each character is followed by a pump and a test of _bMustStop; a Stop
//    inside a line still gives the sent text its line break.
#include "material/TextFileSender.h"

#include "engine/CWTransmitter.h"
#include "material/KestFile.h"
#include "training/IPracticeView.h"
#include "training/PracticeSession.h"

#include <QDir>

void TextFileSender::OnActionsSendtextfile()
{
    PracticeSession &s = _session;
    IPracticeView &view = s.View();
    if (!s.StartCommandsEnabled())
        return;
    const PracticeSession::SenderScope onStack(s);
    if (!s.ConfirmUncompared())
        return;
    view.FocusLowerPaneAndActivate();

    const std::optional<QString> chosen = _chooseFile ? _chooseFile() : std::nullopt;
    if (!chosen)
        return;
    s._bCompared = false;
    const QString path = *chosen;
    s._bMustStop = false;
    s._bSending = true;
    s.BeginRun(ProgressSource::File(ProgressSource::kText, path));
    view.ShowActivity(QStringLiteral("Send Text File (%1)").arg(QDir::toNativeSeparators(path)));
    view.PumpMessages();

    QString sent;
    view.SetUpperText(QString());
    view.SetLowerText(QString());
    view.PumpMessages();
    const int pauseMs = s.WordPauseMs();

    KEST_CLASS::KestFile file;
    if (!file.OpenRead(path)) {
        s.BeginRun(ProgressSource{});
        s._bSending = false;
        view.ShowActivity(QStringLiteral("Idle"));
        return;
    }
    if (s._bSave2File)
        s.Engine().StartWavFile();

    QString line;
    int result = file.ReadAnsiLine(line);
    while (result >= 1) {
        for (const QChar c : std::as_const(line)) {
            s.SendTextCharacter(c, sent, pauseMs);
            view.PumpMessages();
            if (s._bMustStop)
                break;
        }
        view.SetUpperText(sent);
        sent += QStringLiteral("\r\n");
        view.SetUpperText(sent);
        view.PumpMessages();
        if (s._bMustStop)
            break;
        s.Engine().SendPause(pauseMs);
        result = file.ReadAnsiLine(line);
    }

    s.EndRun();
    s._bSending = false;
    view.ShowActivity(QStringLiteral("Idle"));
    view.PumpMessages();
    file.Close();
}
