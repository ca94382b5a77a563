#pragma once
// Faults of the C library's read and write on one chosen file, for the tests
// of code that must survive them (a signal interrupting a write, a disk error
// in the middle of a read).
//
// 1. A test program with a source file that includes this header gets
//    SyscallFaults.cpp too (cmake/TestPrograms.cmake): it defines read and
//    write, which then stand in front of the C library's for the whole
//    program and pass every call on unchanged.
// 2. Target(path) picks the file by its device and inode, so a descriptor
//    opened by the code under test is recognised without knowing its number.
// 3. writeInterrupts writes to it fail with EINTR before writing anything;
//    after readBytesBeforeError bytes, reads from it fail with readErrno.
// 4. Clear() ends every fault.

#include <QFile>
#include <QString>
#include <atomic>
#include <cerrno>
#include <cstddef>
#include <dlfcn.h>
#include <sys/stat.h>
#include <sys/types.h>

namespace syscallfaults {
struct Plan {
    std::atomic<bool> armed{false};
    dev_t device = 0;
    ino_t inode = 0;
    int writeInterrupts = 0;
    long readBytesBeforeError = -1;  // -1: reads never fail
    int readErrno = EIO;
};

inline Plan &Current()
{
    static Plan plan;
    return plan;
}

inline bool Target(const QString &path)
{
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return false;
    Plan &plan = Current();
    plan.device = info.st_dev;
    plan.inode = info.st_ino;
    plan.armed = true;
    return true;
}

inline void Clear()
{
    Plan &plan = Current();
    plan.armed = false;
    plan.writeInterrupts = 0;
    plan.readBytesBeforeError = -1;
}

inline bool IsTarget(int fd)
{
    const Plan &plan = Current();
    if (!plan.armed)
        return false;
    struct stat info {};
    return ::fstat(fd, &info) == 0 && info.st_dev == plan.device && info.st_ino == plan.inode;
}

template <typename F>
F Next(const char *name)
{
    return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}
}  // namespace syscallfaults
