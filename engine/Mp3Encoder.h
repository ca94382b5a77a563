#pragma once
// Encodes 16-bit mono audio to an MP3 stream on an open file, through LAME.
//
// 1. Open writes the ID3v2 tag (title, artist, album, track) and sets LAME
//    up for the rate: variable bit rate by a quality 0..10 (10 best), or a
//    constant bit rate in kbps. LAME's own quality of work is 7 ("fast"):
//    Morse is one tone and the answers speech, and the slower settings make
//    the file neither smaller nor better for either, only later.
// 2. Write hands samples to LAME and writes what it gives back; Finish
//    flushes the last frames and writes the LAME/Xing tag into the first
//    frame, so players know the length and the encoder's delay and padding
//    (a gapless decoder gives back exactly the samples that went in).
// 3. Every write goes through the file's own calls and any failure (a full
//    disk) fails the stream; nothing is retried.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct lame_global_struct;

class Mp3Encoder {
public:
    struct Tags {
        std::string title;
        std::string artist;
        std::string album;
        int trackNumber = 0;  // 0: none
    };
    static constexpr int kWorkQuality = 7;

    Mp3Encoder() = default;
    ~Mp3Encoder();
    Mp3Encoder(const Mp3Encoder &) = delete;
    Mp3Encoder &operator=(const Mp3Encoder &) = delete;

    // bitrateKbps 0: variable, by quality.
    bool Open(int fd, int rateHz, int quality, int bitrateKbps, const Tags &tags, std::string &error);
    bool Write(const int16_t *mono, std::size_t count, std::string &error);
    bool Finish(std::string &error);

private:
    bool WriteAll(const unsigned char *bytes, std::size_t count, std::string &error);

    lame_global_struct *_lame = nullptr;
    int _fd = -1;
    long _tagBytes = 0;  // the ID3v2 tag before the first frame
    std::vector<unsigned char> _out;
};
