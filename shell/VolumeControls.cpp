/*
 * Keeps one volume value in step between the profile, the edit boxes and the audio output. Each
 * value passes through ClampDb before it is stored in _iDb, and the other places are then set from
 * that member.
 */
#include "shell/VolumeControls.h"

#include "engine/OutputVolume.h"
#include "shell/ribbon/Ribbon.h"
#include "shell/ribbon/RibbonEditBox.h"
#include "training/CommandIds.h"
#include "training/CommandTable.h"
#include "training/IProfileStore.h"
#include "training/LeadingNumber.h"

namespace {
const QString kSection = QStringLiteral("SOUND");
const QString kVolumeDb = QStringLiteral("VOLUMEDB");
}  // namespace

void VolumeControls::Install(CommandTable &table)
{
    _iDb = outputvolume::ClampDb(_store.GetProfileInt(kSection, kVolumeDb, outputvolume::kDefaultDb));
    outputvolume::SetDb(_iDb);
    Show(_iDb);
    table.Add(cmd::ID_SP_VOLUME, [this] { OnSpVolume(); });
}

void VolumeControls::Show(int db)
{
    for (RibbonEditBox *edit : _ribbon.FindAll<RibbonEditBox>(cmd::ID_SP_VOLUME))
        edit->SetEditText(QString::number(db));
}

void VolumeControls::OnSpVolume()
{
    for (RibbonEditBox *edit : _ribbon.FindAll<RibbonEditBox>(cmd::ID_SP_VOLUME)) {
        // Text without a number falls back to the current volume, so clearing the box brings the
        // old value back.
        const int typed = LeadingNumber::Find(edit->GetEditText()).value_or(_iDb);
        _iDb = outputvolume::ClampDb(typed);
    }
    _store.WriteProfileInt(kSection, kVolumeDb, _iDb);
    outputvolume::SetDb(_iDb);
    // Shown last, so the box displays the value in effect: a typed 5 becomes 0.
    Show(_iDb);
}
