#pragma once
// A sidetone that records every key change with its time stamp, and whether
// it was open at the time.

#include "engine/ISidetone.h"

#include <mutex>
#include <vector>

class RecordingSidetone : public ISidetone {
public:
    struct Event {
        bool down;
        std::chrono::steady_clock::time_point at;
    };
    bool Open(const QString &deviceName, int rateHz) override
    {
        openedDevice = deviceName;
        openedRateHz = rateHz;
        _bOpen = true;
        return true;
    }
    bool IsOpen() const override { return _bOpen; }
    void SetToneHz(int hz) override { toneHz = hz; }
    void Key(bool down, std::chrono::steady_clock::time_point at) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (_bOpen)
            events.push_back({down, at});
    }
    void Close() override { _bOpen = false; }

    QString openedDevice;
    int openedRateHz = 0;
    int toneHz = 0;
    std::mutex mutex;
    std::vector<Event> events;

private:
    bool _bOpen = false;
};
