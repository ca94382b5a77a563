#pragma once
// Keys a transceiver through the RTS or DTR line of a serial port.
//
// 1. OpenPort releases any port, picks the keyed line from the first three
//    characters of the line name ("DTR" or "RTS", exactly; anything else keeps
//    the previous choice), and opens the port; "No CW" opens nothing and
//    succeeds. Both lines start released.
// 2. SetSpeed recomputes the timing (ElementTiming at the speed for every
//    gap): dot 1200 / speed ms, dash 3 dots,
//    element gap 1 dot, character gap 4 dots, word gap 7 dots. With standard
//    spacing the line is held released for the one dot after each element
//    only (no further element gap), and the character and word gaps are
//    standard spacing's.
// 3. KeyChar looks the character up in the keyer table and, for each element,
//    asserts the line for a dot or dash, releases it and holds it released for
//    a dot and then the element gap (two dots in all), all by chained waits
//    (PreciseTimer): every line change is due at a fixed offset from the
//    first, however long the changes themselves take.
//    With no port open the line calls do nothing and the waits still run.
//    When a line change finds the port gone (IsPortGone), the character
//    stops there: no later change is tried and no further wait is made.
// 4. Release clears both lines and closes the port.
// 5. With a fist given (SetFist) and switched on, each element and the dot
//    after it take the fist's durations instead of the nominal ones.

#include "engine/ElementTiming.h"
#include "engine/ISerialLine.h"
#include "engine/MorseTable.h"

#include <QString>
#include <cstdint>
#include <memory>

class KeyingFist;
class PreciseTimer;

class SerialKeyer {
public:
    // The serial escape functions that key and release the lines.
    enum LineFunction : int { SetRts = 3, ClearRts = 4, SetDtr = 5, ClearDtr = 6 };

    explicit SerialKeyer(std::unique_ptr<ISerialLine> line);
    ~SerialKeyer();
    SerialKeyer(const SerialKeyer &) = delete;
    SerialKeyer &operator=(const SerialKeyer &) = delete;

    // A speed of 0 or less is taken as 1 WPM.
    void SetSpeed(int speedWpm, ElementTiming::Spacing spacing = ElementTiming::Spacing::Own);
    bool OpenPort(const QString &portName, const QString &lineName);
    bool KeyChar(uint16_t code, PreciseTimer &timer);
    void Release();
    void SetFist(KeyingFist *fist) { _pFist = fist; }

    bool HasPort() const;
    // The port vanished under a line change (a USB adapter pulled out).
    bool IsPortGone() const { return _line && _line->IsOpen() && _line->IsGone(); }
    bool KeysDtr() const { return _iKeyDown == SetDtr; }
    int Speed() const { return _iSpeed; }
    int SpeedDotMs() const { return _iSpeedDot; }
    int DashMs() const { return _iDash; }
    int ElementGapMs() const { return _iElementGap; }
    int CharGapMs() const { return _iCharGap; }
    int WordGapMs() const { return _iWordGap; }
    // The line, or nullptr when none was given.
    ISerialLine *Line() { return _line.get(); }

private:
    void Escape(int function);

    std::unique_ptr<ISerialLine> _line;
    KeyingFist *_pFist = nullptr;
    MorseTable _table{MorseTable::Kind::Keyer};
    int _iKeyDown = SetRts;
    int _iKeyUp = ClearRts;
    int _iSpeed = 20;       // [wpm]
    int _iSpeedDot = 60;    // [ms]
    int _iDash = 180;       // [ms]
    int _iElementGap = 60;  // [ms]
    int _iCharGap = 240;    // [ms]
    int _iWordGap = 420;    // [ms]
};
