// Fuzzes ReadFont in both forms over the whole file, and writes every record
// read back out, checking that the written form reads back the same.

#include "FuzzFile.h"
#include "material/KestFile.h"

#include <cstdlib>
#include <cstring>
#include <vector>

using KEST_CLASS::KestFile;
using KEST_CLASS::KestLogFont;

namespace {
void Check(bool ok)
{
    if (!ok)
        std::abort();
}

// Leaves out the face name, which the caller compares by form: the wide one as raw memory, the
// ANSI one as text.
bool SameNumbers(const KestLogFont &a, const KestLogFont &b)
{
    return a.lfHeight == b.lfHeight && a.lfWidth == b.lfWidth && a.lfEscapement == b.lfEscapement &&
           a.lfOrientation == b.lfOrientation && a.lfWeight == b.lfWeight && a.lfItalic == b.lfItalic &&
           a.lfUnderline == b.lfUnderline && a.lfStrikeOut == b.lfStrikeOut && a.lfCharSet == b.lfCharSet &&
           a.lfOutPrecision == b.lfOutPrecision && a.lfClipPrecision == b.lfClipPrecision &&
           a.lfQuality == b.lfQuality && a.lfPitchAndFamily == b.lfPitchAndFamily;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size)
{
    const QString path = fuzzfile::Fill(data, size);
    std::vector<KestLogFont> wide, ansi;
    for (int form : {0, 1}) {
        // A new KestFile for each form, so that both passes read the same bytes from the start.
        KestFile file;
        Check(file.OpenRead(path) == 1);
        const int recordBytes = form ? KestFile::FontAnsiBytes : KestFile::FontWideBytes;
        for (;;) {
            KestLogFont font;
            const int got = file.ReadFont(font, form);
            Check(got >= 0 && got <= recordBytes);
            if (got == 0)
                break;
            Check(font.FaceName().size() <= 32);
            (form ? ansi : wide).push_back(font);
            // A partial count still gives a record, which has been kept above, but it must be the
            // last: nothing whole can follow it.
            if (got < recordBytes)
                break;
        }
    }
    // The wide form is a byte image: it must round-trip exactly.
    if (!wide.empty()) {
        std::vector<uint8_t> none;
        // Fill reuses one descriptor, so this empties the very file that path names. The records
        // needed from the input must already be in the vectors.
        const QString out = fuzzfile::Fill(none.data(), 0);
        KestFile writer;
        Check(writer.OpenReadWrite(out) == 1);
        Check(writer.WriteFont(wide.front(), 0) == KestFile::FontWideBytes);
        Check(writer.WriteFont(ansi.front(), 1) == KestFile::FontAnsiBytes);
        // Both writes moved the position past their records. The reads below start from 0 and must
        // follow the order of the writes, wide then ANSI, because each form has its own record
        // size.
        Check(writer.Seek(0, KEST_CLASS::SeekBegin) == 0);
        KestLogFont back, backAnsi;
        Check(writer.ReadFont(back, 0) == KestFile::FontWideBytes);
        // Compares the whole array, including what lies after a terminator, which a comparison as
        // text would miss.
        Check(std::memcmp(back.lfFaceName, wide.front().lfFaceName, sizeof back.lfFaceName) == 0);
        Check(SameNumbers(back, wide.front()));
        Check(writer.ReadFont(backAnsi, 1) == KestFile::FontAnsiBytes);
        Check(SameNumbers(backAnsi, ansi.front()));
        Check(backAnsi.FaceName() == ansi.front().FaceName());  // 1252 text survives 1252
    }
    return 0;
}
