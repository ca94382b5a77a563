#pragma once
// Records what the sound card plays into a WAV file.
//
// 1. StartWavFile closes any recording, names the new file after the local
//    time ("<folder>//<year>_<month>_<day>__<hour>_<minute>.wav"), creates it
//    and writes the 46-byte header: "RIFF", "WAVE", an 18-byte "fmt " chunk
//    holding the device's format, and a "data" chunk whose sizes are
//    provisional. A file of that name is never replaced: a second recording
//    started within the same minute takes the name with "_2" (then "_3" and
//    on) before ".wav". The folder is made first when it is missing. State 3
//    then; state 1 if the file could not be created (nothing is recorded;
//    OpenError says why, for the window to show).
// 2. WriteSamples appends every complete stereo frame of a buffer, before the
//    device plays it.
// 3. CloseWavFile writes the true data size and RIFF size and closes; state 0.
// 4. The file is opened for this program alone: an exclusive advisory lock is
//    taken before it is truncated, so a file that another recorder holds is
//    neither truncated nor shared (that start fails with state 1).
// 5. A recording never grows past what the RIFF size fields can hold: the
//    buffer that would pass the limit is written up to the last whole frame
//    that fits and the recording is then closed cleanly.

#include "engine/WaveFormat.h"

#include <QDateTime>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <vector>

class WavRecorder {
public:
    enum State : int { NoRecording = 0, OpenFailed = 1, Writing = 3 };
    static constexpr std::size_t kHeaderBytes = 46;
    // The most sample bytes a file can hold: RIFF size = 38 + data <= 2^32 - 1,
    // rounded down to whole frames.
    static constexpr uint64_t kMaxDataBytes = ((0xFFFFFFFFull - 38) / 4) * 4;

    WavRecorder() = default;
    ~WavRecorder();
    WavRecorder(const WavRecorder &) = delete;
    WavRecorder &operator=(const WavRecorder &) = delete;

    void SetDocFolder(const QString &folder) { _strDocFolder = folder; }
    const QString &DocFolder() const { return _strDocFolder; }

    // A new time-stamped recording in the documents folder.
    void StartWavFile(const WaveFormat &format);
    // A new recording at the given path; false (state 1) if it cannot be created.
    bool StartWavFileAt(const QString &path, const WaveFormat &format);
    void WriteSamples(const int16_t *values, std::size_t count);
    // Finalises and closes; false if any write or the size fix-up failed.
    bool CloseWavFile();

    int State() const { return _iState; }
    bool IsWriting() const { return _iState == Writing && _fd >= 0; }
    QString FileName() const { return _strFileName; }
    uint64_t DataBytes() const { return _iDataBytes; }
    bool HadWriteError() const { return _bWriteError; }
    // Why the last start failed ("" after a start that worked).
    QString OpenError() const { return _strOpenError; }

    // The name of a recording started at localTime; copy 2 and on carry
    // "_<copy>" before ".wav".
    static QString FileNameFor(const QString &folder, const QDateTime &localTime, int copy = 1);
    // The most recordings of one minute.
    static constexpr int kMaxCopies = 999;

    // Lowers the data limit, so the limit can be reached in a test.
    void SetDataLimitBytes(uint64_t bytes) { _iDataLimit = bytes - bytes % 4; }

private:
    void BeginFile(int fd, const QString &path, const WaveFormat &format);
    bool WriteRaw(const void *data, std::size_t bytes);
    bool FlushBuffer();
    bool PatchSizes();
    void CloseHandle();

    QString _strDocFolder;
    QString _strFileName;
    QString _strOpenError;
    int _iState = NoRecording;
    int _fd = -1;
    bool _bWriteError = false;
    uint64_t _iDataBytes = 0;
    uint64_t _iDataLimit = kMaxDataBytes;
    std::vector<char> _arrPending;  // buffered file writes
};
