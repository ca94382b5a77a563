#pragma once
// The engine's characters keyed on a transceiver's serial line (SerialKeyer),
// with the keyer's own rules: its element gaps, its word gap for a space, no
// prosigns, and waits chained on the clock (PreciseTimer) at real-time
// priority where the process may.
//
// 1. A character is keyed, then its character gap is waited for with the
//    line released; a pause is such a wait. While it waits the idle function
//    (SetIdle) runs now and then.
// 2. Always ready once chosen: with no port the waits still keep the time.
// 3. A port that vanishes under a line change ends the character there: the
//    port is released, its gap is not waited for, and TakePortGone answers
//    true once; PortLost stays true until the output is chosen again.

#include "engine/IMorseOutput.h"

class IClock;
class SerialKeyer;

class SerialKeyingOutput : public IMorseOutput {
public:
    explicit SerialKeyingOutput(SerialKeyer &keyer) : _keyer(keyer) {}

    // nullptr: the steady clock, and real-time priority where allowed.
    void SetClock(IClock *clock) { _pClock = clock; }
    void SetIdle(std::function<void()> idle) { _idle = std::move(idle); }
    // Chosen afresh: the port's account starts over.
    void Restart() { _bPortGone = _bPortLost = false; }

    void SendCharacter(int code, const ElementTiming &timing, int toneHz,
                       const std::function<int()> &charGapMs) override;
    void SendPause(int durationMs) override;
    bool IsReady() const override { return true; }
    bool IsLost() override { return false; }
    bool Revive() override { return true; }
    bool Beep(int, int) override { return false; }
    bool KeysInRealTime() const override { return _pClock == nullptr; }

    bool TakePortGone()
    {
        const bool gone = _bPortGone;
        _bPortGone = false;
        return gone;
    }
    bool PortLost() const { return _bPortLost; }

private:
    SerialKeyer &_keyer;
    IClock *_pClock = nullptr;
    std::function<void()> _idle;
    bool _bPortGone = false;  // not yet taken
    bool _bPortLost = false;
};
