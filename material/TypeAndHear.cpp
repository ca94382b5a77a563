// 1. Question, focus on the lower pane, both panes emptied.
// 2. The mode flags are set and the status shown; the command returns at
//    once. No recording is started and _bMustStop is left alone.
#include "material/TypeAndHear.h"

#include "training/IPracticeView.h"
#include "training/PracticeSession.h"
#include "training/SenderRun.h"

void TypeAndHear::OnTypehear()
{
    PracticeSession &s = _session;
    IPracticeView &view = s.View();
    // The command returns at once; the mode's _bSending holds the start commands back.
    const SenderRun run(s, {.onStack = false});
    if (!run)
        return;
    view.FocusLowerPaneAndActivate();
    s._bCompared = false;
    view.SetLowerText(QString());
    view.SetUpperText(QString());
    s._bTypeAndHear = true;
    s._bSending = true;
    s.BeginRun(ProgressSource{});
    s.ShowSenderActivity(QStringLiteral("Type and Hear."));
}
