/*
 * Builds each character's keying plan, appends its segments to the card's buffer as tones, then
 * has PlayBuffer play them with the recorder at hand. Without readiness every send, beep and loss
 * check ends early.
 */
#include "engine/SoundCardOutput.h"

#include "engine/KestSoundCardTX.h"
#include "engine/KeyingFist.h"
#include "engine/KeyingPlan.h"
#include "engine/MorseTable.h"
#include "engine/WavRecorder.h"

void SoundCardOutput::SendCharacter(int code, const ElementTiming &timing, int toneHz,
                                    const std::function<int()> &charGapMs)
{
    if (!_bReady)
        return;
    const auto symbols = _table.Lookup(code);
    if (!symbols)
        return;
    // Asked only after the lookup, so an unknown character never calls it.
    const int gapMs = charGapMs();
    const KeyingPlan plan = KeyingPlan::Character(*symbols, timing, gapMs, &_fist);
    for (const KeyingPlan::Segment &s : plan.Segments())
        _card.AppendTone(s.down ? toneHz : 0, static_cast<int>(s.length));
    _card.PlayBuffer(_recorder);
}

void SoundCardOutput::SendPause(int durationMs)
{
    if (!_bReady)
        return;
    _card.AppendTone(0, durationMs);
    _card.PlayBuffer(_recorder);
}

bool SoundCardOutput::IsLost()
{
    return _bReady && (_card.IsLost() || (_card.IsOpen() && _card.Device().IsStalled()));
}

bool SoundCardOutput::Revive()
{
    // The reopen's answer becomes the readiness; after a failure nothing is sent until SetReady.
    if (_bReady && _card.IsLost())
        _bReady = _card.ReopenIfLost();
    return _bReady;
}

bool SoundCardOutput::Beep(int toneHz, int durationMs)
{
    return _bReady && _card.Beep(toneHz, durationMs);
}
