#include "shell/ScoringControls.h"

#include "shell/CChildView.h"
#include "training/CommandIds.h"
#include "training/IProfileStore.h"
#include "training/PracticeSession.h"

namespace scoringcontrols {
namespace {
const QString kSection = QStringLiteral("SCORING");
const QString kAligned = QStringLiteral("ALIGNED");
}  // namespace

void Install(CChildView &view)
{
    CChildView *v = &view;
    v->Session()._bAlignedScoring = v->Store().GetProfileInt(kSection, kAligned, 0) != 0;
    view.AddCommand(
        cmd::ID_CH_ALIGNEDSCORING,
        [v] {
            PracticeSession &session = v->Session();
            session._bAlignedScoring = !session._bAlignedScoring;
            v->Store().WriteProfileInt(kSection, kAligned, session._bAlignedScoring ? 1 : 0);
        },
        [v](CommandState &s) { s.checked = v->Session()._bAlignedScoring; });
}
}  // namespace scoringcontrols
