// Fuzzes the line readers of KestFile. The first input byte picks the buffer
// size for ReadLine / ReadLineKeepCR / ReadLineWide; the rest is the file.
// Buffers are exactly max + 1 units, so a write past the terminator is caught.

#include "FuzzFile.h"
#include "material/KestFile.h"

#include <cstdlib>
#include <cstring>
#include <vector>

using KEST_CLASS::KestFile;

namespace {
void Check(bool ok)
{
    if (!ok)
        std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size)
{
    if (size < 1)
        return 0;
    // The range is 1 to 64, so there is room for at least one character: a first byte of 200 gives
    // 200 % 64 = 8, hence 9.
    const int max = 1 + data[0] % 64;
    const QString path = fuzzfile::Fill(data + 1, size - 1);
    const int fileBytes = static_cast<int>(size - 1);

    {
        KestFile file;
        Check(file.OpenRead(path) == 1);
        QString line;
        int total = 0;
        // Only -1 ends the loop; 0 is a valid result and reading goes on. The running total would
        // exceed the file size if a reader kept counting the same bytes again.
        for (int r; (r = file.ReadAnsiLine(line)) != -1;) {
            Check(r >= 0 && line.size() <= r);
            total += r;
            Check(total <= fileBytes);
        }
        // The call that returned -1 must also have cleared line, not left the previous text in it.
        Check(line.isEmpty());
        Check(file.IsEof() == 1);
    }
    {
        KestFile file;
        Check(file.OpenRead(path) == 1);
        QString line;
        int total = 0;
        for (int r; (r = file.ReadOemLine(line)) != -1;) {
            Check(r >= 0 && r <= KestFile::MaxOemLineBytes && line.size() <= r);
            total += r;
            Check(total <= fileBytes);
        }
    }
    for (bool keepCR : {false, true}) {
        KestFile file;
        Check(file.OpenRead(path) == 1);
        std::vector<char> buffer(static_cast<std::size_t>(max) + 1);
        int total = 0;
        for (;;) {
            const int r = keepCR ? file.ReadLineKeepCR(buffer.data(), max) : file.ReadLine(buffer.data(), max);
            if (r == -1)
                break;
            // The range is tested first, so the index is valid when the terminator is looked up; r
            // == max is the last element of the buffer.
            Check(r >= 0 && r <= max && buffer[static_cast<std::size_t>(r)] == 0);
            if (!keepCR)
                Check(std::memchr(buffer.data(), '\r', static_cast<std::size_t>(r)) == nullptr);
            // Searches r bytes by count, so a zero byte inside the line cannot hide a line feed
            // behind it. This holds for both readers, while a carriage return is ruled out for
            // ReadLine alone.
            Check(std::memchr(buffer.data(), '\n', static_cast<std::size_t>(r)) == nullptr);
            total += r;
            Check(total <= fileBytes);
        }
    }
    {
        KestFile file;
        Check(file.OpenRead(path) == 1);
        std::vector<char16_t> buffer(static_cast<std::size_t>(max) + 1);
        int total = 0;
        for (int r; (r = file.ReadLineWide(buffer.data(), max)) != -1;) {
            Check(r >= 0 && r <= max && buffer[static_cast<std::size_t>(r)] == 0);
            total += r;
            // The reader counts 16-bit units, two bytes each: a file of 10 bytes can give 5 at
            // most.
            Check(2 * total <= fileBytes);
        }
    }
    return 0;
}
