#pragma once
// ISpeechSynth on the espeak-ng library, synthesised in memory.
//
// 1. espeak-ng runs in synchronous mode: espeak_Synth returns when the text
//    is spoken, its samples having arrived through the synthesis callback.
// 2. The samples come at espeak's own rate (22050 Hz) and are resampled to
//    the file's rate with libsamplerate's sinc converter; never by dropping
//    or repeating samples.
// 3. espeak-ng keeps one state per process: every call holds one lock, and
//    the voice and speed are set again on each Speak, so two synths (two
//    renders) never see each other's settings.

#include "engine/ISpeechSynth.h"

class EspeakSpeechSynth : public ISpeechSynth {
public:
    static constexpr const char *kDefaultVoice = "en";
    EspeakSpeechSynth();

    bool SetVoice(const std::string &name, std::string &error) override;
    void SetWordsPerMinute(int wpm) override { _wpm = wpm; }
    bool Speak(const std::string &utf8Text, int rateHz, std::vector<int16_t> &mono, std::string &error) override;

    // False with a message when espeak-ng or its data cannot be loaded.
    static bool Available(std::string &error);

private:
    std::string _voice = kDefaultVoice;
    int _wpm = 150;
};
