#pragma once
// Streams 16-bit audio into a sound file of the format its name gives
// (.wav, .flac, .ogg, .opus, .mp3), through libsndfile.
//
// 1. FormatForPath picks the format from the extension, case-insensitively;
//    Open refuses an unknown one, a rate the format cannot carry (Opus takes
//    8000, 12000, 16000, 24000 and 48000 Hz; MP3 the MPEG rates 8000 to
//    48000 Hz) and a folder that cannot be written, each with a message.
// 2. The file is written under a temporary name in the target's folder
//    (".<name>.<pid>.part") and renamed into place by Commit only when every
//    frame and the closing of the encoder succeeded; Abort, a failed Commit
//    and the destructor remove it, so no partial file is ever left.
// 3. Write takes interleaved stereo frames, as the sound card plays them. WAV
//    files keep both channels; the compressed formats take the left channel
//    only (the engine's channels are equal), which halves the encoder's work.
// 4. Encoding runs on a thread of its own: Write hands blocks to a bounded
//    queue (at most kQueueBlocks of them), so rendering and encoding run side
//    by side and memory stays small however long the file.
// 5. Quality 0..10 (10 best) maps to libsndfile's VBR quality for Vorbis,
//    Opus and MP3 and to the compression level for FLAC; tags (title,
//    artist, album, track number) are written where the format has them.
// 6. libsndfile writes through our own file calls (virtual I/O), so a write
//    that fails - a full disk - fails the file whatever the encoder reports.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

struct sf_private_tag;
struct FdIo;

class AudioFileSink {
public:
    enum class Format { Wav, Flac, Vorbis, Opus, Mp3 };
    struct Tags {
        std::string title;
        std::string artist;
        std::string album;
        int trackNumber = 0;  // 0: none
    };
    static constexpr std::size_t kQueueBlocks = 16;

    AudioFileSink();
    ~AudioFileSink();
    AudioFileSink(const AudioFileSink &) = delete;
    AudioFileSink &operator=(const AudioFileSink &) = delete;

    static std::optional<Format> FormatForPath(const std::string &path);
    static const char *FormatName(Format format);
    // The rates the format carries; false with a message naming them otherwise.
    static bool RateSupported(Format format, int rateHz, std::string &error);
    static int DefaultQuality(Format format);

    // quality: 0..10, or -1 for the format's default.
    bool Open(const std::string &path, int rateHz, int quality, const Tags &tags, std::string &error);
    // Interleaved stereo frames; false once the file has failed.
    bool Write(const int16_t *stereo, std::size_t frames);
    // Closes the encoder and renames the file into place.
    bool Commit(std::string &error);
    void Abort();

    bool IsOpen() const { return _open; }
    uint64_t FramesWritten() const { return _framesIn; }
    int RateHz() const { return _rateHz; }
    const std::string &TempPath() const { return _tempPath; }

private:
    void EncodeLoop();
    bool CloseFd();
    void StopEncoder();

    bool _open = false;
    Format _format = Format::Wav;
    int _channels = 2;
    int _rateHz = 0;
    std::string _path;
    std::string _tempPath;
    sf_private_tag *_file = nullptr;
    std::unique_ptr<FdIo> _io;  // the file libsndfile writes through
    uint64_t _framesIn = 0;

    std::thread _encoder;
    std::mutex _mutex;
    std::condition_variable _changed;
    std::deque<std::vector<int16_t>> _queue;
    bool _finishing = false;
    bool _failed = false;
    std::string _failure;
};
