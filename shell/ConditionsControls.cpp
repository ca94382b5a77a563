/*
 * Keeps one set of band settings in step between the ribbon, the profile store and the engine. The
 * constructor loads the set, and Install pushes it out before the commands are registered. After
 * that each change runs the same way: update _settings, write the one key that changed, then Apply
 * hands over the whole set. The handlers capture this object, so it must live as long as the
 * command table can call them.
 */
#include "shell/ConditionsControls.h"

#include "engine/CWTransmitter.h"
#include "shell/ribbon/Ribbon.h"
#include "shell/ribbon/RibbonEditBox.h"
#include "training/CommandIds.h"
#include "training/CommandTable.h"
#include "training/IProfileStore.h"
#include "training/LeadingNumber.h"

#include <algorithm>

ConditionsControls::ConditionsControls(Ribbon &ribbon, CWTransmitter &engine, IProfileStore &store)
    : _ribbon(ribbon), _engine(engine), _store(store), _settings(ConditionsSettings::Load(store))
{
}

void ConditionsControls::Install(CommandTable &table)
{
    // The engine gets the stored conditions here, even if the user never touches the panel.
    ShowSettings();
    Apply();

    using namespace cmd;
    using State = CommandTable::State;
    table.Add(
        ID_CH_BANDCONDITIONS, [this] { OnChBandconditions(); }, [this](State &s) { s.checked = _settings.enabled; });
    table.Add(
        ID_CH_QRM, [this] { OnChQrm(); }, [this](State &s) { s.checked = _settings.qrm; });
    for (int id : {ID_SP_SNR, ID_SP_QSB, ID_SP_QRN, ID_SP_JITTER})
        table.Add(id, [this, id] { OnSpValue(id); });
}

void ConditionsControls::ShowSettings()
{
    const std::pair<int, int> values[] = {{cmd::ID_SP_SNR, _settings.snrDb},
                                          {cmd::ID_SP_QSB, _settings.qsbDepthDb},
                                          {cmd::ID_SP_QRN, _settings.qrnPerMinute},
                                          {cmd::ID_SP_JITTER, _settings.jitterPercent}};
    for (const auto &[id, value] : values)
        for (RibbonEditBox *edit : _ribbon.FindAll<RibbonEditBox>(id))
            edit->SetEditText(QString::number(value));
}

void ConditionsControls::Apply()
{
    _engine.SetBandConditions(_settings.ToBand());
}

void ConditionsControls::OnChBandconditions()
{
    _settings.enabled = !_settings.enabled;
    _store.WriteProfileInt(conditionskeys::Section, conditionskeys::Enabled, _settings.enabled ? 1 : 0);
    Apply();
}

void ConditionsControls::OnChQrm()
{
    _settings.qrm = !_settings.qrm;
    _store.WriteProfileInt(conditionskeys::Section, conditionskeys::Qrm, _settings.qrm ? 1 : 0);
    Apply();
}

void ConditionsControls::OnSpValue(int id)
{
    using namespace cmd;
    // Pairs a settings member with its key, so that one loop serves all four boxes.
    struct Field {
        int ConditionsSettings::*value;
        const QString *key;
    };
    Field field{&ConditionsSettings::snrDb, &conditionskeys::Snr};
    if (id == ID_SP_QSB)
        field = {&ConditionsSettings::qsbDepthDb, &conditionskeys::QsbDepth};
    else if (id == ID_SP_QRN)
        field = {&ConditionsSettings::qrnPerMinute, &conditionskeys::Qrn};
    else if (id == ID_SP_JITTER)
        field = {&ConditionsSettings::jitterPercent, &conditionskeys::Jitter};
    else if (id != ID_SP_SNR)
        return;
    // Text without a number falls back to the current value, which is still held to the box's
    // range. In a box ranging from 0 to 30, a typed 45 is stored as 30. The text is then
    // rewritten, so the box shows the value in use and not what was typed.
    for (RibbonEditBox *edit : _ribbon.FindAll<RibbonEditBox>(id)) {
        const std::optional<int> typed = LeadingNumber::Find(edit->GetEditText());
        const int value = std::clamp(typed.value_or(_settings.*field.value), edit->RangeMin(), edit->RangeMax());
        _settings.*field.value = value;
        _store.WriteProfileInt(conditionskeys::Section, *field.key, value);
        edit->SetEditText(QString::number(value));
    }
    Apply();
}
