#pragma once
// What a listener at the private null sink hears, for benchmarks that time
// sound against keys: the sink's monitor read in 64-frame pieces, each
// stamped with the steady clock less the stream's latency, turned into the
// moments where sound starts (onsets) and ends. Sound is any sample
// above kThreshold; a silence of 8 ms after sound ends it. Dropouts: runs
// of 1 ms or more of exact zeros with sound on both sides, which a mix with
// band noise in it never has of itself.

#include <pulse/error.h>
#include <pulse/simple.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <mutex>
#include <vector>

namespace benchsupport {

class MonitorListener {
public:
    static constexpr int kThreshold = 200;

    explicit MonitorListener(int rateHz) : _rateHz(rateHz) {}
    ~MonitorListener()
    {
        if (_stream)
            pa_simple_free(_stream);
    }
    MonitorListener(const MonitorListener &) = delete;
    MonitorListener &operator=(const MonitorListener &) = delete;

    bool Open()
    {
        pa_sample_spec format{PA_SAMPLE_S16LE, static_cast<uint32_t>(_rateHz), 2};
        pa_buffer_attr attr{};
        attr.maxlength = uint32_t(-1);
        attr.fragsize = kFrames * 4;
        attr.tlength = attr.prebuf = attr.minreq = uint32_t(-1);
        int error = 0;
        _stream = pa_simple_new(nullptr, "telvaro-bench", PA_STREAM_RECORD, "telvaro_null.monitor", "listener", &format,
                                nullptr, &attr, &error);
        if (!_stream)
            std::fprintf(stderr, "monitor: %s\n", pa_strerror(error));
        return _stream != nullptr;
    }

    // Reads until Stop; `ended` is called with each end as it is heard.
    void Run(const std::function<void(int64_t endNs)> &ended = {})
    {
        const int64_t silenceEnds = _rateHz * 8 / 1000;
        int16_t buffer[kFrames * 2];
        bool sounding = false;
        int64_t quietFrames = 0;
        int64_t lastSoundNs = 0;
        const int64_t dropoutFrames = _rateHz / 1000;
        int64_t zeroFrames = 0;
        bool heard = false;
        while (!_stop.load()) {
            int error = 0;
            if (pa_simple_read(_stream, buffer, sizeof buffer, &error) < 0)
                break;
            const int64_t readNs = NowNs();
            const pa_usec_t latencyUs = pa_simple_get_latency(_stream, &error);
            const int64_t lastFrameNs = readNs - int64_t(latencyUs) * 1000;
            for (int i = 0; i < kFrames; ++i) {
                const int64_t frameNs = lastFrameNs - int64_t(kFrames - 1 - i) * 1000000000 / _rateHz;
                if (buffer[2 * i] == 0) {
                    ++zeroFrames;
                } else {
                    if (heard && zeroFrames >= dropoutFrames) {
                        _dropouts.fetch_add(1);
                        std::lock_guard<std::mutex> lock(_mutex);
                        _dropoutsAt.push_back({frameNs, 1000.0 * static_cast<double>(zeroFrames) / _rateHz});
                    }
                    heard = true;
                    zeroFrames = 0;
                }
                if (std::abs(buffer[2 * i]) > kThreshold) {
                    if (!sounding) {
                        sounding = true;
                        std::lock_guard<std::mutex> lock(_mutex);
                        _onsetsNs.push_back(frameNs);
                    }
                    quietFrames = 0;
                    lastSoundNs = frameNs;
                } else if (sounding && ++quietFrames >= silenceEnds) {
                    sounding = false;
                    if (ended)
                        ended(lastSoundNs);
                }
            }
        }
        timespec cpu{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &cpu);
        _cpuS = cpu.tv_sec + cpu.tv_nsec * 1e-9;
    }
    // Ends Run after its current read.
    void Stop() { _stop = true; }
    int Dropouts() const { return _dropouts.load(); }
    // The CPU time Run took, once it has returned.
    double CpuS() const { return _cpuS.load(); }

    // Each dropout: where the sound came back (steady clock, ns) and how long it was silent.
    struct Dropout {
        int64_t endNs;
        double ms;
    };
    std::vector<Dropout> DropoutsAt()
    {
        std::lock_guard<std::mutex> lock(_mutex);
        return _dropoutsAt;
    }

    std::vector<int64_t> Onsets()
    {
        std::lock_guard<std::mutex> lock(_mutex);
        return _onsetsNs;
    }

    // The steady clock in ns, the time base of the onsets and ends.
    static int64_t NowNs()
    {
        return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }

private:
    static constexpr int kFrames = 64;
    const int _rateHz;
    pa_simple *_stream = nullptr;
    std::atomic<bool> _stop{false};
    std::atomic<int> _dropouts{0};
    std::atomic<double> _cpuS{0};
    std::mutex _mutex;
    std::vector<int64_t> _onsetsNs;
    std::vector<Dropout> _dropoutsAt;
};

}  // namespace benchsupport
