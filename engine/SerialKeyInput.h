#pragma once
// A Morse key on the CTS or DSR input line of a serial port.
//
// 1. The device path and the line (CTS or DSR) come from the Key list's
//    choice (KeyInputChoice). Start opens the port (or uses the descriptor of
//    the transceiver's port when it is the same port, so the two share it)
//    and starts a thread of its own.
// 2. The thread waits for a change of the line with TIOCMIWAIT, stamps the
//    moment with steady_clock, reads the lines (TIOCMGET) and sends an edge
//    when the key's state differs from the last one sent. Nothing is polled.
// 3. Contact bounce: after each edge the line is left alone for 4 ms and read
//    once more; if it came to rest on the other side, that is sent as a
//    further edge. So the first edge is heard at once and a bounce of a few
//    milliseconds makes no phantom elements.
// 4. A wait or read that fails (the port vanished) calls the fault handler
//    once with kPortGoneText and ends the thread.
// 5. Stop wakes the waiting thread (a signal without restart, so the wait
//    returns EINTR), joins it and closes a descriptor it opened itself.

#include "engine/IKeyInput.h"
#include "engine/SerialPortCalls.h"

#include <QString>
#include <atomic>
#include <functional>
#include <thread>

#ifdef TELVARO_POSIX_SERIAL_LINE

class SerialKeyInput : public IKeyInput {
public:
    static constexpr int kDebounceMs = 4;
    static constexpr const char *kPortGoneText = "The serial port of the CW key is gone. Sending practice has ended.";

    SerialKeyInput(const QString &devicePath, bool dsr, SerialPortCalls calls = SerialPortCalls::System());
    ~SerialKeyInput() override;
    SerialKeyInput(const SerialKeyInput &) = delete;
    SerialKeyInput &operator=(const SerialKeyInput &) = delete;

    // Uses this open descriptor instead of opening the port (-1: open it).
    void ShareDescriptor(int fd) { _iSharedFd = fd; }
    // How Stop wakes the waiting thread; the default sends it a signal.
    void SetWake(std::function<void(std::thread &)> wake) { _wake = std::move(wake); }

    bool Start(EdgeHandler onEdge, FaultHandler onFault) override;
    void Stop() override;

private:
    void Run();
    bool ReadDown(bool *down);

    QString _devicePath;
    int _iMask;
    SerialPortCalls _sys;
    int _iSharedFd = -1;
    int _fd = -1;
    bool _bOwnFd = false;
    EdgeHandler _onEdge;
    FaultHandler _onFault;
    std::function<void(std::thread &)> _wake;
    std::thread _thread;
    std::atomic<bool> _bStop{false};
    std::atomic<bool> _bDone{false};
};

#endif
