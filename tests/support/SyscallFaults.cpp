// read and write in front of the C library's, for the faults planned in
// support/SyscallFaults.h: linked once into each program that plans them (and
// into the preloaded tests/preload/ReadFaults.cpp). Every call that no fault
// is planned for passes on unchanged.
#include "support/SyscallFaults.h"

extern "C" ssize_t write(int fd, const void *data, size_t bytes)
{
    static const auto real = syscallfaults::Next<ssize_t (*)(int, const void *, size_t)>("write");
    syscallfaults::Plan &plan = syscallfaults::Current();
    if (plan.writeInterrupts > 0 && syscallfaults::IsTarget(fd)) {
        --plan.writeInterrupts;
        errno = EINTR;
        return -1;
    }
    return real(fd, data, bytes);
}

extern "C" ssize_t read(int fd, void *data, size_t bytes)
{
    static const auto real = syscallfaults::Next<ssize_t (*)(int, void *, size_t)>("read");
    syscallfaults::Plan &plan = syscallfaults::Current();
    if (plan.readBytesBeforeError >= 0 && syscallfaults::IsTarget(fd)) {
        if (plan.readBytesBeforeError == 0) {
            errno = plan.readErrno;
            return -1;
        }
        if (bytes > static_cast<size_t>(plan.readBytesBeforeError))
            bytes = static_cast<size_t>(plan.readBytesBeforeError);
        const ssize_t got = real(fd, data, bytes);
        if (got > 0)
            plan.readBytesBeforeError -= got;
        return got;
    }
    return real(fd, data, bytes);
}
