#pragma once
// Streams 16-bit audio into a sound file of the format its name gives
// (.wav, .flac, .ogg, .opus, .mp3), through libsndfile.
//
// 1. FormatForPath picks the format from the extension, case-insensitively;
//    Open refuses an unknown one, a rate the format cannot carry (Opus takes
//    8000, 12000, 16000, 24000 and 48000 Hz; MP3 the MPEG rates 8000 to
//    48000 Hz) and a folder that cannot be written, each with a message.
//    DefaultRateHz gives a rate the format carries, for when none is asked for.
// 2. The target follows the rules of every output (OutputFile): links
//    followed, read-only files and folders refused, a device or FIFO written
//    into. The file is written into OutputFile's work file and put in place
//    by Commit only when every frame and the closing of the encoder
//    succeeded; Abort, a failed Commit and the destructor remove it, so no
//    partial file is ever left. Work files of killed renders in that folder
//    are removed at Open.
// 3. Write takes interleaved stereo frames, as the sound card plays them. WAV
//    files keep both channels; the compressed formats take the left channel
//    only (the engine's channels are equal), which halves the encoder's work.
//    A WAV file holds at most kMaxWavDataBytes of samples (its header's sizes
//    are 32 bits): the frame that would pass them fails the file, whose
//    Commit then says it is too long, instead of writing a wrapped size.
// 4. Encoding runs on a thread of its own: Write hands blocks to a bounded
//    queue (at most kQueueBlocks of them), so rendering and encoding run side
//    by side and memory stays small however long the file.
// 5. Quality 0..10 (10 best) maps to libsndfile's VBR quality for Vorbis,
//    Opus and MP3 and to the compression level for FLAC; tags (title,
//    artist, album, track number) are written where the format has them.
// 6. libsndfile writes through our own file calls (virtual I/O), so a write
//    that fails - a full disk - fails the file whatever the encoder reports.
// 7. MP3 files are made by LAME directly (Mp3Encoder), not through
//    libsndfile, for its faster setting of work; SetConstantBitrate before
//    Open makes one of a constant bit rate instead of the variable one.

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
class OutputFile;
class Mp3Encoder;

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
    // The most sample bytes of one WAV file: its sizes are 32-bit numbers.
    // Room is left for the header and the tags; whole stereo frames.
    static constexpr uint64_t kMaxWavDataBytes = ((0xFFFFFFFFull - 4096) / 4) * 4;
    static constexpr const char *kWavTooLongText = "too long for one WAV file (4 GiB)";

    AudioFileSink();
    ~AudioFileSink();
    AudioFileSink(const AudioFileSink &) = delete;
    AudioFileSink &operator=(const AudioFileSink &) = delete;

    static std::optional<Format> FormatForPath(const std::string &path);
    static const char *FormatName(Format format);
    // The rates the format carries; false with a message naming them otherwise.
    static bool RateSupported(Format format, int rateHz, std::string &error);
    static int DefaultQuality(Format format);
    // The rate a file of this name is written at when none is asked for:
    // 48000 Hz for Opus (which carries no 44100 Hz), 44100 Hz otherwise.
    static int DefaultRateHz(const std::string &path);
    // The channels a file of the format holds (point 3).
    static int ChannelsOf(Format format) { return format == Format::Wav ? 2 : 1; }

    // kbps of the MP3 files opened next; 0: variable, by the quality.
    void SetConstantBitrate(int kbps) { _bitrateKbps = kbps; }

    // quality: 0..10, or -1 for the format's default.
    bool Open(const std::string &path, int rateHz, int quality, const Tags &tags, std::string &error);
    // Interleaved stereo frames; false once the file has failed.
    bool Write(const int16_t *stereo, std::size_t frames);
    // Closes the encoder and renames the file into place.
    bool Commit(std::string &error);
    void Abort();
    // Lowers the WAV limit, so that it can be reached in a test.
    void SetWavDataLimitBytes(uint64_t bytes) { _wavDataLimit = bytes - bytes % 4; }

    bool IsOpen() const { return _open; }
    uint64_t FramesWritten() const { return _framesIn; }
    int RateHz() const { return _rateHz; }
    const std::string &TempPath() const { return _tempPath; }

private:
    void StartEncoder();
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
    std::unique_ptr<FdIo> _io;            // the file libsndfile writes through
    std::unique_ptr<OutputFile> _target;  // where the work file goes at Commit
    std::unique_ptr<Mp3Encoder> _mp3;
    int _bitrateKbps = 0;
    uint64_t _framesIn = 0;
    uint64_t _wavDataLimit = kMaxWavDataBytes;

    std::thread _encoder;
    std::mutex _mutex;
    std::condition_variable _changed;
    std::deque<std::vector<int16_t>> _queue;
    bool _finishing = false;
    bool _failed = false;
    std::string _failure;
};
