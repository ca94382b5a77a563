// Rendering speed: 600 seconds of Morse audio at 44.1 kHz rendered to a WAV
// file by the engine (as telvaro-cw --wav does), against sox writing 600
// seconds of a plain sine to a WAV file in the same run. Prints both times and
// their ratio; the target is a ratio of at most 0.25. The same 600 seconds are
// then rendered with every band condition on (noise at 6 dB, QSB, QRM, QRN,
// jitter and weight); the target for that is a ratio of at most 0.5.

#include "engine/BandConditionsSettings.h"
#include "engine/CWTransmitter.h"
#include "engine/NullAudioDevice.h"

#include <QProcess>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>

namespace {
double Seconds(std::chrono::steady_clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}
}  // namespace

int main()
{
    constexpr int kRateHz = 44100;
    constexpr uint64_t kTargetFrames = 600ull * kRateHz;
    QTemporaryDir dir;
    if (!dir.isValid()) {
        std::fprintf(stderr, "no temporary folder\n");
        return 1;
    }

    // Renders 600 s of Morse audio; answers the seconds it took, or -1.
    auto render = [&](const QString &name, const BandConditionsSettings &conditions, double &audioSeconds) {
        auto device = std::make_unique<NullAudioDevice>(NullAudioDevice::Mode::Instant);
        NullAudioDevice *null = device.get();
        CWTransmitter engine(std::move(device), nullptr, nullptr);
        engine.SetParameters(25, 25, 800);
        engine.SetBandConditions(conditions);
        engine.IniSoundCard(kRateHz, QString::fromLatin1(NullAudioDevice::kDeviceName));
        const auto start = std::chrono::steady_clock::now();
        engine.Recorder().StartWavFileAt(dir.filePath(name), engine.SoundCard().Format());
        const char *text = "THE QUICK BROWN FOX JUMPS OVER THE LAZY DOG 0123456789 PARIS ";
        while (null->FramesWritten() < kTargetFrames) {
            for (const char *p = text; *p && null->FramesWritten() < kTargetFrames; ++p) {
                if (*p == ' ')
                    engine.SendPause(7 * (1200 / 25));
                else
                    engine.SendCharacter(*p);
            }
        }
        const bool ok = engine.Recorder().CloseWavFile();
        audioSeconds = static_cast<double>(null->FramesWritten()) / kRateHz;
        return ok ? Seconds(std::chrono::steady_clock::now() - start) : -1.0;
    };
    double audioSeconds = 0, bandAudioSeconds = 0;
    const double engineSeconds = render(QStringLiteral("morse.wav"), BandConditionsSettings{}, audioSeconds);
    BandConditionsSettings band;
    band.noise = true;
    band.snrDb = 6;
    band.qsbDepthDb = 15;
    band.qsbPeriodS = 8;
    band.qrm = true;
    band.qrnPerMinute = 30;
    band.jitterPercent = 10;
    band.weight = 3.3;
    band.seed = 1;
    const double bandSeconds = render(QStringLiteral("band.wav"), band, bandAudioSeconds);
    const bool ok = engineSeconds >= 0 && bandSeconds >= 0;

    const QString soxOut = dir.filePath(QStringLiteral("sox.wav"));
    const auto soxStart = std::chrono::steady_clock::now();
    const int soxStatus = QProcess::execute(QStringLiteral("sox"),
                                            {QStringLiteral("-n"), QStringLiteral("-r"), QStringLiteral("44100"),
                                             QStringLiteral("-c"), QStringLiteral("2"), QStringLiteral("-b"),
                                             QStringLiteral("16"), soxOut, QStringLiteral("synth"),
                                             QStringLiteral("600"), QStringLiteral("sine"), QStringLiteral("800")});
    const double soxSeconds = Seconds(std::chrono::steady_clock::now() - soxStart);

    std::printf("engine: %.1f s of Morse audio at 44100 Hz rendered to WAV in %.3f s (%s)\n", audioSeconds,
                engineSeconds, ok ? "file complete" : "WRITE FAILED");
    std::printf("engine with every band condition: %.1f s rendered in %.3f s\n", bandAudioSeconds, bandSeconds);
    if (soxStatus != 0) {
        std::printf("sox: not available (status %d); no ratio\n", soxStatus);
        return ok ? 0 : 1;
    }
    std::printf("sox:    600 s of sine at 44100 Hz written to WAV in %.3f s\n", soxSeconds);
    const double ratio = engineSeconds / soxSeconds;
    std::printf("ratio engine/sox: %.3f (target <= 0.25: %s)\n", ratio, ratio <= 0.25 ? "met" : "NOT met");
    const double bandRatio = bandSeconds / soxSeconds;
    std::printf("ratio band conditions/sox: %.3f (target <= 0.5: %s)\n", bandRatio,
                bandRatio <= 0.5 ? "met" : "NOT met");
    return ok ? 0 : 1;
}
