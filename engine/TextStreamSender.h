#pragma once
// Sends a text by the rules of Send Text File, as its bytes arrive.
//
// 1. Bytes are fed in pieces of any size; nothing of the text is held, so a
//    line of any length costs no memory.
// 2. CR is dropped; a NUL byte counts towards the line but sends nothing; a
//    space is a word pause; any other byte is sent as its character
//    (Windows-1252), upper- and lower-case alike.
// 3. LF ends the line with a word pause; an empty line ends the text, and
//    everything after it is ignored. A last line without LF still gets its
//    word pause at Finish.

#include <cstddef>
#include <cstdint>

class CWTransmitter;

class TextStreamSender {
public:
    explicit TextStreamSender(CWTransmitter &engine);

    // False once the text has ended; the rest is then not needed.
    bool Feed(const char *data, std::size_t bytes);
    void Finish();

    bool Ended() const { return _bEnded; }
    int WordPauseMs() const { return _iWordPauseMs; }
    uint64_t CharactersSent() const { return _iCharacters; }

private:
    static int32_t DecodeByte(unsigned char byte);

    CWTransmitter &_engine;
    int _iWordPauseMs;
    uint64_t _iLineLength = 0;  // bytes counted in the current line
    uint64_t _iCharacters = 0;
    bool _bEnded = false;
};
