#pragma once
// Where the Morse engine sends its characters: the sound card or a
// transceiver keyed on a serial line, siblings behind these few operations.
//
// 1. SendCharacter sends one character at the timing given, then its
//    character gap; charGapMs is asked for that gap once the character has
//    gone out (an output that stops part-way does not ask).
// 2. SendPause is a silence, or a timed wait with the line released.
// 3. IsReady: the output can send (a sound card that opened, a serial line
//    chosen, with or without a port). IsLost: its device went away or stalls,
//    so what follows only keeps time; Revive brings a lost one back where it
//    can. Beep sounds a short tone where the output can (false otherwise).
// 4. KeysInRealTime: the output times its own edges on the real clock, so the
//    engine runs each piece at real-time priority where the process may.

#include "engine/ElementTiming.h"

#include <functional>

class IMorseOutput {
public:
    virtual ~IMorseOutput() = default;
    virtual void SendCharacter(int code, const ElementTiming &timing, int toneHz,
                               const std::function<int()> &charGapMs) = 0;
    virtual void SendPause(int durationMs) = 0;
    virtual bool IsReady() const = 0;
    virtual bool IsLost() = 0;
    virtual bool Revive() = 0;
    virtual bool Beep(int toneHz, int durationMs) = 0;
    virtual bool KeysInRealTime() const = 0;
};
