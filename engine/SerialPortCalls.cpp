/*
 * Each table entry is a small lambda that passes its arguments straight to the POSIX function and
 * returns its result, so errno stays as the call left it.
 */
#include "engine/SerialPortCalls.h"

#ifdef TELVARO_POSIX_SERIAL_LINE
#include <fcntl.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <unistd.h>

SerialPortCalls SerialPortCalls::System()
{
    SerialPortCalls calls;
    // Without a mode argument this entry cannot serve O_CREAT.
    calls.open = [](const char *path, int flags) { return ::open(path, flags); };
    calls.close = [](int fd) { return ::close(fd); };
    calls.flock = [](int fd, int operation) { return ::flock(fd, operation); };
    calls.ioctl = [](int fd, unsigned long request, void *arg) { return ::ioctl(fd, request, arg); };
    calls.tcgetattr = [](int fd, termios *settings) { return ::tcgetattr(fd, settings); };
    calls.tcsetattr = [](int fd, int when, const termios *settings) { return ::tcsetattr(fd, when, settings); };
    return calls;
}
#endif
