#pragma once
// Writes every byte to a file descriptor, going on where a signal cut a
// write short. Answers 0, or the errno of the write that failed (ENOSPC
// for one that took nothing); *written, where given, counts what was written.

#include <cerrno>
#include <cstddef>
#include <unistd.h>

inline int WriteWhole(int fd, const void *data, std::size_t bytes, std::size_t *written = nullptr)
{
    const char *at = static_cast<const char *>(data);
    std::size_t done = 0;
    int error = 0;
    while (done < bytes) {
        const ssize_t n = ::write(fd, at + done, bytes - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            error = n < 0 ? errno : ENOSPC;
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    if (written)
        *written = done;
    return error;
}
