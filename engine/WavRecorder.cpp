/*
 * Writes samples to a WAV file through a 64 KiB buffer. A start call opens the file and BeginFile
 * buffers a header with provisional sizes; WriteSamples appends, and CloseWavFile flushes, patches
 * the sizes and closes. A write error is remembered in _bWriteError: later samples are dropped,
 * and the close cuts the file to whole frames. A new start, the data limit and the destructor all
 * go through CloseWavFile, so none of them skips the patching.
 */
#include "engine/WavRecorder.h"

#include <QDir>
#include <QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>

#ifdef _WIN32
#include <io.h>
#include <share.h>
#include <sys/stat.h>
#else
#include <sys/file.h>
#include <unistd.h>
#endif

namespace {
constexpr std::size_t kBufferBytes = 64 * 1024;

void Put16(unsigned char *p, uint16_t v)
{
    p[0] = static_cast<unsigned char>(v);
    p[1] = static_cast<unsigned char>(v >> 8);
}

void Put32(unsigned char *p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<unsigned char>(v >> (8 * i));
}

// Opens for writing, only for this program, then truncates; -1 on failure.
int OpenExclusive(const QString &path)
{
    const QByteArray native = QFile::encodeName(path);
#ifdef _WIN32
    int fd = -1;
    // _O_BINARY keeps the C runtime from writing each byte of value 10 as two bytes.
    if (_sopen_s(&fd, native.constData(), _O_WRONLY | _O_CREAT | _O_TRUNC | _O_BINARY, _SH_DENYRW,
                 _S_IREAD | _S_IWRITE) != 0)
        return -1;
    return fd;
#else
    // There is no O_TRUNC here: the file is emptied only once the lock is held, so a file that
    // another program has locked keeps its contents.
    const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        return -1;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || ::ftruncate(fd, 0) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
#endif
}

// Creates a file that must not exist yet, only for this program; -1 on
// failure, with errno EEXIST when the name is taken.
int CreateNew(const QString &path)
{
    const QByteArray native = QFile::encodeName(path);
#ifdef _WIN32
    int fd = -1;
    if (_sopen_s(&fd, native.constData(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _SH_DENYRW,
                 _S_IREAD | _S_IWRITE) != 0)
        return -1;
    return fd;
#else
    const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0)
        return -1;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // close may change errno, which the caller compares with EEXIST and puts into its message.
        const int error = errno;
        ::close(fd);
        errno = error;
        return -1;
    }
    return fd;
#endif
}

// Goes on after a short write until all bytes are out. A write of 0 bytes counts as a failure, or
// the loop could run for ever. After false, part of the data may be in the file.
bool WriteAll(int fd, const char *data, std::size_t bytes)
{
    while (bytes > 0) {
#ifdef _WIN32
        const int n = _write(fd, data, static_cast<unsigned>(bytes));
#else
        const ssize_t n = ::write(fd, data, bytes);
#endif
        if (n < 0 && errno == EINTR)
            continue;  // a signal came before anything was written
        if (n <= 0)
            return false;
        data += n;
        bytes -= static_cast<std::size_t>(n);
    }
    return true;
}

bool WriteAt(int fd, long offset, const unsigned char *data, std::size_t bytes)
{
#ifdef _WIN32
    if (_lseek(fd, offset, SEEK_SET) < 0)
        return false;
#else
    if (::lseek(fd, offset, SEEK_SET) < 0)
        return false;
#endif
    return WriteAll(fd, reinterpret_cast<const char *>(data), bytes);
}
}  // namespace

WavRecorder::~WavRecorder()
{
    CloseWavFile();
}

// The numbers are not padded, and copies from 2 up add their own: 9:05 ends in __9_5.wav, its
// second copy in __9_5_2.wav.
QString WavRecorder::FileNameFor(const QString &folder, const QDateTime &localTime, int copy)
{
    const QDate d = localTime.date();
    const QTime t = localTime.time();
    // The folder is joined as it is: a '%' in it is no place marker.
    return folder + QStringLiteral("//%1_%2_%3__%4_%5%6.wav")
                        .arg(d.year())
                        .arg(d.month())
                        .arg(d.day())
                        .arg(t.hour())
                        .arg(t.minute())
                        .arg(copy > 1 ? QStringLiteral("_%1").arg(copy) : QString());
}

void WavRecorder::StartWavFile(const WaveFormat &format)
{
    CloseWavFile();
    _strFileName.clear();
    // Failure is assumed first, so each early return leaves this state; BeginFile replaces it with
    // Writing.
    _iState = OpenFailed;
    // Without a documents folder the name would start at the file system's
    // root; such a recording fails like any other that cannot be created.
    if (_strDocFolder.isEmpty()) {
        _strOpenError = QStringLiteral("there is no Documents folder");
        return;
    }
    if (!QDir().mkpath(_strDocFolder)) {
        _strOpenError = QStringLiteral("the folder %1 cannot be made").arg(QDir::toNativeSeparators(_strDocFolder));
        return;
    }
    const QDateTime now = QDateTime::currentDateTime();
    for (int copy = 1; copy <= kMaxCopies; ++copy) {
        const QString path = FileNameFor(_strDocFolder, now, copy);
        const int fd = CreateNew(path);
        if (fd < 0 && errno == EEXIST)
            continue;  // an earlier recording of this minute: never replaced
        if (fd < 0) {
            _strFileName = path;
            _strOpenError =
                QStringLiteral("%1 cannot be created (%2)")
                    .arg(QDir::toNativeSeparators(QDir::cleanPath(path)), QString::fromLocal8Bit(std::strerror(errno)));
            return;
        }
        BeginFile(fd, path, format);
        return;
    }
    _strOpenError = QStringLiteral("%1 recordings were already started this minute").arg(kMaxCopies);
}

bool WavRecorder::StartWavFileAt(const QString &path, const WaveFormat &format)
{
    CloseWavFile();
    _strFileName = path;
    const int fd = OpenExclusive(path);
    if (fd < 0) {
        _strOpenError = QStringLiteral("%1 cannot be created (%2)")
                            .arg(QDir::toNativeSeparators(path), QString::fromLocal8Bit(std::strerror(errno)));
        _iState = OpenFailed;
        return false;
    }
    BeginFile(fd, path, format);
    return true;
}

void WavRecorder::BeginFile(int fd, const QString &path, const WaveFormat &format)
{
    _fd = fd;
    _strFileName = path;
    _strOpenError.clear();
    _bWriteError = false;
    _iDataBytes = 0;

    unsigned char header[kHeaderBytes];
    std::memcpy(header + 0, "RIFF", 4);
    Put32(header + 4, 0);  // fixed at close
    std::memcpy(header + 8, "WAVE", 4);
    std::memcpy(header + 12, "fmt ", 4);
    // The format block has 18 bytes, 16 of base fields and 2 for extraSize. It fills bytes 20 to
    // 37, so the data tag follows at 38.
    Put32(header + 16, 18);
    Put16(header + 20, format.formatTag);
    Put16(header + 22, format.channels);
    Put32(header + 24, format.sampleRateHz);
    Put32(header + 28, format.byteRate);
    Put16(header + 32, format.blockAlign);
    Put16(header + 34, format.bitsPerSample);
    Put16(header + 36, format.extraSize);
    std::memcpy(header + 38, "data", 4);
    Put32(header + 42, 18);  // provisional, fixed at close
    _arrPending.reserve(kBufferBytes);
    _arrPending.clear();
    // This only fills the empty buffer; the header reaches the file with the first flush.
    WriteRaw(header, sizeof header);
    _iState = Writing;
}

bool WavRecorder::WriteRaw(const void *data, std::size_t bytes)
{
    const char *p = static_cast<const char *>(data);
    // With 60000 bytes pending and 8000 more to come, the pending ones go out first. Data as large
    // as the buffer bypasses it, and nothing is pending by then, so the order in the file holds.
    if (_arrPending.size() + bytes > kBufferBytes && !FlushBuffer())
        return false;
    if (bytes >= kBufferBytes) {
        if (!WriteAll(_fd, p, bytes)) {
            _bWriteError = true;
            return false;
        }
        return true;
    }
    _arrPending.insert(_arrPending.end(), p, p + bytes);
    return true;
}

bool WavRecorder::FlushBuffer()
{
    if (_arrPending.empty())
        return true;
    const bool ok = WriteAll(_fd, _arrPending.data(), _arrPending.size());
    // Emptied after a failure too: part of it may be in the file, and a second try would repeat
    // that part.
    _arrPending.clear();
    if (!ok)
        _bWriteError = true;
    return ok;
}

void WavRecorder::WriteSamples(const int16_t *values, std::size_t count)
{
    if (!IsWriting() || _bWriteError)
        return;
    // count is in values, two to a frame of 4 bytes, and an odd last value is dropped: 7 values
    // give 3 frames, 12 bytes.
    uint64_t bytes = static_cast<uint64_t>(count / 2) * 4;
    // With 100 bytes left to the limit and 400 offered, 100 are written and the file is closed.
    // Closing there keeps _iDataBytes from passing the limit, so the subtraction cannot wrap.
    const bool reachesLimit = _iDataBytes + bytes >= _iDataLimit;
    if (reachesLimit)
        bytes = _iDataLimit - _iDataBytes;
    if (bytes > 0) {
        // The samples are little-endian 16-bit values on every platform we build for.
        if (WriteRaw(values, static_cast<std::size_t>(bytes)))
            _iDataBytes += bytes;
    }
    if (reachesLimit)
        CloseWavFile();
}

bool WavRecorder::PatchSizes()
{
    if (_bWriteError) {
        // Some bytes may be missing: describe what is really in the file,
        // cut to whole frames.
#ifdef _WIN32
        const long long end = _lseeki64(_fd, 0, SEEK_END);
#else
        const long long end = ::lseek(_fd, 0, SEEK_END);
#endif
        if (end < static_cast<long long>(kHeaderBytes))
            return false;
        // The running count also holds samples that were lost in the buffer, so it is replaced by
        // the file's own length: 1001 bytes after the header become 1000, or 250 frames.
        _iDataBytes = static_cast<uint64_t>(end - static_cast<long long>(kHeaderBytes)) / 4 * 4;
#ifdef _WIN32
        _chsize_s(_fd, static_cast<long long>(kHeaderBytes + _iDataBytes));
#else
        if (::ftruncate(_fd, static_cast<off_t>(kHeaderBytes + _iDataBytes)) != 0)
            return false;
#endif
    }
    unsigned char size[4];
    Put32(size, static_cast<uint32_t>(_iDataBytes));
    bool ok = WriteAt(_fd, 42, size, 4);
    Put32(size, static_cast<uint32_t>(_iDataBytes + kHeaderBytes - 8));
    // The call stands before ok, so this size is written even when the other one failed.
    ok = WriteAt(_fd, 4, size, 4) && ok;
    return ok;
}

void WavRecorder::CloseHandle()
{
#ifdef _WIN32
    _close(_fd);
#else
    ::close(_fd);
#endif
    _fd = -1;
}

// May be called again after a close: without an open file it only resets the state and answers
// true.
bool WavRecorder::CloseWavFile()
{
    if (_fd < 0) {
        _iState = NoRecording;
        return true;
    }
    bool ok = true;
    if (_iState == Writing) {
        ok = FlushBuffer();
        // The sizes describe exactly the bytes that reached the file.
        ok = PatchSizes() && ok;
    }
    // WriteSamples answers nothing, so an error from earlier in the recording is reported here.
    ok = ok && !_bWriteError;
    CloseHandle();
    _iState = NoRecording;
    return ok;
}
