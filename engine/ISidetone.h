#pragma once
// The tone the learner hears while keying.
//
// 1. Open takes a sound device by its name (an empty name: the system's
//    default device) for a stream of its own, with a small device buffer so
//    that a key-down is heard at once.
// 2. Key switches the tone on and off; the tone rises and falls with the same
//    8 ms raised-cosine edges as practice tones, so keying never clicks. It
//    may be called from any thread.
// 3. Close gives the device back; a closed sidetone ignores Key.
// 4. The sidetone has its own level (0..1 of full scale), below full scale
//    by default: about -12 dBFS.

#include <QString>
#include <chrono>

class ISidetone {
public:
    virtual ~ISidetone() = default;
    virtual bool Open(const QString &deviceName, int rateHz) = 0;
    virtual bool IsOpen() const = 0;
    virtual void SetToneHz(int toneHz) = 0;
    virtual void SetLevel(double level) { (void)level; }
    virtual void Key(bool down, std::chrono::steady_clock::time_point at) = 0;
    virtual void Close() = 0;
};
