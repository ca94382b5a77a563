/*
 * Turns the command line into a contest setup and a set of run settings, renders the run through a
 * recorder into a work file, and lists what was sent on standard output. The order matters: the
 * target is resolved before its work path is used, and the recorder is closed before the file is
 * put in place. The listing comes last, so a run that fails prints nothing on standard output.
 * Failures before rendering return 2, except a call list cut short while being read, which returns
 * 1 like a failed write.
 */
#include "PileupDemoOutput.h"

#include "engine/OutputFile.h"

#include "engine/WavRecorder.h"
#include "material/pileup/CallList.h"
#include "material/pileup/ExchangeRules.h"
#include "material/pileup/PileupDemo.h"

#include <cstdio>

namespace {
constexpr int kDemoSeconds = 60;
}

int WritePileupDemo(const CwOptions &options)
{
    PileupContest::Config contest;
    contest.seed = options.conditions.seed.value_or(1);
    contest.activity = options.activity.value_or(3);
    const ExchangeRules rules = ExchangeRules::Default();
    contest.drawExchange = [rules](std::mt19937_64 &rng, int serial) {
        // One value of the run's generator, cut to its low 32 bits, seeds a separate generator for
        // the exchange. The run's sequence thus moves on by one step, however many numbers the
        // rules draw.
        std::mt19937 draw(static_cast<uint32_t>(rng()));
        return rules.Draw(draw, serial);
    };
    contest.exchangeMatches = [rules](const QString &sent, const QString &logged) {
        return rules.Matches(sent, logged);
    };
    if (options.myCall)
        contest.myCall = QString::fromStdString(*options.myCall).toUpper();
    if (options.callsFile) {
        // The pileup's own call list, as the window reads it: a file that is
        // no call list is refused before anything is written; one that fails
        // part-way is a failure.
        QString error;
        bool cutShort = false;
        const std::optional<QStringList> calls =
            calllist::Load(QString::fromLocal8Bit(options.callsFile->c_str()), &error, &cutShort);
        if (!calls) {
            std::fprintf(stderr, "telvaro-cw: %s\n", error.toLocal8Bit().constData());
            return cutShort ? 1 : 2;
        }
        contest.calls = *calls;
    }
    PileupRunSettings settings;
    settings.rateHz = options.rateHz;
    settings.toneHz = options.toneHz;
    settings.speedWpm = options.speedWpm;
    settings.conditions = options.conditions;
    // The contest's seed already has the default filled in, so without --seed both sides run on 1.
    settings.conditions.seed = contest.seed;
    // The hand belongs to each station here, not to the whole band.
    settings.conditions.jitterPercent = 0;
    settings.conditions.weight = BandConditionsSettings::kStandardWeight;

    std::string error;
    OutputFile out;
    if (!out.Resolve(*options.pileupDemo, error)) {
        std::fprintf(stderr, "telvaro-cw: %s\n", error.c_str());
        return 2;
    }
    out.RemoveStaleParts();
    WaveFormat format;
    format.SetRate(static_cast<uint32_t>(settings.rateHz));
    WavRecorder recorder;
    if (!recorder.StartWavFileAt(out.WorkPath(), format)) {
        std::fprintf(stderr, "telvaro-cw: %s\n", recorder.OpenError().toLocal8Bit().constData());
        out.Discard();
        return 2;  // nothing has begun yet
    }
    const PileupDemoResult result =
        pileup::RenderDemo(settings, contest, kDemoSeconds, [&recorder](const int16_t *values, std::size_t count) {
            recorder.WriteSamples(values, count);
        });
    // Commit runs only after a successful close. When the close fails nothing has filled in the
    // error, hence the fallback text.
    if (!recorder.CloseWavFile() || !out.Commit(error)) {
        std::fprintf(stderr, "telvaro-cw: cannot write %s: %s\n", options.pileupDemo->c_str(),
                     error.empty() ? "write failed" : error.c_str());
        out.Discard();
        return 1;
    }
    for (const PileupRun::Transmission &t : result.transmissions) {
        // This name stays when no station has the transmission's id.
        QString who = QStringLiteral("learner");
        for (const PileupStation &s : result.stations)
            if (s.id == t.stationId)
                who = s.call;
        // Frames become seconds through a floating-point division: frame 66150 at 44100 Hz prints
        // as 1.500.
        std::printf("%.3f %.3f %d %d %s %s\n", static_cast<double>(t.startFrame) / settings.rateHz,
                    static_cast<double>(t.endFrame) / settings.rateHz, t.toneHz, t.speedWpm, who.toLatin1().constData(),
                    t.text.toLatin1().constData());
    }
    std::printf("worked %s\n", result.workedCall.toLatin1().constData());
    return 0;
}
