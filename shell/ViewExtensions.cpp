#include "shell/ViewExtensions.h"

#include "material/ui/MaterialCommands.h"
#include "shell/CChildView.h"

namespace viewextensions {
void Install(CChildView &view)
{
    MaterialCommands::Install(view);
}
}  // namespace viewextensions
