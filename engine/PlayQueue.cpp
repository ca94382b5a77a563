/*
 * Carries 16-bit stereo sound from a writing thread to the device's thread through one vector and
 * a set of running frame counters. Write appends a piece and notes where its tones end; Pull
 * copies queued frames out, lets a renderer fill the rest, mixes the beep and moves the counters.
 * DoneLocked judges from those counters when the next piece may be made. _mutex guards what both
 * threads share, while _bGone, _bStalled and the nominal times are plain fields that Pull does not
 * touch. Start has to come first: with a rate of 0, WaitForDone and WaitTaken return at once.
 */
#include "engine/PlayQueue.h"

#include "engine/KeyingPlan.h"
#include "engine/OutputVolume.h"

#include <algorithm>
#include <cstring>
#include <thread>

namespace {
PlayQueue::Clock::duration FramesToDuration(int64_t frames, int rateHz)
{
    if (rateHz <= 0)
        return {};
    return std::chrono::duration_cast<PlayQueue::Clock::duration>(
        std::chrono::duration<double>(static_cast<double>(frames) / rateHz));
}

int64_t NsOf(PlayQueue::TimePoint t)
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(t.time_since_epoch()).count();
}

// The frames of a piece up to its last sounding value, or up to soundingCount.
std::size_t SoundingValues(const int16_t *values, std::size_t used, std::optional<std::size_t> soundingCount)
{
    // Trailing zeros are cut even from a given soundingCount, and the result counts values, not
    // frames: 3 0 0 0 gives 1.
    std::size_t sounding = soundingCount ? std::min(*soundingCount, used) : used;
    while (sounding > 0 && values[sounding - 1] == 0)
        --sounding;
    return sounding;
}
}  // namespace

void PlayQueue::Start(int rateHz, int toneLeadFrames, int leadFrames)
{
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _queue.clear();
        _readPos = 0;
        _queuedFrames = _takenFrames = _toneEndFrame = _ownSilenceFrames = _pieceStartFrame = 0;
        _bStreaming = false;
        // Nothing is written yet, so there is no done moment to announce until Write sets this
        // anew.
        _bDoneSignalled = true;
        _bAnchored = false;
        _deviceFrames = _deviceAtTaken = 0;
        _windowBlocks = 0;
        _iRateHz = rateHz;
        _iToneLeadFrames = toneLeadFrames;
        _iLeadFrames = leadFrames;
    }
    _dryRuns = 0;
    _blocks = 0;
    _bGone = _bStalled = false;
    _takenAtWrite = 0;
    _nominalEnd = _nominalToneEnd = _watch = Clock::now();
}

void PlayQueue::Stop()
{
    // Goes first: it waits for a render in progress to return, so the renderer is not called once
    // the queue is closed.
    ClearRender();
    std::lock_guard<std::mutex> lock(_mutex);
    _queue.clear();
    _readPos = 0;
    _queuedFrames = _takenFrames = _toneEndFrame = _ownSilenceFrames = _pieceStartFrame = 0;
    _beep.Clear();
    _iRateHz = _iToneLeadFrames = _iLeadFrames = 0;
    _bGone = _bStalled = false;
}

bool PlayQueue::DoneLocked() const
{
    // The piece's own closing silence counts only once the device has begun
    // to take the piece: a piece is never played before it started.
    const int64_t ownSilence = _takenFrames > _pieceStartFrame ? _ownSilenceFrames : 0;
    // With a tone lead of 480, a lead of 960 and a first piece of 2400 tone frames and 2400 silent
    // ones, the first test holds from 1920 frames taken (2400 - 480) and the second from 1440
    // (4800 - 960 - 2400), so the piece is done at 1920.
    return _toneEndFrame - _takenFrames <= _iToneLeadFrames &&
           _queuedFrames - _takenFrames <= _iLeadFrames + ownSilence;
}

void PlayQueue::DropLocked()
{
    _bStreaming = false;
    _queue.clear();
    _readPos = 0;
    // The counters move forward instead of back to 0, so positions since Start stay comparable and
    // the dropped frames count as taken.
    _takenFrames = _queuedFrames;
    _toneEndFrame = _queuedFrames;
    _ownSilenceFrames = 0;
}

void PlayQueue::Write(const int16_t *values, std::size_t count, std::optional<std::size_t> soundingCount)
{
    // An odd last value is left out: 5 values make 2 frames.
    const std::size_t used = count / kChannels * kChannels;
    const int64_t frames = static_cast<int64_t>(used / kChannels);
    const std::size_t sounding = SoundingValues(values, used, soundingCount);
    const TimePoint now = Clock::now();
    // Both times are set before the check for a gone device, because they are all such a piece is
    // timed by.
    _nominalEnd = now + FramesToDuration(frames, _iRateHz);
    _nominalToneEnd = now + FramesToDuration(static_cast<int64_t>((sounding + 1) / kChannels), _iRateHz);
    if (_bGone)
        return;  // the piece only keeps time

    int64_t pending = 0;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        if (_bStalled)
            DropLocked();
        _queue.erase(_queue.begin(), _queue.begin() + static_cast<std::ptrdiff_t>(_readPos));
        _readPos = 0;
        _queue.insert(_queue.end(), values, values + used);
        _bStreaming = _bStreaming || used > 0;
        // Rounded up, so a frame with only its left value sounding still counts as tone.
        const int64_t soundingFrames = static_cast<int64_t>((sounding + kChannels - 1) / kChannels);
        // In a pause soundingFrames is 0, which puts the tone end at the piece's start and leaves
        // the lead alone to decide when it is done.
        _toneEndFrame = _queuedFrames + soundingFrames;
        _ownSilenceFrames = soundingFrames > 0 ? frames - soundingFrames : 0;
        _pieceStartFrame = _queuedFrames;
        _queuedFrames += frames;
        // Noted after DropLocked, which moves _takenFrames: IsDone treats growth past this count
        // as the device taking sound again.
        _takenAtWrite = _takenFrames;
        pending = _queuedFrames - _takenFrames;
        // A piece short enough to fit within the leads is done already; marking it here means no
        // wake-up follows for it.
        _bDoneSignalled = DoneLocked();
    }
    // A device that has not yet got going may be waiting out an idle sink's
    // rendered lead: slow to start is not stalled.
    const bool live = _blocks.load(std::memory_order_relaxed) >= kLiveBlocks;
    // At 48000 Hz, 96000 pending frames give a watch of 2 + 1 s on a live device and 2 + 3 s on
    // one still starting.
    _watch = now + FramesToDuration(pending, _iRateHz) +
             (live ? Clock::duration(kWatchGrace) : Clock::duration(kStartGrace));
}

bool PlayQueue::IsDone()
{
    const TimePoint now = Clock::now();
    if (_bGone)
        return now >= _nominalEnd;
    std::lock_guard<std::mutex> lock(_mutex);
    if (_bStalled && _takenFrames > _takenAtWrite)
        _bStalled = false;  // the device takes sound again
    if (DoneLocked())
        return true;
    if (_bStalled)
        return now >= _nominalEnd;
    // Tested after DoneLocked, so a piece that was taken in time but asked about late is not
    // called stalled.
    if (now < _watch)
        return false;
    _bStalled = true;
    DropLocked();
    return true;
}

void PlayQueue::MarkGone()
{
    if (_bGone)
        return;
    _bGone = true;
    std::lock_guard<std::mutex> lock(_mutex);
    DropLocked();
}

// The latest moment worth waiting for: from then on IsDone decides by the clock, even if no block
// is pulled.
PlayQueue::TimePoint PlayQueue::CheckAgainAt() const
{
    if (!IsStarted())
        return Clock::now();
    if (_bGone || _bStalled)
        return _nominalEnd;
    return _watch;
}

// Gives no result, so the caller asks IsDone afterwards; that call is also what declares a stall
// once the watch has passed.
void PlayQueue::WaitForDone(TimePoint deadline)
{
    const TimePoint until = std::min(deadline, CheckAgainAt());
    if (!IsStarted() || _bGone || _bStalled) {
        // Timed by the clock alone.
        if (until > Clock::now())
            std::this_thread::sleep_until(until);
        return;
    }
    std::unique_lock<std::mutex> lock(_mutex);
    _changed.wait_until(lock, until, [this] { return DoneLocked(); });
}

// Pull calls the function while holding _mutex, so it must not call back into a method that locks
// it, such as IsDone.
void PlayQueue::SetWakeUp(std::function<void()> wakeUp)
{
    std::lock_guard<std::mutex> lock(_mutex);
    _wakeUp = std::move(wakeUp);
}

PlayQueue::TimePoint PlayQueue::SoundsAtLocked(int64_t frame, bool startOfFrame) const
{
    // Frames not yet taken after a block that ran dry go out with the next block.
    const bool ahead = startOfFrame ? frame >= _takenFrames : frame > _takenFrames;
    // If 300 frames of a 480-frame first block were filled, _deviceAtTaken is 300 and
    // _deviceFrames 480: a tone ending at the last taken frame ended at 300, but a frame written
    // now starts at 480, behind the silence.
    const int64_t deviceAt = ahead && _deviceAtTaken < _deviceFrames ? _deviceFrames : _deviceAtTaken;
    const int64_t at = deviceAt + (frame - _takenFrames);
    const int64_t anchorNs = std::min(_anchorNs, _windowMinNs);
    const int64_t ns = anchorNs + at * 1000000000 / std::max(1, _iRateHz);
    return TimePoint(std::chrono::duration_cast<Clock::duration>(std::chrono::nanoseconds(ns)));
}

std::optional<PlayQueue::TimePoint> PlayQueue::ToneEndsAt()
{
    if (!IsStarted())
        return std::nullopt;
    if (_bGone || _bStalled)
        return _nominalToneEnd;
    std::lock_guard<std::mutex> lock(_mutex);
    // Until a block has given an anchor, the time counted from the write stands in for the played
    // position.
    if (!_bAnchored)
        return _nominalToneEnd;
    return SoundsAtLocked(_toneEndFrame, false);
}

std::optional<PlayQueue::TimePoint> PlayQueue::NextWriteSoundsAt()
{
    if (!IsStarted() || _bGone || _bStalled)
        return std::nullopt;
    std::lock_guard<std::mutex> lock(_mutex);
    if (!_bAnchored)
        return std::nullopt;
    return SoundsAtLocked(_queuedFrames, true);
}

void PlayQueue::Reset()
{
    if (IsStarted()) {
        std::lock_guard<std::mutex> lock(_mutex);
        DropLocked();
    }
    // Lets a piece timed by the clock count as played at once, as DropLocked does for a queued
    // one.
    _nominalEnd = Clock::now();
}

int64_t PlayQueue::PendingFrames()
{
    std::lock_guard<std::mutex> lock(_mutex);
    return _queuedFrames - _takenFrames;
}

bool PlayQueue::IsIdle()
{
    std::lock_guard<std::mutex> lock(_mutex);
    return _takenFrames >= _queuedFrames;
}

// Stricter than IsDone, which is true with up to the lead still queued: this waits for the last
// frame to be handed over.
bool PlayQueue::WaitTaken()
{
    if (!IsStarted() || _bGone || _bStalled)
        return false;
    std::unique_lock<std::mutex> lock(_mutex);
    const TimePoint until = Clock::now() + FramesToDuration(_queuedFrames - _takenFrames, _iRateHz) + kWatchGrace;
    return _changed.wait_until(lock, until, [this] { return _takenFrames >= _queuedFrames; });
}

void PlayQueue::WaitForBlocks(int blocks, TimePoint until)
{
    std::unique_lock<std::mutex> lock(_mutex);
    // Pull notifies at block kLiveBlocks, so a wait for that count ends as soon as it is reached.
    _changed.wait_until(lock, until, [&] { return _blocks.load(std::memory_order_relaxed) >= blocks; });
}

bool PlayQueue::Beep(int toneHz, int durationMs)
{
    if (!IsStarted() || toneHz <= 0 || durationMs <= 0)
        return false;
    std::lock_guard<std::mutex> lock(_mutex);
    // A tone shaped as a whole, its 5 ms edges inside its length, its phase
    // from the beep's first frame.
    _beep.Clear();
    _beep.SetRate(_iRateHz);
    _beepShape = {};
    _beepShape.toneHz = toneHz;
    _beepShape.edge = ToneShape::Edge::Element;
    // 240 frames at 48000 Hz; the lower bound keeps the edge at one frame or more.
    _beepShape.edgeFrames = static_cast<double>(std::max<int64_t>(1, _iRateHz * kBeepEdgeMs / 1000));
    _beepShape.silentLastFrame = false;
    _beepShape.carrier = ToneShape::Carrier::StepSine;
    _beepShape.order = ToneShape::Order::EdgeFirst;
    _beepShape.rounding = ToneShape::Rounding::Nearest;
    KeyingPlan beep;
    // Cut at 2 s: at 48000 Hz, 100 ms is 4800 frames and 5000 ms becomes 96000.
    beep.Add(true, static_cast<int64_t>(_iRateHz) * std::min(durationMs, 2000) / 1000);
    if (beep[0].length > 0)
        _iBeepVoice = _beep.Add(_beepShape, beep);
    return true;
}

void PlayQueue::MixBeepLocked(int16_t *out, std::size_t count)
{
    if (_beep.Empty())
        return;
    // The beep on top of the sound, at the Volume of the moment.
    _beepShape.level = kBeepLevel * outputvolume::Factor() * 32767.0;
    // Passed again for each block, so the level follows the Volume during a beep: 8191.75 at 0 dB,
    // 819.175 at -20 dB.
    _beep.SetShape(_iBeepVoice, _beepShape);
    _beep.Fill(out, count / kChannels);
}

void PlayQueue::SetRender(IAudioDevice::Render render)
{
    std::lock_guard<std::mutex> rendering(_renderMutex);
    _render = std::move(render);
    _bRendering = static_cast<bool>(_render);
}

// Pull holds _renderMutex while it renders, so this blocks until that call returns and must not be
// made from inside the renderer.
void PlayQueue::ClearRender()
{
    std::lock_guard<std::mutex> rendering(_renderMutex);
    _render = nullptr;
    _bRendering = false;
}

void PlayQueue::Pull(int16_t *out, std::size_t frames, TimePoint heardAt, Timing timing)
{
    const std::size_t count = frames * kChannels;
    const int blocks = _blocks.fetch_add(1, std::memory_order_relaxed) + 1;
    // A renderer makes what the queue cannot give, right behind it; it runs
    // outside _mutex, which the writing thread takes.
    std::size_t limit = count;
    std::size_t pulled = 0;
    if (_bRendering.load()) {
        std::lock_guard<std::mutex> rendering(_renderMutex);
        if (_render) {
            {
                std::lock_guard<std::mutex> lock(_mutex);
                // With 200 frames queued for a block of 512, limit is 400 values and the renderer
                // is asked for 312 frames from out + 400.
                limit = std::min(count, _queue.size() - _readPos) / kChannels * kChannels;
            }
            const std::size_t wanted = (count - limit) / kChannels;
            const std::size_t made = wanted > 0 ? std::min(wanted, _render(out + limit, wanted)) : 0;
            pulled = made * kChannels;
            if (made < wanted) {
                _render = nullptr;
                _bRendering = false;
            }
        }
    }
    std::lock_guard<std::mutex> lock(_mutex);
    const std::size_t available = _queue.size() - _readPos;
    // Bounded by limit, so a piece written while the renderer ran stays queued for the next block
    // instead of overwriting the rendered part.
    const std::size_t taken = std::min(limit, available) / kChannels * kChannels;
    if (taken > 0)
        std::memcpy(out, _queue.data() + _readPos, taken * sizeof(int16_t));
    _readPos += taken;
    _takenFrames += static_cast<int64_t>(taken / kChannels);
    if (pulled > 0) {
        // Rendered sound counts as queued and taken at once, all of it tone.
        _queuedFrames += static_cast<int64_t>(pulled / kChannels);
        _takenFrames += static_cast<int64_t>(pulled / kChannels);
        _toneEndFrame = _queuedFrames;
        _ownSilenceFrames = 0;
        _bStreaming = true;
    }
    // A queue dropped since the snapshot leaves a hole before the rendered part.
    if (taken < limit && pulled > 0)
        std::memset(out + taken, 0, (limit - taken) * sizeof(int16_t));
    const std::size_t filled = pulled > 0 ? limit + pulled : taken;
    if (filled < count)
        std::memset(out + filled, 0, (count - filled) * sizeof(int16_t));

    // The moment device frame 0 was heard, by this block.
    const int64_t offsetNs = NsOf(heardAt) - _deviceFrames * 1000000000 / std::max(1, _iRateHz);
    if (timing == Timing::Reported) {
        _anchorNs = _windowMinNs = offsetNs;
        _bAnchored = true;
    } else {
        // A block counts only if at least half its own length has passed since the one before:
        // 5.33 ms for 512 frames at 48000 Hz. The first has no predecessor and is left out.
        const bool regular = blocks > 1 && heardAt - _lastPullAt >= FramesToDuration(int64_t(frames) / 2, _iRateHz);
        _lastPullAt = heardAt;
        if (regular) {
            if (!_bAnchored || _windowBlocks == 0 || offsetNs < _windowMinNs)
                _windowMinNs = offsetNs;
            if (!_bAnchored)
                _anchorNs = offsetNs;
            _bAnchored = true;
            if (++_windowBlocks >= kAnchorWindow) {
                // Closing the window lets the position move later again; within a window the
                // minimum can only pull it earlier.
                _anchorNs = _windowMinNs;
                _windowBlocks = 0;
            }
        }
    }
    // Comes after the silence is filled in, which would wipe the beep, and leaves filled alone, so
    // a beep does not hide a dry run.
    MixBeepLocked(out, count);
    // Advanced only after offsetNs is worked out, since heardAt belongs to this block's first
    // frame.
    _deviceFrames += static_cast<int64_t>(frames);
    _deviceAtTaken = _deviceFrames - static_cast<int64_t>((count - filled) / kChannels);

    const bool ranOut = filled < count && _bStreaming;
    if (ranOut) {
        // Stays false until more sound is written or rendered, so the silent blocks that follow
        // are not counted again.
        _bStreaming = false;
        _dryRuns.fetch_add(1, std::memory_order_relaxed);
    }
    const bool done = !_bDoneSignalled && DoneLocked();
    if (done) {
        _bDoneSignalled = true;
        if (_wakeUp)
            _wakeUp();
    }
    if (done || ranOut || blocks == kLiveBlocks)
        _changed.notify_all();
}
