/*
 * Runs one MP3 stream through LAME: Open once, Write as often as needed, then Finish. These share
 * the LAME handle, the descriptor and the output buffer, and what LAME returns goes out through
 * WriteAll at the current file position. Open notes the size of the ID3v2 tag so that Finish can
 * return to the first frame. That offset counts from the start of the file, so the descriptor must
 * be seekable and stand at 0 when Open is called.
 */
#include "engine/Mp3Encoder.h"

#include "engine/WholeWrite.h"

#include <lame/lame.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <unistd.h>

// Only LAME is closed here; the descriptor stays the caller's to close.
Mp3Encoder::~Mp3Encoder()
{
    if (_lame)
        lame_close(_lame);
}

bool Mp3Encoder::Open(int fd, int rateHz, int quality, int bitrateKbps, const Tags &tags, std::string &error)
{
    _fd = fd;
    _lame = lame_init();
    if (!_lame) {
        error = "the MP3 encoder could not be started";
        return false;
    }
    lame_set_num_channels(_lame, 1);
    lame_set_in_samplerate(_lame, rateHz);
    lame_set_out_samplerate(_lame, rateHz);
    lame_set_mode(_lame, MONO);
    lame_set_quality(_lame, kWorkQuality);
    if (bitrateKbps > 0) {
        lame_set_VBR(_lame, vbr_off);
        lame_set_brate(_lame, bitrateKbps);
    } else {
        lame_set_VBR(_lame, vbr_default);
        // LAME's scale runs the other way, with 0 best. Quality 10 gives 0, 8 gives 1.9998 and 0
        // gives 9.999, so the value stays below 10.
        lame_set_VBR_quality(_lame, static_cast<float>(std::clamp(10 - quality, 0, 10)) * 0.9999f);
    }
    // Makes LAME hold a place for the tag at the head of the stream, which Finish later
    // overwrites.
    lame_set_bWriteVbrTag(_lame, 1);
    // LAME must not put the ID3 tag into the stream itself: Open writes it and needs its exact
    // size.
    lame_set_write_id3tag_automatic(_lame, 0);
    id3tag_init(_lame);
    id3tag_v2_only(_lame);
    if (!tags.title.empty())
        id3tag_set_title(_lame, tags.title.c_str());
    if (!tags.artist.empty())
        id3tag_set_artist(_lame, tags.artist.c_str());
    if (!tags.album.empty())
        id3tag_set_album(_lame, tags.album.c_str());
    if (tags.trackNumber > 0)
        id3tag_set_track(_lame, std::to_string(tags.trackNumber).c_str());
    if (lame_init_params(_lame) < 0) {
        error = "the MP3 encoder does not take " + std::to_string(rateHz) + " Hz" +
                (bitrateKbps > 0 ? " at " + std::to_string(bitrateKbps) + " kbps" : std::string());
        return false;
    }
    // Called without a buffer, LAME returns the size the tag needs.
    std::vector<unsigned char> tag(lame_get_id3v2_tag(_lame, nullptr, 0));
    if (!tag.empty()) {
        lame_get_id3v2_tag(_lame, tag.data(), tag.size());
        if (!WriteAll(tag.data(), tag.size(), error))
            return false;
    }
    _tagBytes = static_cast<long>(tag.size());
    return true;
}

bool Mp3Encoder::Write(const int16_t *mono, std::size_t count, std::string &error)
{
    constexpr std::size_t kPiece = 8192;
    for (std::size_t at = 0; at < count; at += kPiece) {
        const std::size_t n = std::min(kPiece, count - at);
        // A full piece of 8192 samples gets 8192 x 5 / 4 + 7200 = 17440 bytes.
        _out.resize(n * 5 / 4 + 7200);  // LAME's own bound
        // LAME takes a non-const pointer it never writes through.
        short *pcm = const_cast<short *>(reinterpret_cast<const short *>(mono + at));
        // The result may be 0, since LAME holds samples back until it has enough for a frame; that
        // is no error.
        const int bytes =
            lame_encode_buffer(_lame, pcm, pcm, static_cast<int>(n), _out.data(), static_cast<int>(_out.size()));
        if (bytes < 0) {
            error = "the MP3 encoder failed (" + std::to_string(bytes) + ")";
            return false;
        }
        if (!WriteAll(_out.data(), static_cast<std::size_t>(bytes), error))
            return false;
    }
    return true;
}

bool Mp3Encoder::Finish(std::string &error)
{
    _out.resize(7200);
    const int bytes = lame_encode_flush(_lame, _out.data(), static_cast<int>(_out.size()));
    if (bytes < 0) {
        error = "the MP3 encoder failed (" + std::to_string(bytes) + ")";
        return false;
    }
    if (!WriteAll(_out.data(), static_cast<std::size_t>(bytes), error))
        return false;
    std::vector<unsigned char> frame(lame_get_lametag_frame(_lame, nullptr, 0));
    if (frame.empty())
        return true;
    lame_get_lametag_frame(_lame, frame.data(), frame.size());
    const off_t end = ::lseek(_fd, 0, SEEK_CUR);
    // The frame is overwritten in place, then the position goes back to the end, so the caller
    // finds the file as after a plain append.
    if (end < 0 || ::lseek(_fd, _tagBytes, SEEK_SET) != _tagBytes || !WriteAll(frame.data(), frame.size(), error) ||
        ::lseek(_fd, end, SEEK_SET) != end) {
        // WriteAll has set its own message; an empty one means that a seek failed, and errno tells
        // why.
        if (error.empty())
            error = std::strerror(errno);
        return false;
    }
    return true;
}

bool Mp3Encoder::WriteAll(const unsigned char *bytes, std::size_t count, std::string &error)
{
    // WriteWhole returns 0 on success, otherwise an error number for strerror.
    if (const int failed = WriteWhole(_fd, bytes, count)) {
        error = std::strerror(failed);
        return false;
    }
    return true;
}
