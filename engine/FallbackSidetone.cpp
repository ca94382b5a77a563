/*
 * Tries the given sidetones in order and passes keying to the one that opened. _choices owns them;
 * _pOpen only points at one.
 */
#include "engine/FallbackSidetone.h"

FallbackSidetone::FallbackSidetone(std::vector<std::unique_ptr<ISidetone>> choices) : _choices(std::move(choices)) {}

bool FallbackSidetone::Open(const QString &deviceName, int rateHz)
{
    // Closing first means a failed Open leaves no choice selected, so Key then does nothing.
    Close();
    for (const auto &choice : _choices) {
        if (choice && choice->Open(deviceName, rateHz)) {
            _pOpen = choice.get();
            return true;
        }
    }
    return false;
}

void FallbackSidetone::SetToneHz(int toneHz)
{
    for (const auto &choice : _choices)
        choice->SetToneHz(toneHz);
}

void FallbackSidetone::SetLevel(double level)
{
    for (const auto &choice : _choices)
        choice->SetLevel(level);
}

void FallbackSidetone::Key(bool down, std::chrono::steady_clock::time_point at)
{
    if (_pOpen)
        _pOpen->Key(down, at);
}

void FallbackSidetone::Close()
{
    if (_pOpen)
        _pOpen->Close();
    _pOpen = nullptr;
}
