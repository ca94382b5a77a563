#pragma once
// A pseudo-terminal that stands in for a serial port: the port side is a real
// terminal device (/dev/pts/N) that can be opened by path, set and locked.

#include <QString>

class PseudoTerminal {
public:
    PseudoTerminal();  // opens the controlling side; check IsValid
    ~PseudoTerminal();
    PseudoTerminal(const PseudoTerminal &) = delete;
    PseudoTerminal &operator=(const PseudoTerminal &) = delete;

    bool IsValid() const { return _controller >= 0; }
    // The port side's path, such as /dev/pts/3.
    QString PortPath() const { return _portPath; }
    // Closing the controlling side makes the port vanish, as a USB adapter
    // does when unplugged.
    void Hangup();

private:
    int _controller = -1;
    QString _portPath;
};
