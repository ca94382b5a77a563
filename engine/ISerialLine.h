#pragma once
// One serial port as the transceiver keyer needs it: opened exclusively by
// name, 8 data bits, no parity, 1 stop bit, no flow control, baud rate left as
// found, and the RTS and DTR outputs set and cleared at once.

#include <QString>

class ISerialLine {
public:
    virtual ~ISerialLine() = default;

    // Opens the port named as the system names it ("ttyUSB0" or "/dev/ttyUSB0").
    // Both lines are cleared before it returns. False when absent, busy or refused.
    virtual bool Open(const QString &portName) = 0;
    virtual bool IsOpen() const = 0;
    virtual void SetRts(bool asserted) = 0;
    virtual void SetDtr(bool asserted) = 0;
    // Sets both outputs with one call.
    virtual void SetLines(bool rts, bool dtr) = 0;
    virtual void Close() = 0;
    // The open port's file descriptor, for a key input that reads the same
    // port's input lines; -1 while closed or where the line has none.
    virtual int Descriptor() const { return -1; }
    // True once a line change failed because the port itself is gone (a USB
    // adapter pulled out) until the next Open. A port that merely refuses
    // line changes (one without modem lines) is not gone.
    virtual bool IsGone() const { return false; }
};
