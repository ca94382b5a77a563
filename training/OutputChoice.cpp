// Storing and opening the output choice; see the header.
//
// The order of the steps is the one the settings file shows afterwards:
// the picked key is written before the device is opened, the other key
// emptied after it, so a failing open leaves the choice stored.

#include "training/OutputChoice.h"

#include "engine/CWTransmitter.h"
#include "training/IProfileStore.h"
#include "training/PracticeSettings.h"

OutputChoice::OutputChoice(CWTransmitter &engine, IProfileStore &store) : _engine(engine), _store(store) {}

void OutputChoice::OnCbScout(const QString &itemText)
{
    _strSoundCard = itemText;
    _store.WriteProfileString(settingskeys::Settings, settingskeys::SoundCard, _strSoundCard);
    const int rateHz = practicesettings::ReadSampleRateAfterChoice(_store);
    _engine.IniSoundCard(rateHz, _strSoundCard);
    _store.WriteProfileString(settingskeys::Settings, settingskeys::CwPtt, QString());
}

void OutputChoice::OnCbCw(const QString &itemText)
{
    _store.WriteProfileString(settingskeys::Settings, settingskeys::CwPtt, itemText);
    _strSoundCard.clear();
    _store.WriteProfileString(settingskeys::Settings, settingskeys::SoundCard, QString());
    _engine.IniSerial(itemText);
}

OutputChoice::Restored OutputChoice::OnIniCWDeviceSerialorSoundcard()
{
    const QString soundCard = practicesettings::ReadSoundCard(_store);
    if (!soundCard.isEmpty()) {
        _engine.IniSoundCard(practicesettings::ReadSampleRateAtStart(_store), soundCard);
        return Restored::SoundCard;
    }
    const QString choice = practicesettings::ReadCwPtt(_store);
    if (choice.isEmpty())
        return Restored::Nothing;
    _engine.IniSerial(choice);
    return Restored::Transceiver;
}

bool OutputChoice::OpenShownDevice(const QString &shownItem)
{
    if (shownItem.isEmpty() || _engine.HasOutput())
        return false;
    if (!practicesettings::ReadSoundCard(_store).isEmpty() || !practicesettings::ReadCwPtt(_store).isEmpty())
        return false;
    OnCbScout(shownItem);
    return true;
}
