#include "shell/ViewExtensions.h"

#include "material/ui/MaterialCommands.h"
#include "shell/CChildView.h"
#include "shell/ConditionsControls.h"
#include "shell/PracticeControls.h"

namespace viewextensions {
void Install(CChildView &view)
{
    PracticeControls::Install(view);
    MaterialCommands::Install(view);
    ConditionsControls::Install(view);
}
}  // namespace viewextensions
