#pragma once
// The serial port the keyer drives in the product.
//
// 1. Open resolves the port name inside the device folder ("ttyUSB0" or
//    "/dev/ttyUSB0"), refuses anything that is not a terminal device and opens
//    it without becoming its controlling terminal.
// 2. It takes the port's lock (one that other instances respect) and makes
//    it exclusive (no further opens) before it changes anything: a port that
//    another program holds is closed again untouched, its lines as they were.
//    Only then are RTS and DTR cleared (the system raises both when a port
//    is opened), and the port set to 8 data bits, no parity, 1 stop bit, no
//    flow control and raw mode; the baud rate stays as found.
// 3. SetRts, SetDtr and SetLines change the outputs at once. A change the
//    port refuses is let be (a port without modem lines keys nothing); one
//    that fails because the device is gone (EIO, ENXIO, ENODEV: a USB adapter
//    pulled out) makes the line IsGone, and no further change is tried.
// 4. Close clears both lines and gives the port back; so does destruction.
//
// On POSIX systems it works on the file descriptor directly, through the
// replaceable table of system calls in SerialPortCalls, which keeps the time
// between opening and clearing the lines to a few microseconds and the baud
// rate untouched; elsewhere it uses QSerialPort.

#include "engine/ISerialLine.h"
#include "engine/SerialPortCalls.h"

#include <QString>
#include <memory>

class QSerialPort;

class QtSerialLine : public ISerialLine {
public:
    // devRoot holds the device nodes, sysRoot the system's device tree; tests
    // point both at temporary folders.
    explicit QtSerialLine(const QString &devRoot = QStringLiteral("/dev"),
                          const QString &sysRoot = QStringLiteral("/sys"));
#ifdef TELVARO_POSIX_SERIAL_LINE
    // calls: the system calls the port is driven with.
    QtSerialLine(const QString &devRoot, const QString &sysRoot, SerialPortCalls calls);
#endif
    ~QtSerialLine() override;
    QtSerialLine(const QtSerialLine &) = delete;
    QtSerialLine &operator=(const QtSerialLine &) = delete;

    bool Open(const QString &portName) override;
    bool IsOpen() const override;
    void SetRts(bool asserted) override;
    void SetDtr(bool asserted) override;
    void SetLines(bool rts, bool dtr) override;
    void Close() override;
    bool IsGone() const override
    {
        return _bGone;
    }

    // The device path a port name stands for, or empty when the name points
    // outside the device folder ("..", other absolute paths, empty).
    QString DevicePath(const QString &portName) const;
#ifdef TELVARO_POSIX_SERIAL_LINE
    int Descriptor() const override
    {
        return _fd;
    }
#endif

private:
    QString _devRoot;
    QString _sysRoot;
#ifdef TELVARO_POSIX_SERIAL_LINE
    SerialPortCalls _sys;
    int _fd = -1;
    bool _bGone = false;
    // One line change; notes a device that is gone.
    int LineCall(unsigned long request, int *bits);
#else
    std::unique_ptr<QSerialPort> _port;
    bool _bGone = false;
#endif
};
