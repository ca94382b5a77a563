// 1. Question, focus on the lower pane, both panes emptied.
// 2. The mode flags are set and the status shown; the command returns at
//    once. No recording is started and _bMustStop is left alone.
#include "material/TypeAndHear.h"

#include "training/IPracticeView.h"
#include "training/PracticeSession.h"

void TypeAndHear::OnTypehear()
{
    PracticeSession &s = _session;
    IPracticeView &view = s.View();
    if (!s.StartCommandsEnabled())
        return;
    if (!s.ConfirmUncompared())
        return;
    view.FocusLowerPaneAndActivate();
    s._bCompared = false;
    view.SetLowerText(QString());
    view.SetUpperText(QString());
    s._bTypeAndHear = true;
    s._bSending = true;
    s.BeginRun(ProgressSource{});
    view.ShowActivity(QStringLiteral("Type and Hear."));
    view.PumpMessages();
}
