#include "shell/ViewExtensions.h"

#include "shell/CChildView.h"
#include "shell/PracticeControls.h"

namespace viewextensions {
void Install(CChildView &view)
{
    PracticeControls::Install(view);
}
}  // namespace viewextensions
