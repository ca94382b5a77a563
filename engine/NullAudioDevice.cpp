/*
 * Plays sound by clock arithmetic alone; the samples are not kept. Write works out when the buffer
 * would be over (_doneAt) and when its last tone would end (_toneEndAt), and the queries compare
 * or return these moments. Instant mode answers with the present instead. Write needs a successful
 * Open first, as that sets the rate it divides by.
 */
#include "engine/NullAudioDevice.h"

#include <algorithm>
#include <cstdint>

QString NullAudioDevice::DeviceName(int index)
{
    return index == 0 ? QString::fromLatin1(kDeviceName) : QString();
}

int NullAudioDevice::Open(int index, int rateHz)
{
    if (index != 0)
        return BadDeviceId;
    if (rateHz <= 0)
        return BadFormat;
    if (_bOpen)
        return Allocated;
    _bOpen = true;
    _iRateHz = rateHz;
    // A device just opened has nothing to play and is done at once.
    _doneAt = std::chrono::steady_clock::now();
    return Ok;
}

bool NullAudioDevice::Write(const int16_t *values, std::size_t count)
{
    if (!_bOpen || values == nullptr)
        return false;
    // A frame is two values: 44100 values at 44100 Hz are 22050 frames, or 500 ms.
    const uint64_t frames = count / 2;
    _iFramesWritten += frames;
    const auto now = std::chrono::steady_clock::now();
    const auto duration =
        std::chrono::nanoseconds(static_cast<int64_t>(frames * 1000000000ull / static_cast<uint64_t>(_iRateHz)));
    _doneAt = now + std::chrono::duration_cast<std::chrono::steady_clock::duration>(duration);
    // Trailing zeros are not tone. A buffer of zeros only leaves 0 here, and its tone ends at the
    // moment of writing.
    std::size_t sounding = std::min(_soundingValues, count);
    while (sounding > 0 && values[sounding - 1] == 0)
        --sounding;
    // Rounded up, so a tone ending on the first value of a frame counts that whole frame: 5 values
    // make 3 frames.
    const uint64_t soundingFrames = (sounding + 1) / 2;
    _toneEndAt =
        _mode == Mode::Instant
            ? now
            : now + std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::nanoseconds(
                        static_cast<int64_t>(soundingFrames * 1000000000ull / static_cast<uint64_t>(_iRateHz))));
    return true;
}

bool NullAudioDevice::WritePiece(const int16_t *values, std::size_t count, std::size_t soundingCount)
{
    _soundingValues = soundingCount;
    const bool written = Write(values, count);
    // Back to no limit, or the next plain Write would be cut to this piece's count.
    _soundingValues = SIZE_MAX;
    return written;
}

std::optional<IAudioDevice::TimePoint> NullAudioDevice::ToneEndsAt()
{
    if (!_bOpen)
        return std::nullopt;
    return _toneEndAt;
}

bool NullAudioDevice::IsDone()
{
    if (_mode == Mode::Instant)
        return true;
    return std::chrono::steady_clock::now() >= _doneAt;
}

bool NullAudioDevice::Reset()
{
    _doneAt = std::chrono::steady_clock::now();
    return true;
}

bool NullAudioDevice::Close()
{
    _bOpen = false;
    return true;
}

IAudioDevice::TimePoint NullAudioDevice::CheckAgainAt()
{
    const auto now = std::chrono::steady_clock::now();
    // A moment already past is reported as now, so the caller never gets a time behind the clock.
    return _mode == Mode::Instant || _doneAt < now ? now : _doneAt;
}

std::optional<IAudioDevice::TimePoint> NullAudioDevice::NextWriteSoundsAt()
{
    if (!_bOpen)
        return std::nullopt;
    const auto now = std::chrono::steady_clock::now();
    return _mode == Mode::Instant || _doneAt < now ? now : _doneAt;
}
