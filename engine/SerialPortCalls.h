#pragma once
// The system calls a serial port is driven with, gathered in one table that
// can be replaced, so that the exact line changes a real code path makes can
// be watched (pseudo-terminals refuse modem-line changes, so nothing else
// shows them) and so that readers of the input lines can share the seam.
//
// 1. System() answers the table of the real calls.
// 2. ioctl gets its argument as the system call does: a pointer to the line
//    bits for TIOCMBIS, TIOCMBIC, TIOCMGET and TIOCMSET, the line mask itself
//    (cast to a pointer) for TIOCMIWAIT, nullptr for TIOCEXCL and TIOCNXCL.
// 3. A test wraps System(): each entry notes the call, then forwards it.
//
// The table is copied into each user; its entries may be called from any
// thread, as the system calls themselves.

#include <QtGlobal>

#if defined(Q_OS_UNIX) && !defined(TELVARO_QSERIALPORT_LINE)
#define TELVARO_POSIX_SERIAL_LINE 1
#endif

#ifdef TELVARO_POSIX_SERIAL_LINE
#include <cstdint>
#include <functional>
#include <termios.h>

struct SerialPortCalls {
    std::function<int(const char *path, int flags)> open;
    std::function<int(int fd)> close;
    std::function<int(int fd, int operation)> flock;
    std::function<int(int fd, unsigned long request, void *arg)> ioctl;
    std::function<int(int fd, termios *settings)> tcgetattr;
    std::function<int(int fd, int when, const termios *settings)> tcsetattr;

    static SerialPortCalls System();

    // TIOCMIWAIT takes the mask of lines to wait on by value.
    static void *MaskArg(int lines) { return reinterpret_cast<void *>(static_cast<std::uintptr_t>(lines)); }
};
#endif
