#pragma once
// An in-memory file that a fuzz target refills with each input and that
// KestFile opens by name (/proc/self/fd/N), so every input is read through the
// real open and read calls without touching the disk.
//
// Building and running the fuzz targets (clang, from scripts/deps.sh --with-fuzz):
//   CC=clang CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DTELVARO_FUZZ=ON -DBUILD_TESTING=OFF
//   cmake --build build/fuzz --target fuzz_KestLineReaders fuzz_KestCountedString fuzz_KestFont fuzz_AnswerComparison fuzz_PileupFiles
//   UBSAN_OPTIONS=halt_on_error=1 build/fuzz/fuzz_KestLineReaders corpus/ -runs=1000000

#include <QString>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sys/mman.h>
#include <unistd.h>

namespace fuzzfile {
inline QString Fill(const uint8_t *data, std::size_t size)
{
    static const int fd = [] {
        const int made = ::memfd_create("kestfuzz", MFD_CLOEXEC);
        if (made < 0)
            std::abort();
        return made;
    }();
    if (::ftruncate(fd, 0) != 0)
        std::abort();
    std::size_t done = 0;
    while (done < size) {
        const ssize_t put = ::pwrite(fd, data + done, size - done, static_cast<off_t>(done));
        if (put <= 0)
            std::abort();
        done += static_cast<std::size_t>(put);
    }
    return QStringLiteral("/proc/self/fd/%1").arg(fd);
}
}  // namespace fuzzfile
