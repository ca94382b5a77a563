#pragma once
// The three lists of the CW panel that choose where Morse goes and where the
// learner's key comes from: Device (a sound device), Tranceiver (a serial
// port's RTS or DTR line) and Key (a serial port's CTS or DSR line).
//
// 1. A pick in Device or Tranceiver goes to OutputChoice, which stores and
//    opens it; the other list's selection is then cleared, as only one output
//    is in use.
// 2. A pick in Key goes to KeyInputChoice, which stores it for the next
//    sending practice.
// 3. OnIniCWDeviceSerialorSoundcard (end of start-up) reopens the output of
//    the last run and clears the other list.
// 4. OpenShownDevice, asked by a command about to play: with no output and
//    nothing stored, the device the Device list shows is opened as its pick
//    would be (OutputChoice::OpenShownDevice), and the Tranceiver list is
//    cleared as after that pick.
// The lists are filled by the main window (FillSoundCardList, FillSerialLists).

class CommandTable;
class KeyInputChoice;
class OutputChoice;
class Ribbon;

class DeviceListCommands {
public:
    DeviceListCommands(Ribbon &ribbon, OutputChoice &output, KeyInputChoice &key);

    void Install(CommandTable &table);

    void OnCbScout();  // Device list
    void OnCbCw();     // Tranceiver list
    void OnCbKey();    // Key list
    void OnIniCWDeviceSerialorSoundcard();
    void OpenShownDevice();

private:
    void ClearTranceiverSelection();
    void ClearDeviceSelection();

    Ribbon &_ribbon;
    OutputChoice &_output;
    KeyInputChoice &_key;
};
