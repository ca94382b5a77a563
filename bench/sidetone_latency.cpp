// Sidetone latency: from a key edge's time stamp to the moment SDL's callback
// returns the block that holds the tone's first rising frame.
//
// 1. The sidetone opens the default device (the private null sink) with the
//    block size given, 128, 256 and 512 frames at 44100 Hz. Open returns
//    once the stream is live; the time that took is printed as "start" (on
//    an idle null sink up to two seconds, see SdlSidetone.h).
// 2. 300 key-downs are made at random moments 20-80 ms apart, each held
//    30 ms, from this thread as a key input's thread would; the sidetone
//    measures each one in its callback.
//    Then once more with the product's block while the practice output (an
//    SdlAudioDevice, as the window keeps open) already plays silence into
//    the same sink: the sink then renders only that stream's short lead.
// 3. Printed: the start, and the median, 95th percentile and maximum latency
//    per block size.
//
// Target: median <= 10 ms, max <= 25 ms with the product's block (128).
//
//   bash -c 'source scripts/pulse-env.sh; pulse_start; build/release/bench_sidetone_latency; pulse_stop'

#include "engine/SdlAudioDevice.h"
#include "engine/SdlSidetone.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <thread>
#include <vector>

namespace {
void Run(int blockFrames, const char *beside = "")
{
    SdlSidetone sidetone(blockFrames);
    if (!sidetone.Open(QString(), 44100)) {
        std::printf("block %d: no sound device\n", blockFrames);
        return;
    }
    sidetone.SetToneHz(700);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    std::mt19937 random(17);
    std::uniform_int_distribution<int> pause(20, 80);
    constexpr int kEdges = 300;
    for (int i = 0; i < kEdges; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(pause(random)));
        sidetone.Key(true, std::chrono::steady_clock::now());
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        sidetone.Key(false, std::chrono::steady_clock::now());
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    std::vector<double> ms = sidetone.TakeLatenciesMs();
    const int rate = sidetone.RateHz();
    const int frames = sidetone.BufferFrames();
    const double startMs = sidetone.StartMs();
    const bool live = sidetone.IsLive();
    sidetone.Close();
    if (ms.empty()) {
        std::printf("block %d: no key-down reached the callback\n", blockFrames);
        return;
    }
    std::sort(ms.begin(), ms.end());
    auto at = [&](double q) { return ms[std::min(ms.size() - 1, static_cast<std::size_t>(q * (ms.size() - 1) + 0.5))]; };
    std::printf("%sblock %d frames at %d Hz (%.1f ms): start %.0f ms%s; %zu of %d key-downs measured; latency median "
                "%.2f ms, 95th percentile %.2f ms, max %.2f ms\n",
                beside, frames, rate, 1000.0 * frames / rate, startMs, live ? "" : " (not live)", ms.size(), kEdges, at(0.5),
                at(0.95), ms.back());
}
}  // namespace

int main()
{
    for (int block : {128, 256, 512})
        Run(block);
    SdlAudioDevice practice;
    for (int i = 0; i < practice.DeviceCount(); ++i) {
        if (practice.DeviceName(i).startsWith(QLatin1String("Telvaro_Null_Sink"))) {
            if (practice.Open(i, 44100) == IAudioDevice::Ok) {
                // In the window it has been playing since start-up: past its
                // own start on the idle sink.
                std::this_thread::sleep_for(std::chrono::milliseconds(2500));
                Run(128, "beside the practice output: ");
            }
            break;
        }
    }
    return 0;
}
