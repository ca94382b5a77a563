#pragma once
// The PCM format record shared by the sound card and the WAV file header:
// 16-bit stereo at rateHz, byte rate rateHz x 4, block alignment 4, no extra
// format bytes.

#include <cstdint>

struct WaveFormat {
    uint16_t formatTag = 1;  // PCM
    uint16_t channels = 2;
    uint32_t sampleRateHz = 22050;
    uint32_t byteRate = 88200;  // [bytes/s]
    uint16_t blockAlign = 4;    // [bytes per frame]
    uint16_t bitsPerSample = 16;
    uint16_t extraSize = 0;

    void SetRate(uint32_t rateHz)
    {
        sampleRateHz = rateHz;
        byteRate = rateHz * blockAlign;
    }
};
