/*
 * Turns interleaved stereo samples into a sound file on a second thread. Open checks name and
 * rate, creates a work file and starts the thread; Write copies blocks into a bounded queue that
 * EncodeLoop empties into libsndfile or Mp3Encoder; Commit or Abort ends the thread, closes the
 * encoder and then the descriptor, and keeps or discards the result. While the thread runs, _mutex
 * guards the queue and the flags, and _changed wakes either side. A failure on either side stays
 * in _failed, so later Writes return false and Commit reports it.
 */
#include "engine/AudioFileSink.h"

#include "engine/Mp3Encoder.h"
#include "engine/OutputFile.h"
#include "engine/WholeWrite.h"

#include <sndfile.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
std::string Lower(std::string s)
{
    for (char &c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// libsndfile writes through these, so that every failed write (a full disk)
// is seen, whatever the encoder does with the result.
}  // namespace

// The callbacks below get this as their user pointer. Nothing here clears failed once it is set,
// so one lost write fails the file at Commit even if later ones succeed.
struct FdIo {
    int fd = -1;
    bool failed = false;
    int error = 0;
};

namespace {
sf_count_t IoLength(void *user)
{
    struct stat st {};
    return ::fstat(static_cast<FdIo *>(user)->fd, &st) == 0 ? st.st_size : -1;
}

sf_count_t IoSeek(sf_count_t offset, int whence, void *user)
{
    return ::lseek(static_cast<FdIo *>(user)->fd, offset, whence);
}

sf_count_t IoRead(void *ptr, sf_count_t count, void *user)
{
    const ssize_t n = ::read(static_cast<FdIo *>(user)->fd, ptr, static_cast<std::size_t>(count));
    return n < 0 ? 0 : n;
}

sf_count_t IoWrite(const void *ptr, sf_count_t count, void *user)
{
    FdIo &io = *static_cast<FdIo *>(user);
    std::size_t done = 0;
    if (const int failed = WriteWhole(io.fd, ptr, static_cast<std::size_t>(count), &done)) {
        io.failed = true;
        io.error = failed;
    }
    return static_cast<sf_count_t>(done);
}

sf_count_t IoTell(void *user)
{
    return ::lseek(static_cast<FdIo *>(user)->fd, 0, SEEK_CUR);
}

int SndfileFormat(AudioFileSink::Format format)
{
    switch (format) {
    case AudioFileSink::Format::Wav: return SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    case AudioFileSink::Format::Flac: return SF_FORMAT_FLAC | SF_FORMAT_PCM_16;
    case AudioFileSink::Format::Vorbis: return SF_FORMAT_OGG | SF_FORMAT_VORBIS;
    case AudioFileSink::Format::Opus: return SF_FORMAT_OGG | SF_FORMAT_OPUS;
    case AudioFileSink::Format::Mp3: return SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III;
    }
    return 0;
}
}  // namespace

AudioFileSink::AudioFileSink() = default;

AudioFileSink::~AudioFileSink()
{
    // Also joins the thread; destroying a std::thread that is still joinable would end the
    // program.
    Abort();
}

std::optional<AudioFileSink::Format> AudioFileSink::FormatForPath(const std::string &path)
{
    const std::size_t dot = path.find_last_of('.');
    const std::size_t slash = path.find_last_of('/');
    // A dot before the last slash belongs to a folder: 'my.songs/take' has no extension, while
    // 'my.songs/take.WAV' gives 'wav'.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return std::nullopt;
    const std::string ext = Lower(path.substr(dot + 1));
    if (ext == "wav")
        return Format::Wav;
    if (ext == "flac")
        return Format::Flac;
    if (ext == "ogg" || ext == "oga")
        return Format::Vorbis;
    if (ext == "opus")
        return Format::Opus;
    if (ext == "mp3")
        return Format::Mp3;
    return std::nullopt;
}

const char *AudioFileSink::FormatName(Format format)
{
    switch (format) {
    case Format::Wav: return "WAV";
    case Format::Flac: return "FLAC";
    case Format::Vorbis: return "Ogg Vorbis";
    case Format::Opus: return "Opus";
    case Format::Mp3: return "MP3";
    }
    return "";
}

bool AudioFileSink::RateSupported(Format format, int rateHz, std::string &error)
{
    static const std::vector<int> opus = {8000, 12000, 16000, 24000, 48000};
    static const std::vector<int> mp3 = {8000, 11025, 12000, 16000, 22050, 24000, 32000, 44100, 48000};
    // Formats without a list pass here at any rate. For Opus at 44100 the message ends in '8000,
    // 12000, 16000, 24000 or 48000'.
    const std::vector<int> *allowed = format == Format::Opus ? &opus : format == Format::Mp3 ? &mp3 : nullptr;
    if (!allowed || std::find(allowed->begin(), allowed->end(), rateHz) != allowed->end())
        return true;
    std::string list;
    for (std::size_t i = 0; i < allowed->size(); ++i)
        list += (i == 0 ? "" : i + 1 == allowed->size() ? " or " : ", ") + std::to_string((*allowed)[i]);
    error = std::string(FormatName(format)) + " files cannot be written at " + std::to_string(rateHz) +
            " Hz; give --rate " + list;
    return false;
}

int AudioFileSink::DefaultRateHz(const std::string &path)
{
    return FormatForPath(path) == Format::Opus ? 48000 : 44100;
}

int AudioFileSink::DefaultQuality(Format format)
{
    switch (format) {
    case Format::Flac: return 5;
    case Format::Mp3: return 3;
    default: return 4;
    }
}

bool AudioFileSink::Open(const std::string &path, int rateHz, int quality, const Tags &tags, std::string &error)
{
    Abort();
    const std::optional<Format> format = FormatForPath(path);
    if (!format) {
        error = "cannot tell the format of '" + path + "': the name must end in .wav, .flac, .ogg, .opus or .mp3";
        return false;
    }
    if (!RateSupported(*format, rateHz, error))
        return false;
    _target = std::make_unique<OutputFile>();
    if (!_target->Resolve(path, error)) {
        _target.reset();
        return false;
    }
    _target->RemoveStaleParts();
    _format = *format;
    _channels = ChannelsOf(_format);
    _rateHz = rateHz;
    _path = path;
    _tempPath = _target->WorkPath().toLocal8Bit().toStdString();
    _framesIn = 0;

    SF_INFO info{};
    info.samplerate = rateHz;
    info.channels = _channels;
    info.format = SndfileFormat(_format);
    // libsndfile keeps this pointer as its user data, so the object has to outlive _file: where
    // both exist, sf_close comes before CloseFd.
    _io = std::make_unique<FdIo>();
    _io->fd = ::open(_tempPath.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (_io->fd < 0) {
        error = "cannot write '" + path + "': " + std::strerror(errno);
        _io.reset();
        _target.reset();
        return false;
    }
    // A negative quality means the default, and larger ones are capped: -1 gives 5 for FLAC, 14
    // gives 10.
    const int q = quality < 0 ? DefaultQuality(_format) : std::clamp(quality, 0, 10);
    if (_format == Format::Mp3) {
        _mp3 = std::make_unique<Mp3Encoder>();
        std::string reason;
        if (!_mp3->Open(_io->fd, rateHz, q, _bitrateKbps, {tags.title, tags.artist, tags.album, tags.trackNumber},
                        reason)) {
            error = "cannot write '" + path + "': " + reason;
            _mp3.reset();
            CloseFd();
            _target->Discard();
            _target.reset();
            return false;
        }
        StartEncoder();
        return true;
    }
    static SF_VIRTUAL_IO io = {IoLength, IoSeek, IoRead, IoWrite, IoTell};
    _file = sf_open_virtual(&io, SFM_WRITE, &info, _io.get());
    if (!_file) {
        error = "cannot write '" + path + "': " + sf_strerror(nullptr);
        CloseFd();
        _target->Discard();
        _target.reset();
        return false;
    }
    if (_format == Format::Flac) {
        double level = q / 10.0;  // lossless: a higher setting packs tighter
        sf_command(_file, SFC_SET_COMPRESSION_LEVEL, &level, sizeof level);
    } else if (_format != Format::Wav) {
        double vbr = q / 10.0;
        sf_command(_file, SFC_SET_VBR_ENCODING_QUALITY, &vbr, sizeof vbr);
    }
    // Tags go in before the thread starts, as from then until the join only the thread uses _file.
    if (!tags.title.empty())
        sf_set_string(_file, SF_STR_TITLE, tags.title.c_str());
    if (!tags.artist.empty())
        sf_set_string(_file, SF_STR_ARTIST, tags.artist.c_str());
    if (!tags.album.empty())
        sf_set_string(_file, SF_STR_ALBUM, tags.album.c_str());
    if (tags.trackNumber > 0)
        sf_set_string(_file, SF_STR_TRACKNUMBER, std::to_string(tags.trackNumber).c_str());
    StartEncoder();
    return true;
}

// Runs last in Open, when _file or _mp3 is ready. No thread exists yet, so the state is reset
// without the lock.
void AudioFileSink::StartEncoder()
{
    _queue.clear();
    _finishing = false;
    _failed = false;
    _failure.clear();
    _open = true;
    _encoder = std::thread([this] { EncodeLoop(); });
}

bool AudioFileSink::Write(const int16_t *stereo, std::size_t frames)
{
    if (!_open)
        return false;
    // A WAV frame takes 4 bytes, two channels of 2. The default limit of 4294963196 bytes admits
    // 1073740799 frames, about 6 h 45 min at 44100 Hz. A block that would pass it is refused
    // whole.
    if (_format == Format::Wav && (_framesIn + frames) * 4 > _wavDataLimit) {
        std::lock_guard lock(_mutex);
        if (!_failed) {
            _failed = true;
            _failure = kWavTooLongText;
        }
        _queue.clear();
        _changed.notify_all();
        return false;
    }
    // The copy is made before taking the lock, so the encoder is not held up and the caller may
    // reuse its buffer at once.
    std::vector<int16_t> block;
    if (_channels == 2) {
        block.assign(stereo, stereo + 2 * frames);
    } else {
        block.resize(frames);
        for (std::size_t i = 0; i < frames; ++i)
            block[i] = stereo[2 * i];
    }
    std::unique_lock lock(_mutex);
    // With 16 blocks waiting the caller sleeps here until the encoder takes one or fails, which
    // paces rendering to the encoder.
    _changed.wait(lock, [this] { return _queue.size() < kQueueBlocks || _failed; });
    if (_failed)
        return false;
    _queue.push_back(std::move(block));
    _framesIn += frames;
    _changed.notify_all();
    return true;
}

// Body of the encoder thread. The lock covers only taking a block out; the slow encoding runs
// without it, so Write can queue meanwhile.
void AudioFileSink::EncodeLoop()
{
    for (;;) {
        std::vector<int16_t> block;
        {
            std::unique_lock lock(_mutex);
            _changed.wait(lock, [this] { return !_queue.empty() || _finishing; });
            // An empty queue here means _finishing is set. Blocks still queued at that moment are
            // encoded first, which is how Commit gets the whole sound.
            if (_queue.empty())
                return;
            block = std::move(_queue.front());
            _queue.pop_front();
            _changed.notify_all();
        }
        if (_mp3) {
            std::string reason;
            if (!_mp3->Write(block.data(), block.size(), reason)) {
                std::lock_guard lock(_mutex);
                _failed = true;
                _failure = reason;
                _queue.clear();
                _changed.notify_all();
                return;
            }
            continue;
        }
        const sf_count_t frames = static_cast<sf_count_t>(block.size() / static_cast<std::size_t>(_channels));
        // Both tests are needed: the count is libsndfile's view, the flag our own, for a failed
        // write it did not pass on.
        if (sf_writef_short(_file, block.data(), frames) != frames || _io->failed) {
            std::lock_guard lock(_mutex);
            _failed = true;
            _failure = _io->failed ? std::strerror(_io->error) : sf_strerror(_file);
            _queue.clear();
            _changed.notify_all();
            return;
        }
    }
}

// Sets _finishing and waits for the thread to end. After the join nothing else touches the encoder
// or the failure fields, so Commit and Abort use them without the lock.
void AudioFileSink::StopEncoder()
{
    {
        std::lock_guard lock(_mutex);
        _finishing = true;
        _changed.notify_all();
    }
    if (_encoder.joinable())
        _encoder.join();
}

bool AudioFileSink::Commit(std::string &error)
{
    if (!_open) {
        error = "no file is being written";
        return false;
    }
    StopEncoder();
    _open = false;
    bool ok = !_failed;
    std::string reason = _failure;
    int closeResult = 0;
    if (_mp3) {
        std::string finishReason;
        if (ok && !_mp3->Finish(finishReason)) {
            ok = false;
            reason = finishReason;
        }
        _mp3.reset();
    } else {
        // Closing writes out what the encoder still holds, and for WAV the final header sizes,
        // through IoWrite. The descriptor must therefore still be open, and _io->failed is checked
        // only afterwards.
        closeResult = sf_close(_file);
        _file = nullptr;
    }
    if (ok && _io->failed) {
        ok = false;
        reason = std::strerror(_io->error);
    }
    if (ok && closeResult != 0) {
        ok = false;
        reason = sf_error_number(closeResult);
    }
    // The bytes reach the disk before the file takes its name.
    if (ok && ::fsync(_io->fd) != 0) {
        ok = false;
        reason = std::strerror(errno);
    }
    // CloseFd stands first so that it runs even after a failure; its own error counts only when
    // nothing went wrong before.
    if (!CloseFd() && ok) {
        ok = false;
        reason = std::strerror(errno);
    }
    if (!ok) {
        _target->Discard();
        _target.reset();
        error = "writing '" + _path + "' failed: " + (reason.empty() ? "unknown error" : reason);
        return false;
    }
    // Renamed over a regular file, copied into a device or FIFO.
    ok = _target->Commit(error);
    _target.reset();
    return ok;
}

void AudioFileSink::Abort()
{
    // Nothing to do before the first Open, after Commit, or on a second call.
    if (!_open && !_file && !_mp3)
        return;
    {
        // Dropping the waiting blocks lets the thread end after the one in hand instead of
        // encoding up to 16 more.
        std::lock_guard lock(_mutex);
        _queue.clear();
    }
    StopEncoder();
    _open = false;
    if (_file)
        sf_close(_file);
    _file = nullptr;
    _mp3.reset();
    CloseFd();
    if (_target)
        _target->Discard();
    _target.reset();
}

bool AudioFileSink::CloseFd()
{
    if (!_io)
        return true;
    // Resetting _io afterwards makes a second call do nothing, so a descriptor number already
    // reused elsewhere is not closed.
    const bool ok = _io->fd < 0 || ::close(_io->fd) == 0;
    _io.reset();
    return ok;
}
