#include "shell/ViewExtensions.h"

#include "shell/CChildView.h"

namespace viewextensions {
void Install(CChildView &view)
{
    (void)view;
}
}  // namespace viewextensions
