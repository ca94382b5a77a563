/*
 * Loads the stored choice before registering the check box, so its first state query already sees
 * the right flag.
 */
#include "shell/CopyingControls.h"

#include "training/CommandIds.h"
#include "training/CommandTable.h"
#include "training/PracticeSession.h"

void CopyingControls::Install(CommandTable &table)
{
    _session.LoadHideSentText();
    table.Add(
        cmd::ID_CH_HIDESENTTEXT, [this] { _session.OnChHideSentText(); },
        [this](CommandTable::State &s) { s.checked = _session._bHideSentText; });
}
