/*
 * Renders the sidetone in fixed steps and keeps two rings, one of finished frames and one of
 * synthesizer states at step starts. Remake sets the shared synthesizer back to such a state and
 * renders on through Make, which overwrites both rings with the new version.
 */
#include "engine/SidetoneQueue.h"

#include <algorithm>

SidetoneQueue::SidetoneQueue(SidetoneSynth &synth)
    : _synth(synth), _kept(kSteps), _made(static_cast<std::size_t>(kSteps) * kStepFrames)
{
}

void SidetoneQueue::Reset()
{
    // Marking the frame is enough: -1 never equals a switch frame, so an old voice cannot be
    // restored.
    for (Kept &kept : _kept)
        kept.frame = -1;
    std::fill(_made.begin(), _made.end(), int16_t{0});
    _endFrame = 0;
    _lastSwitch = -1;
}

void SidetoneQueue::Make(int16_t *values, std::size_t frames, int rateHz, int64_t aheadNs)
{
    const int rate = rateHz > 0 ? rateHz : 44100;
    const auto made = static_cast<int64_t>(_made.size());
    std::size_t done = 0;
    while (done < frames) {
        const int64_t into = _endFrame % kStepFrames;
        // A step may span calls. 50 frames from frame 0 are made as 32 and 18; the next call first
        // finishes the remaining 14 without saving again.
        if (into == 0) {
            Kept &kept = _kept[static_cast<std::size_t>((_endFrame / kStepFrames) % kSteps)];
            kept.frame = _endFrame;
            _synth.Save(kept.voice);
        }
        const std::size_t n = std::min(frames - done, static_cast<std::size_t>(kStepFrames - into));
        int16_t *out = values + 2 * done;
        _synth.Fill(out, n, rate, aheadNs + static_cast<int64_t>(done) * 1000000000 / rate);
        for (std::size_t i = 0; i < n; ++i)
            _made[static_cast<std::size_t>((_endFrame + static_cast<int64_t>(i)) % made)] = out[2 * i];
        done += n;
        _endFrame += static_cast<int64_t>(n);
    }
}

bool SidetoneQueue::Remake(int16_t *values, std::size_t frames, int64_t fromFrame, int64_t leadFrames, int rateHz,
                           int64_t aheadNs)
{
    const int rate = rateHz > 0 ? rateHz : 44100;
    const int64_t end = fromFrame + static_cast<int64_t>(frames);
    // Rounds up to a step start, where a state was saved: frame 100 with a lead of 50 gives 160.
    const int64_t switchFrame =
        (fromFrame + std::max<int64_t>(0, leadFrames) + kStepFrames - 1) / kStepFrames * kStepFrames;
    const auto made = static_cast<int64_t>(_made.size());
    if (fromFrame < 0 || end != _endFrame || switchFrame >= end || end - fromFrame > made - kStepFrames)
        return false;
    const Kept &kept = _kept[static_cast<std::size_t>((switchFrame / kStepFrames) % kSteps)];
    if (kept.frame != switchFrame)
        return false;
    for (int64_t f = fromFrame; f < switchFrame; ++f) {
        const int16_t value = _made[static_cast<std::size_t>(f % made)];
        values[2 * (f - fromFrame)] = value;
        values[2 * (f - fromFrame) + 1] = value;
    }
    _synth.Restore(kept.voice);
    // Must be set back before Make, which takes its ring positions from it.
    _endFrame = switchFrame;
    _lastSwitch = switchFrame;
    Make(values + 2 * (switchFrame - fromFrame), static_cast<std::size_t>(end - switchFrame), rate,
         aheadNs + (switchFrame - fromFrame) * 1000000000 / rate);
    return true;
}
