/*
 * Passes picks from the ribbon lists to the output and key objects by their text, and keeps the
 * Device and Tranceiver lists from both showing a selection. Whichever output is picked, restored
 * or opened, the opposite list is set to -1, meaning nothing selected. The key list stands apart
 * and clears nothing.
 */
#include "shell/DeviceListCommands.h"

#include "shell/ribbon/Ribbon.h"
#include "shell/ribbon/RibbonComboBox.h"
#include "training/CommandIds.h"
#include "training/CommandTable.h"
#include "training/KeyInputChoice.h"
#include "training/OutputChoice.h"

DeviceListCommands::DeviceListCommands(Ribbon &ribbon, OutputChoice &output, KeyInputChoice &key)
    : _ribbon(ribbon), _output(output), _key(key)
{
}

void DeviceListCommands::Install(CommandTable &table)
{
    using namespace cmd;
    table.Add(ID_CB_SCOUT, [this] { OnCbScout(); });
    table.Add(ID_CB_CW, [this] { OnCbCw(); });
    table.Add(ID_CB_KEY, [this] { OnCbKey(); });
}

void DeviceListCommands::OnCbScout()
{
    for (RibbonComboBox *list : _ribbon.FindAll<RibbonComboBox>(cmd::ID_CB_SCOUT)) {
        // A negative index means no selection, as after the other list's pick has cleared this
        // one. Going on would hand over a pick nobody made and clear the list that is in use.
        if (list->GetCurSel() < 0)
            continue;
        _output.OnCbScout(list->GetSelectedText());
        ClearTranceiverSelection();
    }
}

void DeviceListCommands::OnCbCw()
{
    for (RibbonComboBox *list : _ribbon.FindAll<RibbonComboBox>(cmd::ID_CB_CW)) {
        if (list->GetCurSel() < 0)
            continue;
        _output.OnCbCw(list->GetSelectedText());
        ClearDeviceSelection();
    }
}

void DeviceListCommands::OnCbKey()
{
    for (RibbonComboBox *list : _ribbon.FindAll<RibbonComboBox>(cmd::ID_CB_KEY)) {
        if (list->GetCurSel() >= 0)
            _key.OnCbKey(list->GetSelectedText());
    }
}

void DeviceListCommands::OnIniCWDeviceSerialorSoundcard()
{
    // The result tells which kind of output came back, and so which list must lose its selection.
    // With Nothing, both lists stay as they are.
    switch (_output.OnIniCWDeviceSerialorSoundcard()) {
    case OutputChoice::Restored::SoundCard: ClearTranceiverSelection(); break;
    case OutputChoice::Restored::Transceiver: ClearDeviceSelection(); break;
    case OutputChoice::Restored::Nothing: break;
    }
}

void DeviceListCommands::OpenShownDevice()
{
    auto *list = _ribbon.FindLast<RibbonComboBox>(cmd::ID_CB_SCOUT);
    if (!list || list->GetCurSel() < 0)
        return;
    // The other list is cleared only when the call reports success; otherwise its selection
    // stands.
    if (_output.OpenShownDevice(list->GetSelectedText()))
        ClearTranceiverSelection();
}

void DeviceListCommands::ClearTranceiverSelection()
{
    if (auto *list = _ribbon.FindLast<RibbonComboBox>(cmd::ID_CB_CW))
        list->SelectItem(-1);
}

void DeviceListCommands::ClearDeviceSelection()
{
    if (auto *list = _ribbon.FindLast<RibbonComboBox>(cmd::ID_CB_SCOUT))
        list->SelectItem(-1);
}
