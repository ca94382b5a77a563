#pragma once
// KestFile: the program's own file object, one POSIX file descriptor with fixed
// open modes, raw reads and writes, line readers, counted strings, font
// records and formatted output. All practice text is read with ReadAnsiLine.
//
// 1. Open and its four forms close first, then open by name with the given
//    access and creation disposition. Directories are refused (they cannot be
//    read as files). Share modes are accepted and not enforced: POSIX has no
//    mandatory sharing, and Telvaro only ever reads its practice files.
// 2. ReadByte / ReadWideChar / Read take bytes from a read-ahead buffer of
//    ReadAheadBytes (so a byte-wise line reader costs no system call per
//    byte) and set the end-of-file flag when they stop at the end of the file.
//    Write and Seek give unread bytes back first; results are as if every
//    byte had been read on its own.
// 3. The line readers build on ReadByte / ReadWideChar: LF ends a line, CR is
//    dropped (kept by ReadLineKeepCR), -1 means nothing was left to read.
//    The buffer readers split a line at max; ReadAnsiLine splits one at
//    MaxAnsiLineBytes bytes and ReadOemLine at MaxOemLineBytes, the rest
//    coming back from the next call, so no byte is lost and no read grows
//    without bound.
// 4. The ANSI code page is Windows-1252 and the OEM code page is 437
//    (material/CodePages.h). ReadOemLine decodes 437 straight to Unicode.
// 5. Counted strings: a 32-bit little-endian byte count L, then UTF-16LE units
//    and a 0 unit (or, on reading, L bytes of ANSI text). L is never trusted
//    for an allocation: the bytes are read in pieces, up to L or the file end.
// 6. Font records: the 92-byte wide form (LOGFONTW layout, little-endian) or
//    the 60-byte ANSI form with a 32-byte face name.
// 7. Printf formats 8-bit text; PrintfWide formats wide text and writes it as
//    UTF-16LE, growing its buffer beyond 9999 characters as needed (up to
//    4 Mi characters; longer text is not written and the result is 0).
// 8. HadReadError tells a read that failed (a disk error, not the end of the
//    file) since the file was opened: the line readers return -1 then, as at
//    the end, and the caller asks here whether the file was read to its end.
// 9. Flush syncs a file opened for writing; on a read-only file it does
//    nothing and returns 0, as there is nothing to flush.
//
// Results follow the file object's conventions: 1/0 from the open forms,
// byte counts from Read/Write, -1 from the single-unit reads at the end.

#include <QString>
#include <cstdint>
#include <memory>

namespace KEST_CLASS {

// Access, share and creation values, with the numbers the file object's
// callers have always used.
enum Access : uint32_t { GenericRead = 0x80000000u, GenericWrite = 0x40000000u };
enum Share : uint32_t { ShareNone = 0, ShareRead = 1, ShareWrite = 2 };
enum Disposition : uint32_t {
    CreateNew = 1,         // fails if the file exists
    CreateAlways = 2,      // created, or truncated
    OpenExisting = 3,      // must exist
    OpenAlways = 4,        // opened, or created
    TruncateExisting = 5,  // must exist, is truncated (needs write access)
};
enum SeekMethod : int { SeekBegin = 0, SeekCurrent = 1, SeekEnd = 2 };

inline constexpr uint32_t SeekFailed = 0xFFFFFFFFu;

// The font description record as held in memory (LOGFONTW layout).
struct KestLogFont {
    int32_t lfHeight = 0;
    int32_t lfWidth = 0;
    int32_t lfEscapement = 0;
    int32_t lfOrientation = 0;
    int32_t lfWeight = 0;
    uint8_t lfItalic = 0;
    uint8_t lfUnderline = 0;
    uint8_t lfStrikeOut = 0;
    uint8_t lfCharSet = 0;
    uint8_t lfOutPrecision = 0;
    uint8_t lfClipPrecision = 0;
    uint8_t lfQuality = 0;
    uint8_t lfPitchAndFamily = 0;
    char16_t lfFaceName[32] = {};

    // The face name up to its terminator, at most 32 units.
    QString FaceName() const;
    void SetFaceName(const QString &name);  // cut to 31 units and terminated
};

class KestFile {
public:
    static constexpr int FontWideBytes = 92;
    static constexpr int FontAnsiBytes = 60;
    static constexpr int MaxOemLineBytes = 1023;
    static constexpr int MaxAnsiLineBytes = 1 << 20;
    static constexpr int PrintfWideChars = 9999;

    KestFile() = default;
    KestFile(const KestFile &) = delete;
    KestFile &operator=(const KestFile &) = delete;

    virtual ~KestFile();
    virtual int Open(const QString &name, uint32_t access, uint32_t shareMode, uint32_t disposition, uint32_t flags = 0,
                     void *templateFile = nullptr);
    virtual int OpenRead(const QString &name);
    virtual int OpenReadWrite(const QString &name);
    virtual int CreateWrite(const QString &name);
    virtual int OpenOrCreate(const QString &name);
    virtual int ReadByte();
    virtual int ReadWideChar();
    virtual int Read(void *buffer, int byteCount);
    virtual int ReadLineWide(char16_t *buffer, int max);
    virtual int ReadLine(char *buffer, int max);
    virtual int ReadLineKeepCR(char *buffer, int max);
    virtual int ReadFont(KestLogFont &font, int ansi);
    virtual int Write(const void *buffer, int byteCount);
    // Format and arguments are the platform's wide characters (wchar_t);
    // the text is written as UTF-16LE without terminator or byte-order mark.
    virtual int PrintfWide(const wchar_t *format, ...);
    virtual int Printf(const char *format, ...) __attribute__((format(printf, 2, 3)));
    virtual int WriteFont(const KestLogFont &font, int ansi);
    virtual int WriteUnicodeMark();
    virtual uint32_t ReadCountedString(QString &text, int ansi);
    virtual int WriteCountedString(const QString &text);
    virtual int ReadAnsiLine(QString &line);
    virtual int ReadOemLine(QString &line);
    virtual int Flush();
    virtual int Close();
    virtual uint32_t Seek(int32_t distance, int method);
    virtual int IsOpen() const { return _fd >= 0 ? 1 : 0; }
    virtual int IsEof() const { return _iEof; }
    virtual bool HadReadError() const { return _bReadFailed; }

private:
    static constexpr int ReadAheadBytes = 64 * 1024;

    int ReadBufferLine(char *buffer, int max, bool keepCR);
    int ReadExactly(void *buffer, int byteCount);
    int FillReadAhead();
    void DropReadAhead();

    int _fd = -1;
    int _iEof = 0;
    bool _bReadError = false;   // the last read from the file failed (not end of file)
    bool _bReadFailed = false;  // some read since the file was opened failed
    bool _bWritable = false;
    std::unique_ptr<uint8_t[]> _pReadAhead;
    int _iReadAheadPos = 0;
    int _iReadAheadLen = 0;
};

}  // namespace KEST_CLASS
