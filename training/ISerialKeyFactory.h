#pragma once
// Where a CW key on a serial port's input line comes from: the system's
// serial key input in the product, a scripted one in tests, none on a system
// without one.

#include <QString>
#include <memory>

class IKeyInput;

class ISerialKeyFactory {
public:
    virtual ~ISerialKeyFactory() = default;
    // A key on the port's CTS line (dsr: DSR). sharedFd is an open descriptor
    // of that port to read instead of opening it, or -1. Null where the system
    // has no serial key input.
    virtual std::unique_ptr<IKeyInput> MakeSerialKey(const QString &portName, bool dsr, int sharedFd) = 0;
};
