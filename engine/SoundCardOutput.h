#pragma once
// The engine's characters on the sound card: each character is one buffer
// (its keying plan: its elements, an element gap after each, then its
// character gap, made into samples by KestSoundCardTX), played
// and waited for by KestSoundCardTX and recorded by the WavRecorder; a pause
// is one buffer of silence.
//
// 1. With the fist on, the elements and the gaps after them take the fist's
//    durations.
// 2. Ready once the device opened (SetReady); nothing is sent before.
// 3. Lost when the device went away or stopped playing, or stalls (a frozen
//    audio server); Revive opens a device that went away again.

#include "engine/IMorseOutput.h"

class KestSoundCardTX;
class KeyingFist;
class MorseTable;
class WavRecorder;

class SoundCardOutput : public IMorseOutput {
public:
    SoundCardOutput(KestSoundCardTX &card, WavRecorder &recorder, const MorseTable &table, KeyingFist &fist)
        : _card(card), _recorder(recorder), _table(table), _fist(fist)
    {
    }

    void SetReady(bool ready) { _bReady = ready; }

    void SendCharacter(int code, const ElementTiming &timing, int toneHz,
                       const std::function<int()> &charGapMs) override;
    void SendPause(int durationMs) override;
    bool IsReady() const override { return _bReady; }
    bool IsLost() override;
    bool Revive() override;
    bool Beep(int toneHz, int durationMs) override;
    bool KeysInRealTime() const override { return false; }

private:
    KestSoundCardTX &_card;
    WavRecorder &_recorder;
    const MorseTable &_table;
    KeyingFist &_fist;
    bool _bReady = false;
};
