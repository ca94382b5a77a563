#pragma once
// A sound device that plays nothing, for machines without sound and for
// rendering to a file.
//
// 1. It lists one device, "Null Output", opens at any positive rate and
//    accepts every buffer.
// 2. Instant mode reports each buffer played as soon as it is written, so
//    rendering runs as fast as synthesis allows.
// 3. Real-time mode reports a buffer played once its duration (frames / rate)
//    has elapsed on the steady clock after it was written, so the pace of a
//    practice is that of a real sound card. CheckAgainAt names that moment,
//    so a waiting caller sleeps right up to it.
// 4. ToneEndsAt is the write time plus the length of the buffer's tones
//    (up to its last non-zero value, or as WritePiece says); in instant mode
//    the write time itself. A buffer written now sounds once the last one
//    is through (NextWriteSoundsAt).

#include "engine/IAudioDevice.h"

#include <chrono>
#include <cstdint>

class NullAudioDevice : public IAudioDevice {
public:
    enum class Mode { Instant, RealTime };
    static constexpr const char *kDeviceName = "Null Output";

    explicit NullAudioDevice(Mode mode = Mode::RealTime) : _mode(mode) {}

    int DeviceCount() override { return 1; }
    QString DeviceName(int index) override;
    int Open(int index, int rateHz) override;
    bool Write(const int16_t *values, std::size_t count) override;
    bool WritePiece(const int16_t *values, std::size_t count, std::size_t soundingCount) override;
    std::optional<TimePoint> ToneEndsAt() override;
    std::optional<TimePoint> NextWriteSoundsAt() override;
    bool IsDone() override;
    bool Reset() override;
    bool Close() override;
    TimePoint CheckAgainAt() override;

    bool IsOpen() const { return _bOpen; }
    int RateHz() const { return _iRateHz; }
    // Frames accepted since construction.
    uint64_t FramesWritten() const { return _iFramesWritten; }

private:
    Mode _mode;
    bool _bOpen = false;
    int _iRateHz = 0;
    uint64_t _iFramesWritten = 0;
    std::chrono::steady_clock::time_point _doneAt{};
    std::chrono::steady_clock::time_point _toneEndAt{};
    std::size_t _soundingValues = SIZE_MAX;  // set by WritePiece for its Write
};
