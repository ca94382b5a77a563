// KestFile on POSIX file calls.
//
// 1. Open maps access and disposition to open(2) flags, opens non-blocking so a
//    FIFO cannot hang the caller, refuses directories, then clears O_NONBLOCK.
// 2. Reads come out of a 64 KiB read-ahead buffer (large Reads go straight to
//    read(2)); reaching the end sets _iEof. Write and Seek first hand unread
//    bytes back with lseek, so the file position is always the logical one.
// 3. Line readers store units as they come and stop at LF, at the end of the
//    file or at their maximum (ReadAnsiLine counts every byte it consumes, CR
//    included, towards MaxAnsiLineBytes, so each call does bounded work).
//    A failed read(2) (not EINTR) marks the file (HadReadError) until it is
//    opened again.
// 4. Counted strings are read in 64 KiB pieces; font records go through a
//    little-endian byte image so the layout does not depend on the host.
// 5. PrintfWide formats into 10000 wide characters first and doubles the
//    buffer while the text does not fit, up to 4 Mi characters; beyond that it
//    writes nothing and returns 0.

#include "material/KestFile.h"

#include "material/CodePages.h"

#include <QFile>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace KEST_CLASS {

namespace {
constexpr int kCountedChunkBytes = 64 * 1024;
constexpr std::size_t kPrintfWideMaxChars = std::size_t(4) << 20;

// Goes through uint32_t so that shifting a negative value is well defined: -12 is stored as F4 FF
// FF FF.
void PutLE32(uint8_t *p, int32_t value)
{
    const uint32_t v = static_cast<uint32_t>(value);
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v >> 16);
    p[3] = uint8_t(v >> 24);
}

// Each byte is widened to uint32_t before its shift; as a plain int, a top byte of 0x80 or more
// would be shifted into the sign bit.
int32_t GetLE32(const uint8_t *p)
{
    return static_cast<int32_t>(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
}

// The 28 numeric bytes common to both record forms.
void EncodeNumeric(const KestLogFont &f, uint8_t *p)
{
    PutLE32(p + 0, f.lfHeight);
    PutLE32(p + 4, f.lfWidth);
    PutLE32(p + 8, f.lfEscapement);
    PutLE32(p + 12, f.lfOrientation);
    PutLE32(p + 16, f.lfWeight);
    p[20] = f.lfItalic;
    p[21] = f.lfUnderline;
    p[22] = f.lfStrikeOut;
    p[23] = f.lfCharSet;
    p[24] = f.lfOutPrecision;
    p[25] = f.lfClipPrecision;
    p[26] = f.lfQuality;
    p[27] = f.lfPitchAndFamily;
}

// Mirrors EncodeNumeric offset for offset; a change to one layout needs the same change in the
// other, or stored records read back wrongly.
void DecodeNumeric(const uint8_t *p, KestLogFont &f)
{
    f.lfHeight = GetLE32(p + 0);
    f.lfWidth = GetLE32(p + 4);
    f.lfEscapement = GetLE32(p + 8);
    f.lfOrientation = GetLE32(p + 12);
    f.lfWeight = GetLE32(p + 16);
    f.lfItalic = p[20];
    f.lfUnderline = p[21];
    f.lfStrikeOut = p[22];
    f.lfCharSet = p[23];
    f.lfOutPrecision = p[24];
    f.lfClipPrecision = p[25];
    f.lfQuality = p[26];
    f.lfPitchAndFamily = p[27];
}

// The face name follows the numbers as 32 units, low byte first: unit 0 takes bytes 28 and 29,
// unit 31 takes bytes 90 and 91, so the image must have room for 92 bytes.
void EncodeWideFont(const KestLogFont &f, uint8_t *p)
{
    EncodeNumeric(f, p);
    for (int i = 0; i < 32; ++i) {
        p[28 + 2 * i] = uint8_t(f.lfFaceName[i]);
        p[29 + 2 * i] = uint8_t(f.lfFaceName[i] >> 8);
    }
}

void DecodeWideFont(const uint8_t *p, KestLogFont &f)
{
    DecodeNumeric(p, f);
    for (int i = 0; i < 32; ++i)
        f.lfFaceName[i] = char16_t(p[28 + 2 * i] | p[29 + 2 * i] << 8);
}

// Appends a code point as UTF-16LE bytes; anything that is not a Unicode
// scalar value becomes U+FFFD.
void AppendUtf16LE(std::vector<uint8_t> &out, uint32_t cp)
{
    auto unit = [&out](uint32_t u) {
        out.push_back(uint8_t(u));
        out.push_back(uint8_t(u >> 8));
    };
    // Surrogates are replaced only where wchar_t has 4 bytes. With a 2-byte wchar_t they are the
    // halves of a valid pair and must pass through as they are.
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF && sizeof(wchar_t) == 4))
        cp = 0xFFFD;
    // Above the 16-bit range the value is split into a surrogate pair: 0x1F600 less 0x10000 is
    // 0xF600, giving D83D and DE00, stored as 3D D8 00 DE.
    if (cp >= 0x10000) {
        cp -= 0x10000;
        unit(0xD800 + (cp >> 10));
        unit(0xDC00 + (cp & 0x3FF));
    } else {
        unit(cp);
    }
}
}  // namespace

// A name that fills all 32 units has no terminator, so the scan is bounded by the array as well as
// by the zero.
QString KestLogFont::FaceName() const
{
    int n = 0;
    while (n < 32 && lfFaceName[n] != 0)
        ++n;
    return QString(reinterpret_cast<const QChar *>(lfFaceName), n);
}

void KestLogFont::SetFaceName(const QString &name)
{
    // Clearing the whole array first and copying at most 31 units leaves a terminating zero and no
    // remains of a longer earlier name.
    std::memset(lfFaceName, 0, sizeof(lfFaceName));
    const qsizetype n = qMin<qsizetype>(name.size(), 31);
    for (qsizetype i = 0; i < n; ++i)
        lfFaceName[i] = name[i].unicode();
}

// An object that goes out of scope still open is flushed and its descriptor released here.
KestFile::~KestFile()
{
    KestFile::Close();
}

// Answers 1 on success and 0 on failure. The current file is closed before anything is checked, so
// a failed Open leaves the object closed rather than on its former file. The share mode, flags and
// template arguments have no effect.
int KestFile::Open(const QString &name, uint32_t access, uint32_t /*shareMode*/, uint32_t disposition,
                   uint32_t /*flags*/, void * /*templateFile*/)
{
    Close();
    if (name.isEmpty())
        return 0;

    const bool canRead = access & GenericRead;
    const bool canWrite = access & GenericWrite;
    int oflags = O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
    oflags |= canWrite ? (canRead ? O_RDWR : O_WRONLY) : O_RDONLY;
    switch (disposition) {
    case CreateNew: oflags |= O_CREAT | O_EXCL; break;
    case CreateAlways: oflags |= O_CREAT | O_TRUNC; break;
    case OpenExisting: break;
    case OpenAlways: oflags |= O_CREAT; break;
    case TruncateExisting:
        // Truncating needs write access; a read-only request fails here, before open can touch the
        // file.
        if (!canWrite)
            return 0;
        oflags |= O_TRUNC;
        break;
    default: return 0;
    }

    const QByteArray path = QFile::encodeName(name);
    // The C string would end at an embedded NUL and name a different file.
    if (path.contains('\0'))
        return 0;
    int fd;
    do {
        fd = ::open(path.constData(), oflags, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return 0;

    struct stat st {};
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        ::close(fd);
        return 0;
    }
    // The non-blocking mode was only for the open itself. Left on, a read from an empty pipe would
    // fail with EAGAIN and be marked as a read error instead of waiting.
    const int fileFlags = ::fcntl(fd, F_GETFL);
    if (fileFlags >= 0)
        ::fcntl(fd, F_SETFL, fileFlags & ~O_NONBLOCK);

    // The members are set only once every check has passed; until then they hold the closed state
    // that Close left.
    _fd = fd;
    _bWritable = canWrite;
    // Two marks with different lifetimes: ReadAnsiLine and ReadOemLine clear _bReadError at each
    // call to judge that line alone, while _bReadFailed lasts until the next successful Open.
    // Close leaves both as they are.
    _bReadError = false;
    _bReadFailed = false;
    _iReadAheadPos = 0;
    _iReadAheadLen = 0;
    _iEof = 0;
    return 1;
}

int KestFile::OpenRead(const QString &name)
{
    return Open(name, GenericRead, ShareRead, OpenExisting);
}

int KestFile::OpenReadWrite(const QString &name)
{
    return Open(name, GenericRead | GenericWrite, ShareRead | ShareWrite, OpenExisting);
}

int KestFile::CreateWrite(const QString &name)
{
    return Open(name, GenericWrite, ShareWrite, CreateAlways);
}

int KestFile::OpenOrCreate(const QString &name)
{
    return Open(name, GenericRead | GenericWrite, ShareRead | ShareWrite, OpenAlways);
}

// Answers the bytes fetched, 0 at the end of the file or -1 on a failed read. It overwrites the
// buffer from its start, so it may be called only when everything in it has been consumed. The
// buffer is allocated at the first need, so a file that is only written has none.
int KestFile::FillReadAhead()
{
    if (!_pReadAhead)
        _pReadAhead = std::make_unique<uint8_t[]>(ReadAheadBytes);
    _iReadAheadPos = 0;
    _iReadAheadLen = 0;
    for (;;) {
        const ssize_t got = ::read(_fd, _pReadAhead.get(), ReadAheadBytes);
        if (got > 0) {
            _iReadAheadLen = static_cast<int>(got);
            return _iReadAheadLen;
        }
        if (got == 0) {
            _iEof = 1;
            return 0;
        }
        if (errno != EINTR) {
            _bReadError = true;
            _bReadFailed = true;
            return -1;
        }
    }
}

// Moves the descriptor back over bytes fetched but not yet handed out: with 65536 fetched and 100
// consumed it seeks back 65436, to position 100.
void KestFile::DropReadAhead()
{
    const int unread = _iReadAheadLen - _iReadAheadPos;
    if (unread > 0 && ::lseek(_fd, -static_cast<off_t>(unread), SEEK_CUR) < 0)
        return;  // not seekable (a FIFO): reads and writes are separate streams, keep what was read
    _iReadAheadPos = 0;
    _iReadAheadLen = 0;
}

// Collects byteCount bytes from the buffer and, when that is empty, from the file. A smaller count
// means the end or a failed read; _iEof and the error marks tell which. Callers check for an open
// file first.
int KestFile::ReadExactly(void *buffer, int byteCount)
{
    auto *p = static_cast<uint8_t *>(buffer);
    int total = 0;
    while (total < byteCount) {
        const int buffered = _iReadAheadLen - _iReadAheadPos;
        if (buffered > 0) {
            const int take = std::min(buffered, byteCount - total);
            std::memcpy(p + total, _pReadAhead.get() + _iReadAheadPos, static_cast<std::size_t>(take));
            _iReadAheadPos += take;
            total += take;
            continue;
        }
        // The buffer is empty at this point, so reading straight into the caller's memory keeps
        // the bytes in file order.
        if (byteCount - total >= ReadAheadBytes) {
            const ssize_t got = ::read(_fd, p + total, static_cast<std::size_t>(byteCount - total));
            if (got > 0) {
                total += static_cast<int>(got);
            } else if (got == 0) {
                _iEof = 1;
                break;
            } else if (errno != EINTR) {
                _bReadError = true;
                _bReadFailed = true;
                break;
            }
            continue;
        }
        if (FillReadAhead() <= 0)
            break;
    }
    return total;
}

// Gives 0 to 255, or -1 for a closed file, the end or a failed read. Callers that must tell the
// last two apart look at _bReadError.
int KestFile::ReadByte()
{
    if (_fd < 0)
        return -1;
    if (_iReadAheadPos < _iReadAheadLen)
        return _pReadAhead[static_cast<std::size_t>(_iReadAheadPos++)];
    uint8_t byte = 0;
    return ReadExactly(&byte, 1) == 1 ? byte : -1;
}

int KestFile::ReadWideChar()
{
    if (_fd < 0)
        return -1;
    uint8_t bytes[2] = {};
    // A single byte left at the end is consumed but makes no unit, so the answer is -1. As an int,
    // -1 stays distinct from the unit 0xFFFF.
    if (ReadExactly(bytes, 2) != 2)
        return -1;
    return bytes[0] | bytes[1] << 8;
}

int KestFile::Read(void *buffer, int byteCount)
{
    if (_fd < 0 || buffer == nullptr || byteCount <= 0)
        return 0;
    return ReadExactly(buffer, byteCount);
}

// The buffer must hold max + 1 units, because the terminating zero is stored after up to max of
// them. Answers the unit count, 0 for an empty line and -1 when the input ends before any unit is
// stored.
int KestFile::ReadLineWide(char16_t *buffer, int max)
{
    if (buffer == nullptr || max < 0)
        return 0;
    int i = 0;
    // A line of exactly max units leaves its LF unread: with max 4, "ABCD" and LF give 4, and the
    // next call meets the LF and gives 0.
    while (i < max) {
        const int unit = ReadWideChar();
        if (unit == -1) {
            buffer[i] = 0;
            return i > 0 ? i : -1;
        }
        if (unit == '\n')
            break;
        if (unit == '\r')
            continue;
        buffer[i++] = static_cast<char16_t>(unit);
    }
    buffer[i] = 0;
    return i;
}

// The byte counterpart of ReadLineWide, with the same need for max + 1 places and the same
// answers. A CR that is dropped does not count towards max.
int KestFile::ReadBufferLine(char *buffer, int max, bool keepCR)
{
    if (buffer == nullptr || max < 0)
        return 0;
    int i = 0;
    while (i < max) {
        const int byte = ReadByte();
        if (byte == -1) {
            buffer[i] = 0;
            return i > 0 ? i : -1;
        }
        if (byte == '\n')
            break;
        if (byte == '\r' && !keepCR)
            continue;
        buffer[i++] = static_cast<char>(byte);
    }
    buffer[i] = 0;
    return i;
}

int KestFile::ReadLine(char *buffer, int max)
{
    return ReadBufferLine(buffer, max, false);
}

int KestFile::ReadLineKeepCR(char *buffer, int max)
{
    return ReadBufferLine(buffer, max, true);
}

int KestFile::ReadAnsiLine(QString &line)
{
    line.clear();
    // Cleared so that the test after ReadByte sees only a failure met during this line.
    _bReadError = false;
    int i = 0;
    int consumed = 0;
    for (;;) {
        const int byte = ReadByte();
        if (byte == -1 && _bReadError) {
            line.clear();  // a line cut off by a failing disk is no line
            return -1;
        }
        // A last line without LF is still delivered; the call after it finds nothing and answers
        // -1.
        if (byte == -1)
            return i > 0 ? i : -1;
        ++consumed;
        if (byte == '\n')
            return i;
        if (byte != '\r') {
            // A NUL byte is left out of the text but still counted, so the answer can exceed the
            // line's length: bytes 41 00 42 give "AB" and 3.
            if (byte != 0)
                line.append(QChar(codepages::FromAnsi(static_cast<uint8_t>(byte))));
            ++i;
        }
        if (consumed >= MaxAnsiLineBytes)
            return i;
    }
}

int KestFile::ReadOemLine(QString &line)
{
    line.clear();
    _bReadError = false;
    char collected[MaxOemLineBytes + 1];
    int n = 0;
    while (n < MaxOemLineBytes) {
        const int byte = ReadByte();
        // The text gathered so far is dropped: line was cleared on entry and is filled only after
        // the loop.
        if (byte == -1 && _bReadError)
            return -1;
        if (byte == -1) {
            if (n == 0)
                return -1;
            break;
        }
        if (byte == '\n')
            break;
        if (byte == '\r')
            continue;
        collected[n++] = static_cast<char>(byte);
    }
    collected[n] = 0;
    // Decoding ends at the first NUL, while the answer counts every collected byte: 41 42 00 43
    // gives a two-character line and 4. What lies beyond MaxOemLineBytes comes with the next call.
    line = codepages::DecodeOem(collected, std::strlen(collected));
    return n;
}

int KestFile::ReadFont(KestLogFont &font, int ansi)
{
    if (!ansi) {
        // The image starts as the font's present values and the bytes read are laid over it, so a
        // short record changes only the fields it reaches: 28 bytes replace the numbers and keep
        // the face name.
        uint8_t image[FontWideBytes];
        EncodeWideFont(font, image);
        uint8_t read[FontWideBytes];
        const int got = Read(read, FontWideBytes);
        std::memcpy(image, read, static_cast<std::size_t>(got));
        DecodeWideFont(image, font);
        return got;
    }
    // Unlike the wide form, this one starts from zeros, so fields that a short record does not
    // reach become 0 and the face name empty.
    uint8_t buffer[FontAnsiBytes] = {};
    const int got = Read(buffer, FontAnsiBytes);
    DecodeNumeric(buffer, font);
    std::memset(font.lfFaceName, 0, sizeof(font.lfFaceName));
    for (int k = 0; k < 32 && buffer[28 + k] != 0; ++k)
        font.lfFaceName[k] = codepages::FromAnsi(buffer[28 + k]);
    return got;
}

// Goes on after partial writes and signals; an answer below byteCount means that a write failed or
// took nothing.
int KestFile::Write(const void *buffer, int byteCount)
{
    if (_fd < 0 || buffer == nullptr || byteCount <= 0)
        return 0;
    // Without this the data would land after the read-ahead instead of at the position the caller
    // has read to.
    DropReadAhead();
    const auto *p = static_cast<const uint8_t *>(buffer);
    int total = 0;
    while (total < byteCount) {
        const ssize_t put = ::write(_fd, p + total, static_cast<std::size_t>(byteCount - total));
        if (put > 0)
            total += static_cast<int>(put);
        else if (put < 0 && errno == EINTR)
            continue;
        else
            break;
    }
    return total;
}

// The answer counts bytes, not characters: "AB" gives 4.
int KestFile::PrintfWide(const wchar_t *format, ...)
{
    if (format == nullptr)
        return 0;
    std::vector<wchar_t> text(PrintfWideChars + 1);
    int n = -1;
    for (;;) {
        va_list args;
        // Restarted on every pass, because formatting uses up the argument list.
        va_start(args, format);
        n = std::vswprintf(text.data(), text.size(), format, args);
        va_end(args);
        if (n >= 0)
            break;
        // vswprintf tells neither the size it needs nor whether size was the problem, so a
        // conversion error also runs through the doublings and ends here. From 10001 places the
        // last buffer tried has 2560256, since doubling it would pass 4194305.
        if (text.size() * 2 > kPrintfWideMaxChars + 1)
            return 0;
        text.assign(text.size() * 2, L'\0');
    }

    std::vector<uint8_t> bytes;
    bytes.reserve(static_cast<std::size_t>(n) * 2);
    for (int i = 0; i < n; ++i)
        AppendUtf16LE(bytes, static_cast<uint32_t>(text[static_cast<std::size_t>(i)]));
    if (bytes.size() > static_cast<std::size_t>(INT_MAX))
        return 0;
    return Write(bytes.data(), static_cast<int>(bytes.size()));
}

int KestFile::Printf(const char *format, ...)
{
    if (format == nullptr)
        return -1;
    va_list args;
    va_start(args, format);
    va_list measure;
    // The measuring pass uses up its list, so it gets a copy and args stays fresh for the real
    // formatting.
    va_copy(measure, args);
    const int n = std::vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    if (n < 0) {
        va_end(args);
        return -1;
    }
    // One place more than measured, for the terminating NUL, which is not written to the file.
    std::vector<char> text(static_cast<std::size_t>(n) + 1);
    const int formatted = std::vsnprintf(text.data(), text.size(), format, args);
    va_end(args);
    if (formatted != n)
        return -1;
    Write(text.data(), n);
    return n;
}

int KestFile::WriteFont(const KestLogFont &font, int ansi)
{
    if (!ansi) {
        uint8_t image[FontWideBytes];
        EncodeWideFont(font, image);
        return Write(image, FontWideBytes);
    }
    // The zeroed record gives a short face name its padding. Each unit takes one byte, so a unit
    // without a 1252 byte becomes "?" and the others keep their places.
    uint8_t buffer[FontAnsiBytes] = {};
    EncodeNumeric(font, buffer);
    for (int k = 0; k < 32 && font.lfFaceName[k] != 0; ++k)
        buffer[28 + k] = codepages::ToAnsiOrQuestionMark(font.lfFaceName[k]);
    return Write(buffer, FontAnsiBytes);
}

// FF before FE is the UTF-16 mark for low byte first, the order in which the wide writers here
// store units. The answer is that of the second Write, so 1 on success.
int KestFile::WriteUnicodeMark()
{
    const uint8_t ff = 0xFF;
    const uint8_t fe = 0xFE;
    Write(&ff, 1);
    return Write(&fe, 1);
}

// The stored length counts bytes, in both forms. It is returned as stored even when the file ends
// earlier or a NUL ends the text sooner; 0 means an empty string or no complete length field.
uint32_t KestFile::ReadCountedString(QString &text, int ansi)
{
    text.clear();
    uint8_t lengthBytes[4] = {};
    if (Read(lengthBytes, 4) != 4)
        return 0;
    const uint32_t length = static_cast<uint32_t>(GetLE32(lengthBytes));
    if (length == 0)
        return 0;

    // Sized by one piece at most, so a corrupt length of, say, 4 billion costs 64 KiB and not 4
    // GB.
    std::vector<uint8_t> chunk(static_cast<std::size_t>(qMin<uint32_t>(length, kCountedChunkBytes)));
    QByteArray ansiBytes;
    bool terminated = false;
    int carry = -1;  // low byte of a UTF-16 unit split between pieces
    uint32_t remaining = length;
    while (remaining > 0) {
        const int want = static_cast<int>(qMin<uint32_t>(remaining, kCountedChunkBytes));
        const int got = Read(chunk.data(), want);
        if (got <= 0)
            break;
        remaining -= static_cast<uint32_t>(got);
        // Once a NUL is met the remaining bytes are still read but ignored, which leaves the file
        // just past the field, ready for the next one.
        for (int k = 0; k < got && !terminated; ++k) {
            const uint8_t b = chunk[static_cast<std::size_t>(k)];
            if (ansi) {
                if (b == 0)
                    terminated = true;
                else
                    ansiBytes.append(static_cast<char>(b));
            } else if (carry < 0) {
                carry = b;
            } else {
                // The low byte waits in carry until its partner comes: 51 sets carry, then 00
                // completes the unit 0x0051 and carry returns to -1, meaning none is waiting.
                const char16_t unit = static_cast<char16_t>(carry | b << 8);
                carry = -1;
                if (unit == 0)
                    terminated = true;
                else
                    text.append(QChar(unit));
            }
        }
        if (got < want)
            break;
    }
    // A lone last byte reads as a unit with a zero high byte.
    if (!ansi && !terminated && carry > 0)
        text.append(QChar(static_cast<char16_t>(carry)));
    if (ansi)
        text = codepages::DecodeAnsi(ansiBytes.constData(), static_cast<std::size_t>(ansiBytes.size()));
    return length;
}

// Writes the form that ReadCountedString takes with ansi 0. "CQ" has the length 2 x 2 + 2 = 6 and
// is stored as 06 00 00 00, 43 00, 51 00, 00 00. An empty text is four zero bytes with no
// terminator and answers 0.
int KestFile::WriteCountedString(const QString &text)
{
    const qsizetype n = text.size();
    uint8_t lengthBytes[4] = {};
    if (n == 0) {
        Write(lengthBytes, 4);
        return 0;
    }
    const long long length = 2LL * n + 2;
    // Checked before the length goes out, so a text too long for the field leaves the file
    // untouched.
    if (length > INT_MAX)
        return 0;
    PutLE32(lengthBytes, static_cast<int32_t>(length));
    Write(lengthBytes, 4);
    std::vector<uint8_t> bytes(static_cast<std::size_t>(length), 0);
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t u = text[i].unicode();
        bytes[static_cast<std::size_t>(2 * i)] = uint8_t(u);
        bytes[static_cast<std::size_t>(2 * i + 1)] = uint8_t(u >> 8);
    }
    return Write(bytes.data(), static_cast<int>(length));
}

// Write keeps no buffer of its own, so only the system's cached data has to reach the disk.
// Answers 0 for a closed or read-only file and for a failed fsync.
int KestFile::Flush()
{
    if (_fd < 0 || !_bWritable)
        return 0;
    return ::fsync(_fd) == 0 ? 1 : 0;
}

// May be called repeatedly; Open and the destructor rely on that. Dropping the read-ahead
// positions keeps bytes of this file from being served for the next one, while the buffer's memory
// stays for reuse.
int KestFile::Close()
{
    if (_fd >= 0) {
        Flush();
        ::close(_fd);
    }
    _fd = -1;
    _iReadAheadPos = 0;
    _iReadAheadLen = 0;
    _bWritable = false;
    _iEof = 0;
    return 1;
}

// Answers the new position, SeekFailed for an unknown method or a failed lseek, and 0 when no file
// is open.
uint32_t KestFile::Seek(int32_t distance, int method)
{
    if (_fd < 0)
        return 0;
    int whence;
    switch (method) {
    case SeekBegin: whence = SEEK_SET; break;
    case SeekCurrent: whence = SEEK_CUR; break;
    case SeekEnd: whence = SEEK_END; break;
    default: return SeekFailed;
    }
    // Needed before a relative seek: with 100 bytes consumed of 65536 fetched, moving on by 10
    // must reach 110, not 65546.
    DropReadAhead();
    const off_t position = ::lseek(_fd, static_cast<off_t>(distance), whence);
    if (position < 0)
        return SeekFailed;
    // Only the low 32 bits fit the answer: position 4294967301 is reported as 5, though the file
    // itself stands at the full position.
    return static_cast<uint32_t>(static_cast<uint64_t>(position) & 0xFFFFFFFFu);
}

}  // namespace KEST_CLASS
