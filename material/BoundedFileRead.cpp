// 1. open(2) with O_NONBLOCK, fstat to refuse a folder, O_NONBLOCK cleared.
// 2. read(2) into the array in pieces of 64 KiB (or what is left to the
//    bound plus one byte), so memory follows what the file holds.
#include "material/BoundedFileRead.h"

#include <QFile>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

BoundedFileRead BoundedFileRead::Read(const QString &path, qint64 maxBytes)
{
    // The result starts as CannotOpen with errorNumber 0, and an empty name or one holding a NUL
    // returns just that; open would take the name only up to the NUL and so reach another file.
    BoundedFileRead result;
    const QByteArray name = QFile::encodeName(path);
    if (name.isEmpty() || name.contains('\0'))
        return result;
    int fd;
    do {
        fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        result.errorNumber = errno;
        return result;
    }
    // Zeroed so that after a failed fstat the mode is no directory and line for errorNumber takes
    // errno, not EISDIR.
    struct stat st {};
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        result.errorNumber = S_ISDIR(st.st_mode) ? EISDIR : errno;
        ::close(fd);
        return result;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);

    constexpr qint64 kPieceBytes = 64 * 1024;
    result.status = Status::Whole;
    for (;;) {
        // Room reaches one byte past the bound to tell a full file from a longer one. With
        // maxBytes 10, a 10-byte file leaves room 1, the next read gives 0 and it is Whole; an
        // 11-byte file leaves room 0 and is cut to 10.
        const qint64 room = maxBytes + 1 - result.bytes.size();
        if (room <= 0) {
            result.status = Status::TooLarge;
            result.bytes.truncate(maxBytes);
            break;
        }
        const qint64 want = std::min(room, kPieceBytes);
        const qsizetype at = result.bytes.size();
        result.bytes.resize(at + want);
        const ssize_t got = ::read(fd, result.bytes.data() + at, static_cast<size_t>(want));
        if (got > 0) {
            result.bytes.resize(at + got);
            continue;
        }
        result.bytes.resize(at);
        if (got == 0)
            break;
        if (errno == EINTR)
            continue;
        result.status = Status::ReadError;
        result.errorNumber = errno;
        break;
    }
    ::close(fd);
    return result;
}
