#pragma once
// A sidetone that opens the first of its choices that will open: the product
// tries PulseAudio directly (a server buffer that grows after an underrun),
// then SDL (any other audio system). Keys go to the one open.

#include "engine/ISidetone.h"

#include <memory>
#include <vector>

class FallbackSidetone : public ISidetone {
public:
    explicit FallbackSidetone(std::vector<std::unique_ptr<ISidetone>> choices);

    bool Open(const QString &deviceName, int rateHz) override;
    bool IsOpen() const override { return _pOpen != nullptr; }
    void SetToneHz(int toneHz) override;
    void SetLevel(double level) override;
    void Key(bool down, std::chrono::steady_clock::time_point at) override;
    void Close() override;
    // The choice that is open (nullptr while closed).
    ISidetone *Current() const { return _pOpen; }

private:
    std::vector<std::unique_ptr<ISidetone>> _choices;
    ISidetone *_pOpen = nullptr;
};
