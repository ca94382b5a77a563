#pragma once
// Speech for listening files: a text spoken into memory.
//
// 1. SetVoice picks a voice by name (false with a message when it is not
//    installed); SetWordsPerMinute its speaking speed.
// 2. Speak appends the spoken text as mono 16-bit samples at rateHz, already
//    resampled to that rate; false with a message on failure.
//
// The product uses espeak-ng (EspeakSpeechSynth); tests plug in a fake that
// writes a known sound.

#include <cstdint>
#include <string>
#include <vector>

class ISpeechSynth {
public:
    virtual ~ISpeechSynth() = default;
    virtual bool SetVoice(const std::string &name, std::string &error) = 0;
    virtual void SetWordsPerMinute(int wpm) = 0;
    virtual bool Speak(const std::string &utf8Text, int rateHz, std::vector<int16_t> &mono, std::string &error) = 0;
};
