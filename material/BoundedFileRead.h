#pragma once
// BoundedFileRead: the whole of a small file (a call list, an exchange file,
// a copy to score), read with a bound and with its read errors told.
//
// 1. The file is opened without blocking, so a FIFO without a writer cannot
//    hang the caller; folders are refused. Then reads block again: a FIFO or
//    a pipe is read as it comes, to its end or to the bound.
// 2. At most maxBytes are kept; one byte more is TooLarge, so /dev/zero and
//    the like stop at the bound instead of filling memory.
// 3. A read that fails (not EINTR) is ReadError, with the bytes that came
//    before it and the errno; a file that does not open is CannotOpen.

#include <QByteArray>
#include <QString>

struct BoundedFileRead {
    enum class Status { Whole, CannotOpen, TooLarge, ReadError };
    Status status = Status::CannotOpen;
    QByteArray bytes;
    int errorNumber = 0;

    bool Whole() const { return status == Status::Whole; }

    static BoundedFileRead Read(const QString &path, qint64 maxBytes);
};
