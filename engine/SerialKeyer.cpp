/*
 * Keys Morse characters on the RTS or DTR output of a serial port. SetSpeed turns a speed into
 * millisecond lengths, OpenPort picks the line and opens the port, and KeyChar looks up a
 * character's symbols and switches the line through Escape, waiting on the caller's timer between
 * changes.
 */
#include "engine/SerialKeyer.h"

#include "engine/ElementTiming.h"
#include "engine/KeyingFist.h"
#include "engine/PreciseTimer.h"

SerialKeyer::SerialKeyer(std::unique_ptr<ISerialLine> line) : _line(std::move(line)) {}

SerialKeyer::~SerialKeyer()
{
    Release();
}

void SerialKeyer::SetSpeed(int speedWpm, ElementTiming::Spacing spacing)
{
    // Every gap of the keyer follows the character speed.
    const ElementTiming timing(speedWpm, speedWpm, spacing);
    _iSpeed = timing.SpeedWpm();
    _iSpeedDot = timing.DotMs();
    // Other spacings add their own element gap on top of the released dot.
    _iDash = timing.DashMs();
    // Standard spacing: the released dot after each element is the whole gap.
    _iElementGap = spacing == ElementTiming::Spacing::Standard ? 0 : timing.ElementGapMs();
    _iCharGap = timing.CharGapMs();
    _iWordGap = timing.WordPauseMs();
}

bool SerialKeyer::HasPort() const
{
    return _line && _line->IsOpen();
}

void SerialKeyer::Release()
{
    if (!HasPort())
        return;
    // Both lines are dropped while the port is still open, so that closing it doesn't leave a
    // transmitter keyed.
    _line->SetRts(false);
    _line->SetDtr(false);
    _line->Close();
}

bool SerialKeyer::OpenPort(const QString &portName, const QString &lineName)
{
    Release();
    // Only the first three letters count; any other name keeps the line chosen before.
    const QString kind = lineName.left(3);
    if (kind == QLatin1String("DTR")) {
        _iKeyDown = SetDtr;
        _iKeyUp = ClearDtr;
    } else if (kind == QLatin1String("RTS")) {
        _iKeyDown = SetRts;
        _iKeyUp = ClearRts;
    }
    // Succeeds with no port open; Escape then does nothing.
    if (portName == QLatin1String("No CW"))
        return true;
    if (!_line || !_line->Open(portName))
        return false;
    // Opening a serial port can raise these lines, so both are lowered before any keying.
    _line->SetRts(false);
    _line->SetDtr(false);
    return true;
}

void SerialKeyer::Escape(int function)
{
    if (!HasPort())
        return;
    switch (function) {
    case SetRts: _line->SetRts(true); break;
    case ClearRts: _line->SetRts(false); break;
    case SetDtr: _line->SetDtr(true); break;
    case ClearDtr: _line->SetDtr(false); break;
    default: break;
    }
}

// Returns false only for a code the table doesn't hold; a port lost midway still returns true. The
// gap after the last element is waited too, but the longer gap between characters is not.
bool SerialKeyer::KeyChar(uint16_t code, PreciseTimer &timer)
{
    const auto symbols = _table.Lookup(code);
    if (!symbols)
        return false;
    timer.StartChain();  // the first change is due now, every later one a fixed time after it
    const bool fist = _pFist && _pFist->IsOn();
    for (char symbol : *symbols) {
        Escape(_iKeyDown);
        if (IsPortGone())
            return true;
        int downMs = symbol == '.' ? _iSpeedDot : _iDash;
        int upMs = _iSpeedDot;
        if (fist) {
            // The fist works out both lengths from the dot, so _iDash plays no part here.
            downMs = symbol == '.' ? _pFist->DotMs(_iSpeedDot) : _pFist->DashMs(_iSpeedDot);
            upMs = _pFist->GapMs(_iSpeedDot, _iSpeedDot);
        }
        timer.WaitNextMs(static_cast<uint32_t>(downMs));
        Escape(_iKeyUp);
        if (IsPortGone())
            return true;
        // The released dot, then the element gap: one wait, since no edge lies between.
        timer.WaitNextMs(static_cast<uint32_t>(upMs + _iElementGap));
    }
    return true;
}
