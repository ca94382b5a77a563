#pragma once
// The sound-card service the engine plays through.
//
// 1. The device list is indexed from 0; DeviceName gives the name the learner
//    sees in the Device list.
// 2. Open takes a device by index for 16-bit signed stereo PCM at rateHz,
//    without any format conversion, and answers with one of OpenResult.
// 3. Exactly one buffer is in play at a time: Write queues it, IsDone is
//    polled (about every millisecond) until it has been played.
// 4. Reset drops what is queued; Close gives the device back.
//
// The product plugs in the SDL2 device; tests plug in fakes that record or
// keep real time without sound.

#include <QString>
#include <cstddef>
#include <cstdint>

class IAudioDevice {
public:
    // The open results of the wave-out service, by their numbers.
    enum OpenResult : int {
        Ok = 0,
        GenericError = 1,   // "An Error occured !"
        BadDeviceId = 2,
        Allocated = 4,
        NoDriver = 6,
        NoMemory = 7,
        BadFormat = 32,
    };

    virtual ~IAudioDevice() = default;

    virtual int DeviceCount() = 0;
    virtual QString DeviceName(int index) = 0;

    virtual int Open(int index, int rateHz) = 0;
    // Queues one buffer of interleaved left/right values (count is even).
    // False when the device refuses it; then IsDone must not be waited for.
    virtual bool Write(const int16_t *values, std::size_t count) = 0;
    // Write, for a piece mixed with band noise: only its first soundingCount
    // values carry the piece's tones; what follows is its closing gap, which
    // a device may treat as it treats trailing silence.
    virtual bool WritePiece(const int16_t *values, std::size_t count, std::size_t soundingCount)
    {
        (void)soundingCount;
        return Write(values, count);
    }
    virtual bool IsDone() = 0;
    virtual bool Reset() = 0;
    virtual bool Close() = 0;
};
