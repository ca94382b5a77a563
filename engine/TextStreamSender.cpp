/*
 * Turns incoming bytes directly into pause and character calls on the engine, in the order they
 * arrive. The line length and the ended flag carry over between Feed calls, so a piece may break
 * off anywhere; Finish comes after the last piece.
 */
#include "engine/TextStreamSender.h"

#include "engine/CWTransmitter.h"

namespace {
// Windows-1252 for 0x80..0x9F; the other bytes are their own code points.
// The five unassigned bytes decode to themselves.
constexpr uint16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};
}  // namespace

TextStreamSender::TextStreamSender(CWTransmitter &engine) : _engine(engine)
{
    // The pause is read once, so a later change of the engine's timing does not alter it for this
    // text.
    _iWordPauseMs = engine.Timing().WordPauseMs();
}

int32_t TextStreamSender::DecodeByte(unsigned char byte)
{
    if (byte >= 0x80 && byte <= 0x9F)
        return kCp1252High[byte - 0x80];
    return byte;
}

bool TextStreamSender::Feed(const char *data, std::size_t bytes)
{
    for (std::size_t i = 0; i < bytes && !_bEnded; ++i) {
        const auto byte = static_cast<unsigned char>(data[i]);
        // CR is skipped before it is counted, so a line holding only CR LF is still empty and ends
        // the text.
        if (byte == '\r')
            continue;
        if (byte == '\n') {
            if (_iLineLength == 0) {
                _bEnded = true;
                break;
            }
            _engine.SendPause(_iWordPauseMs);
            _iLineLength = 0;
            continue;
        }
        // Spaces count too, so a line of blanks does not end the text.
        ++_iLineLength;
        if (byte == 0)
            continue;
        if (byte == ' ') {
            _engine.SendPause(_iWordPauseMs);
        } else {
            _engine.SendCharacter(DecodeByte(byte));
            ++_iCharacters;
        }
    }
    return !_bEnded;
}

void TextStreamSender::Finish()
{
    // A second Finish sends nothing more.
    if (!_bEnded && _iLineLength > 0)
        _engine.SendPause(_iWordPauseMs);
    _bEnded = true;
}
