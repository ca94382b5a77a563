/*
 * Keys a character or a space through the shared keyer, then waits out the gap, with a timer of
 * its own in each call.
 */
#include "engine/SerialKeyingOutput.h"

#include "engine/PreciseTimer.h"
#include "engine/SerialKeyer.h"

#include <cstdint>

void SerialKeyingOutput::SendCharacter(int code, const ElementTiming &, int, const std::function<int()> &charGapMs)
{
    // The keyer's speed was given with the engine's parameters.
    PreciseTimer timer(_pClock);
    timer.SetIdle(_idle);
    if (code == ' ')
        timer.WaitMs(static_cast<uint32_t>(_keyer.WordGapMs()));
    else
        _keyer.KeyChar(static_cast<uint16_t>(code), timer);
    // Release closes the port, so later characters no longer enter this branch and their waits run
    // on.
    if (_keyer.IsPortGone()) {
        _keyer.Release();
        _bPortGone = _bPortLost = true;
        return;
    }
    SendPause(charGapMs());
}

void SerialKeyingOutput::SendPause(int durationMs)
{
    PreciseTimer timer(_pClock);
    timer.SetIdle(_idle);
    timer.WaitMs(static_cast<uint32_t>(durationMs));
}
