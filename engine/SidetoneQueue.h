#pragma once
// What the sidetone's stream has queued, so that a key edge can be written
// over it instead of waiting behind it.
//
// 1. Make renders frames from the key state (SidetoneSynth) in steps of
//    kStepFrames, counting frames from Reset, and keeps for kSteps steps
//    back the frames it made (one channel: the sidetone is the same on
//    both) and where the synthesis stood at the start of each step.
// 2. Remake gives the frames from a frame already made to the end of what
//    was made, for writing over them. Up to the switch, the first step at
//    least the lead later, they are the frames already made, so wherever
//    the server's rewind really starts in that stretch the sound runs on
//    without a step. From the switch the synthesis starts again from where
//    it stood there, with the key as it is now, and runs to the same end;
//    what is kept from then on is what Remake made.
// 3. Remake refuses (and changes nothing) where the switch lies at or past
//    the end (the next Make hears the key anyway) or the frames lie further
//    back than what is kept.

#include "engine/SidetoneSynth.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class SidetoneQueue {
public:
    static constexpr int kStepFrames = 32;
    static constexpr int kSteps = 2048;  // about 1.5 s at 44100 Hz

    explicit SidetoneQueue(SidetoneSynth &synth);

    void Reset();
    // Interleaved stereo, frames of it; aheadNs as for SidetoneSynth::Fill.
    void Make(int16_t *values, std::size_t frames, int rateHz, int64_t aheadNs);
    // `frames` from fromFrame on, which must end where Make ended; aheadNs:
    // how long fromFrame waits before it is heard.
    bool Remake(int16_t *values, std::size_t frames, int64_t fromFrame, int64_t leadFrames, int rateHz,
                int64_t aheadNs);
    // The frame the next Make starts with.
    int64_t EndFrame() const { return _endFrame; }
    // The frame Remake last switched at (-1: none yet).
    int64_t LastSwitchFrame() const { return _lastSwitch; }

private:
    struct Kept {
        int64_t frame = -1;
        SidetoneSynth::Voice voice;
    };
    SidetoneSynth &_synth;
    std::vector<Kept> _kept;     // by step, round
    std::vector<int16_t> _made;  // by frame, round
    int64_t _endFrame = 0;
    int64_t _lastSwitch = -1;
};
