#pragma once
// The key sending practice is keyed with: the keyboard, or a hand key or
// paddles on the CTS or DSR line of a serial port, as picked in the Key list.
// The window forwards the picked item's text here; nothing here knows a widget.
//
// 1. OnCbKey stores the picked item as SETTINGS/CWKEY.
// 2. Decide reads it back: "<port> with CTS" or "<port> with DSR" names a
//    serial key; any other text ("No CW Key", empty) means the keyboard.
// 3. A serial key on the very port the transceiver is keyed on reads the
//    transceiver's open descriptor: the port is held exclusively and cannot
//    be opened a second time. On another port, or while the transceiver's
//    port is closed or the output is the sound card, the key opens its own.
// 4. MakeSerialKey has the factory build the decided serial key; null for
//    the keyboard, also where the system has no serial key input.

#include <QString>
#include <memory>

class CWTransmitter;
class IKeyInput;
class IProfileStore;
class ISerialKeyFactory;

class KeyInputChoice {
public:
    struct Key {
        bool serial = false;  // false: the keyboard
        QString port;
        bool dsr = false;   // the DSR line, else CTS
        int sharedFd = -1;  // the transceiver's descriptor to share, or -1
    };

    KeyInputChoice(CWTransmitter &engine, IProfileStore &store);

    // "<port> with CTS" / "<port> with DSR": the port and whether the line is
    // DSR; false for any other text.
    static bool ParseChoice(const QString &choice, QString *port, bool *dsr);

    void OnCbKey(const QString &itemText);
    Key Decide() const;
    std::unique_ptr<IKeyInput> MakeSerialKey(ISerialKeyFactory &factory) const;

private:
    CWTransmitter &_engine;
    IProfileStore &_store;
};
