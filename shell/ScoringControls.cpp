/*
 * Keeps the session's aligned scoring flag, the stored setting and the command's check mark in
 * step.
 */
#include "shell/ScoringControls.h"

#include "training/CommandIds.h"
#include "training/CommandTable.h"
#include "training/IProfileStore.h"
#include "training/PracticeSession.h"

namespace {
const QString kSection = QStringLiteral("SCORING");
const QString kAligned = QStringLiteral("ALIGNED");
}  // namespace

void ScoringControls::Install(CommandTable &table)
{
    _session._bAlignedScoring = _store.GetProfileInt(kSection, kAligned, 0) != 0;
    // Both handlers capture this object, so it must outlive their use. The check mark is read from
    // the session at each state query.
    table.Add(
        cmd::ID_CH_ALIGNEDSCORING,
        [this] {
            _session._bAlignedScoring = !_session._bAlignedScoring;
            _store.WriteProfileInt(kSection, kAligned, _session._bAlignedScoring ? 1 : 0);
        },
        [this](CommandTable::State &s) { s.checked = _session._bAlignedScoring; });
}
