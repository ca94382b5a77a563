// Preloaded (LD_PRELOAD) into a telvaro-cw run by the command-line tests: the
// read faults of support/SyscallFaults.h, armed from the environment, so a
// child process meets a disk error part-way through one file.
//
// 1. TELVARO_READ_FAULT_FILE names the file (found by device and inode, as
//    Target does); TELVARO_READ_FAULT_AFTER the bytes read from it before
//    every further read fails with EIO.
// 2. Without both variables every read passes through unchanged.
#include "support/SyscallFaults.h"

#include <cstdlib>

namespace {
__attribute__((constructor)) void ArmFromEnvironment()
{
    const char *path = std::getenv("TELVARO_READ_FAULT_FILE");
    const char *after = std::getenv("TELVARO_READ_FAULT_AFTER");
    if (!path || !after)
        return;
    struct stat info {};
    if (::stat(path, &info) != 0)
        return;
    syscallfaults::Plan &plan = syscallfaults::Current();
    plan.device = info.st_dev;
    plan.inode = info.st_ino;
    plan.readBytesBeforeError = std::strtol(after, nullptr, 10);
    plan.readErrno = EIO;
    plan.armed = true;
}
}  // namespace
