/*
 * Opens the controlling side through the POSIX pseudo-terminal calls and keeps its descriptor,
 * with -1 meaning none.
 */
#include "support/PseudoTerminal.h"

#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

PseudoTerminal::PseudoTerminal()
{
    const int fd = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return;
    const char *name = (::grantpt(fd) == 0 && ::unlockpt(fd) == 0) ? ::ptsname(fd) : nullptr;
    if (!name) {
        ::close(fd);
        return;
    }
    _portPath = QString::fromLocal8Bit(name);
    // Set only once each step has succeeded, so IsValid implies a known port path.
    _controller = fd;
}

PseudoTerminal::~PseudoTerminal()
{
    Hangup();
}

void PseudoTerminal::Hangup()
{
    if (_controller >= 0)
        ::close(_controller);
    _controller = -1;
}
