#pragma once
// An audio device that records every buffer written to it and reports it
// played at once (or after pollsUntilDone answers of IsDone, at doneAt, or
// never: stopsPlaying). The device list,
// the open result and the number of failing Reset/Close calls can be set by
// the test. WaitForDone only counts itself, so no test ever sleeps in it.

#include "engine/IAudioDevice.h"

#include <QStringList>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

class RecordingAudioDevice : public IAudioDevice {
public:
    struct Log {
        struct Flag {  // an atomic bool a Log can still be copied with
            std::atomic<bool> on{false};
            Flag() = default;
            Flag(const Flag &other) : on(other.on.load()) {}
            Flag &operator=(const Flag &other) { return *this = other.on.load(); }
            Flag &operator=(bool value)
            {
                on = value;
                return *this;
            }
            operator bool() const { return on.load(); }
        };
        std::vector<std::vector<int16_t>> buffers;  // each written buffer
        std::vector<std::size_t> soundingCounts;    // of each WritePiece
        std::vector<int> opens;                     // device index of each Open
        std::vector<int> openRates;
        int resets = 0;
        int closes = 0;
        int isDonePolls = 0;
        int waitsForDone = 0;  // WaitForDone calls (they return at once, but see stopsPlaying)
        std::vector<IAudioDevice::TimePoint> waitDeadlines;
        std::function<void()> wakeUp;   // as given by SetWakeUp
        std::function<void()> onReset;  // called at each Reset (the queue dropped)
        bool open = false;
        Flag lost;                                          // the device went away (until the next Open); any thread
        bool quick = false;                                 // as last set by SetQuickResponse
        std::vector<bool> quickAtOpen;                      // what each Open was asked for
        std::vector<std::pair<int, int>> beeps;             // tone [Hz] and length [ms] of each Beep
        std::optional<IAudioDevice::TimePoint> toneEndsAt;  // what ToneEndsAt answers
        std::optional<IAudioDevice::TimePoint> nextWriteSoundsAt;  // what NextWriteSoundsAt answers
        // A device that pulls (pulls set): the renderer StartPulling was
        // given, for the test to call as the device's thread would once
        // pulling is true. StopPulling only lowers the flag.
        IAudioDevice::Render render;
        Flag pulling;

        // A buffer of zeros only: a pause, or the silence of a gap.
        static bool IsSilent(const std::vector<int16_t> &buffer)
        {
            return std::all_of(buffer.begin(), buffer.end(), [](int16_t v) { return v == 0; });
        }
        // Buffers holding a tone.
        int ToneBuffers() const
        {
            return static_cast<int>(
                std::count_if(buffers.begin(), buffers.end(), [](const auto &b) { return !IsSilent(b); }));
        }
        // The sound written so far, in ms of stereo frames at this rate, or at
        // the rate of the last Open.
        int64_t PlayedMs(int rateHz) const
        {
            int64_t values = 0;
            for (const auto &b : buffers)
                values += static_cast<int64_t>(b.size());
            return values / 2 * 1000 / std::max(1, rateHz);
        }
        int64_t PlayedMs() const { return PlayedMs(openRates.empty() ? 1 : openRates.back()); }
    };

    // The log outlives the device (the engine owns and destroys the device).
    explicit RecordingAudioDevice(Log *log, QStringList names = {QStringLiteral("Speakers")})
        : _log(log), _names(std::move(names))
    {
    }

    int openResult = Ok;
    bool writeResult = true;
    int failingResets = 0;  // this many Reset calls fail first
    int failingCloses = 0;
    int pollsUntilDone = 0;  // IsDone answers false this many times per buffer
    bool pulls = false;      // StartPulling is taken
    std::function<void()> onWrite;
    TimePoint checkAgainAt = TimePoint::max();  // no clock of its own
    // A device that stopped playing: IsDone never turns true, and WaitForDone
    // sleeps to its deadline (the only case in which it sleeps).
    bool stopsPlaying = false;
    // A device with a watch of its own: IsDone turns true at this moment.
    std::optional<TimePoint> doneAt;

    int DeviceCount() override { return static_cast<int>(_names.size()); }
    QString DeviceName(int index) override { return _names.value(index); }
    int Open(int index, int rateHz) override
    {
        _log->opens.push_back(index);
        _log->openRates.push_back(rateHz);
        _log->quickAtOpen.push_back(_log->quick);
        _log->open = openResult == Ok;
        _log->lost = false;
        return openResult;
    }
    bool Write(const int16_t *values, std::size_t count) override
    {
        _log->buffers.emplace_back(values, values + count);
        _polls = 0;
        if (onWrite)
            onWrite();
        return writeResult;
    }
    bool WritePiece(const int16_t *values, std::size_t count, std::size_t soundingCount) override
    {
        _log->soundingCounts.push_back(soundingCount);
        return Write(values, count);
    }
    bool IsDone() override
    {
        ++_log->isDonePolls;
        if (doneAt)
            return std::chrono::steady_clock::now() >= *doneAt;
        if (stopsPlaying)
            return false;
        return _polls++ >= pollsUntilDone;
    }
    TimePoint CheckAgainAt() override { return checkAgainAt; }
    void WaitForDone(TimePoint deadline) override
    {
        ++_log->waitsForDone;
        _log->waitDeadlines.push_back(deadline);
        if (stopsPlaying || doneAt)
            std::this_thread::sleep_until(
                std::min(deadline, std::chrono::steady_clock::now() + std::chrono::milliseconds(20)));
    }
    void SetWakeUp(std::function<void()> wakeUp) override { _log->wakeUp = std::move(wakeUp); }
    bool SetQuickResponse(bool on) override
    {
        const bool changes = on != _log->quick;
        _log->quick = on;
        return changes;
    }
    bool StartPulling(Render render) override
    {
        if (!pulls || !_log->open)
            return false;
        _log->render = std::move(render);
        _log->pulling = true;
        return true;
    }
    bool IsPulling() const override { return _log->pulling; }
    void StopPulling() override { _log->pulling = false; }
    bool Reset() override
    {
        ++_log->resets;
        if (_log->onReset)
            _log->onReset();
        return failingResets-- <= 0;
    }
    bool IsGone() const override { return _log->open && _log->lost; }
    std::optional<TimePoint> ToneEndsAt() override { return _log->toneEndsAt; }
    std::optional<TimePoint> NextWriteSoundsAt() override { return _log->nextWriteSoundsAt; }
    bool Beep(int toneHz, int durationMs) override
    {
        if (!_log->open || _log->lost)
            return false;
        _log->beeps.emplace_back(toneHz, durationMs);
        return true;
    }
    bool Close() override
    {
        ++_log->closes;
        _log->open = false;
        return failingCloses-- <= 0;
    }

private:
    Log *_log;
    QStringList _names;
    int _polls = 0;
};
