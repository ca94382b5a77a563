/*
 * Plays written sound through a PulseStream whose thread pulls from a PlayQueue. Writes go into
 * the queue, and the stream's fill callback takes them out together with the time at which they
 * will be heard. Failure travels the other way: a callback sets the atomic _bFailed, and the next
 * Write, WritePiece or IsDone passes it on to the queue. A positive _iRateHz marks the device as
 * open.
 */
#include "engine/PulseAudioDevice.h"

#include "engine/PulseStream.h"

#include <algorithm>
#include <thread>

#if defined(__linux__)
#include <sched.h>
#endif

namespace {
constexpr int kChannels = PlayQueue::kChannels;

int FramesOfMs(double ms, int rateHz)
{
    return static_cast<int>(ms * rateHz / 1000.0);
}
}  // namespace

PulseAudioDevice::PulseAudioDevice(QStringList sinksSeen)
    : _sinks(std::move(sinksSeen)), _bSinksFresh(!_sinks.isEmpty())
{
}

PulseAudioDevice::~PulseAudioDevice()
{
    PulseAudioDevice::Close();
}

QStringList PulseAudioDevice::Sinks()
{
    return PulseStream::SinkDescriptions();
}

int PulseAudioDevice::DeviceCount()
{
    // A list given to the constructor serves one count; later counts ask the server again.
    // DeviceName and Open index the list as last fetched.
    if (!_bSinksFresh)
        _sinks = PulseStream::SinkDescriptions();
    _bSinksFresh = false;
    return static_cast<int>(_sinks.size());
}

QString PulseAudioDevice::DeviceName(int index)
{
    if (_sinks.isEmpty())
        _sinks = PulseStream::SinkDescriptions();
    return _sinks.value(index);
}

bool PulseAudioDevice::RaiseFeederPriority()
{
#if defined(__linux__)
    sched_param param{};
    // Applies to the calling thread (pid 0); the reset flag keeps its children from inheriting the
    // real-time class.
    param.sched_priority = 5;
    return ::sched_setscheduler(0, SCHED_FIFO | 0x40000000 /* SCHED_RESET_ON_FORK */, &param) == 0;
#else
    return false;
#endif
}

int PulseAudioDevice::Open(int index, int rateHz)
{
    PulseAudioDevice::Close();
    if (rateHz <= 0)
        return BadFormat;
    if (_sinks.isEmpty())
        _sinks = PulseStream::SinkDescriptions();
    if (_sinks.isEmpty())
        return NoDriver;
    if (index < 0 || index >= _sinks.size())
        return BadDeviceId;
    // At 44100 Hz a request is 441 frames, so the queue is started with 882 and 882 + 4410 = 5292.
    const int requestFrames = FramesOfMs(kRequestMs, rateHz);
    // The tones of a piece are taken within two requests; two requests and
    // the margin of silence are left queued when the next piece is made.
    _play.Start(rateHz, 2 * requestFrames, 2 * requestFrames + FramesOfMs(kLeadMarginMs, rateHz));
    _iRateHz = rateHz;
    _bFailed = false;
    // Growth is 100 / 50 = 2, so the first underrun already reaches the maximum.
    _pStream = std::make_unique<PulseStream>(PulseStream::Shape{.streamName = "Morse code",
                                                                .startTargetMs = kTargetMs,
                                                                .maxTargetMs = kMaxTargetMs,
                                                                .requestMs = kRequestMs,
                                                                .liveSeconds = 0.025,
                                                                .growth = kMaxTargetMs / kTargetMs,
                                                                .raise = {}});
    // The fill callback can run before this call returns, which is why the queue is started first.
    const bool opened = _pStream->Open(
        _sinks[index], rateHz,
        [this](int16_t *values, std::size_t frames, int64_t aheadNs) {
            _play.Pull(values, frames, PlayQueue::Clock::now() + std::chrono::nanoseconds(aheadNs),
                       PlayQueue::Timing::Reported);
        },
        [this] {
            _bFailed = true;
            _play.NotifyAll();
        });
    if (!opened) {
        _pStream.reset();
        _play.Stop();
        _iRateHz = 0;
        return GenericError;
    }
    return Ok;
}

bool PulseAudioDevice::Write(const int16_t *values, std::size_t count)
{
    if (!IsOpen())
        return false;
    if (IsGone())
        _play.MarkGone();
    _play.Write(values, count);
    return true;
}

bool PulseAudioDevice::WritePiece(const int16_t *values, std::size_t count, std::size_t soundingCount)
{
    if (!IsOpen())
        return false;
    if (IsGone())
        _play.MarkGone();
    _play.Write(values, count, soundingCount);
    return true;
}

bool PulseAudioDevice::IsDone()
{
    if (!IsOpen())
        return true;
    if (IsGone())
        _play.MarkGone();
    return _play.IsDone();
}

bool PulseAudioDevice::IsGone() const
{
    return _play.IsGone() || _bFailed.load();
}

std::optional<IAudioDevice::TimePoint> PulseAudioDevice::ToneEndsAt()
{
    return IsOpen() ? _play.ToneEndsAt() : std::nullopt;
}

std::optional<IAudioDevice::TimePoint> PulseAudioDevice::NextWriteSoundsAt()
{
    return IsOpen() ? _play.NextWriteSoundsAt() : std::nullopt;
}

bool PulseAudioDevice::StartPulling(Render render)
{
    if (!IsOpen() || IsGone() || !render)
        return false;
    _play.SetRender(std::move(render));
    return true;
}

bool PulseAudioDevice::Reset()
{
    _play.Reset();
    return true;
}

void PulseAudioDevice::Drain()
{
    // WaitTaken covers the queue; at the starting target the sleep below adds 50 + 20 = 70 ms for
    // the server's share.
    if (!IsOpen() || IsGone() || !_play.WaitTaken())
        return;
    // What the server still holds.
    std::this_thread::sleep_for(std::chrono::milliseconds(static_cast<int>(_pStream->TargetMs()) + 20));
}

int PulseAudioDevice::Underruns() const
{
    // Close keeps the stream object, so the count can still be read until a later Open replaces
    // it.
    return _pStream ? _pStream->Underruns() : 0;
}

double PulseAudioDevice::TargetMs() const
{
    return _pStream ? _pStream->TargetMs() : 0.0;
}

bool PulseAudioDevice::Close()
{
    if (!IsOpen())
        return true;
    _play.ClearRender();
    if (_pStream) {
        // A failed stream plays nothing more, so there is nothing to wait for.
        if (_bFailed.load())
            _pStream->Close();
        else
            _pStream->DrainAndClose();
    }
    // Comes after the stream is closed, since the stream's thread pulls from this queue until
    // then.
    _play.Stop();
    _iRateHz = 0;
    return true;
}
