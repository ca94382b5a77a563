#pragma once
// The learner's choice of output - a sound device from the Device list or a
// transceiver entry from the Tranceiver list - stored and handed to the
// engine. The window forwards the picked item's text here and clears the
// other list's selection; nothing here knows a widget.
//
// 1. OnCbScout (a device picked): the text becomes _strSoundCard and
//    SETTINGS/SOUNDCARD; the device opens at SOUNDCARD/SAMPLERATE (44100
//    when absent or outside 8000..192000); SETTINGS/CWPTT is emptied.
// 2. OnCbCw (a transceiver entry picked): the text is stored as CWPTT,
//    _strSoundCard and SOUNDCARD are emptied and the engine keys the entry's
//    port; a port that does not open is not reported.
// 3. OnIniCWDeviceSerialorSoundcard (end of start-up): a stored SOUNDCARD
//    opens as stored, at SAMPLERATE (22050 when absent or out of range),
//    whether or not the Device list holds it; else a stored CWPTT is keyed;
//    else nothing is opened. The result says which, so the window clears the
//    other list.
// 4. OpenShownDevice (a command about to play finds no output): with nothing
//    stored - neither SOUNDCARD nor CWPTT - the item the Device list shows
//    is what plays, so it is opened exactly as a pick of it would be
//    (OnCbScout: stored too). With something stored, or no item shown, the
//    choice stays as it is and the command says what it always said.

#include <QString>

class CWTransmitter;
class IProfileStore;

class OutputChoice {
public:
    enum class Restored { Nothing, SoundCard, Transceiver };

    OutputChoice(CWTransmitter &engine, IProfileStore &store);

    void OnCbScout(const QString &itemText);
    void OnCbCw(const QString &itemText);
    Restored OnIniCWDeviceSerialorSoundcard();
    // shownItem: the Device list's selected text (empty: none). True when it
    // was opened now.
    bool OpenShownDevice(const QString &shownItem);

    // The device picked last in this run; empty after a transceiver entry.
    QString _strSoundCard;

private:
    CWTransmitter &_engine;
    IProfileStore &_store;
};
