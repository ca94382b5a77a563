// Fuzzes ReadCountedString in both forms: the file is read as a run of counted
// strings until a read gives 0. The length field is hostile by design.

#include "FuzzFile.h"
#include "material/KestFile.h"

#include <cstdlib>

using KEST_CLASS::KestFile;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size)
{
    const QString path = fuzzfile::Fill(data, size);
    for (int ansi : {0, 1}) {
        KestFile file;
        if (file.OpenRead(path) != 1)
            std::abort();
        QString text;
        while (file.ReadCountedString(text, ansi) != 0) {
            if (static_cast<std::size_t>(text.size()) > size)
                std::abort();
        }
        if (!text.isEmpty())
            std::abort();
    }
    return 0;
}
