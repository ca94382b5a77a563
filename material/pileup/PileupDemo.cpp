/*
 * Renders a pileup of a given length without a live learner, by driving a PileupRun with a small
 * state machine. Each pass of the loop sends at most one over and then renders one block, so the
 * script advances on the run's own frame clock. Log entries and transmissions gather in the result
 * as they happen, while the sound goes straight to the sink.
 */
#include "material/pileup/PileupDemo.h"

#include <algorithm>

namespace pileup {
namespace {
// Looks for each start anywhere in the other calls, since a partial call is matched as a fragment.
// With K7ABC wanted and K7XY also calling, "K7" is shared, so the result is "K7A?".
QString PartialOf(const PileupStation &target, const PileupContest &contest)
{
    for (int n = 2; n < target.call.size(); ++n) {
        const QString part = target.call.left(n);
        const bool shared =
            std::any_of(contest.Stations().begin(), contest.Stations().end(), [&](const PileupStation &s) {
                return s.id != target.id && s.OnAir() && s.call.contains(part);
            });
        if (!shared)
            return part + QLatin1Char('?');
    }
    return target.call + QLatin1Char('?');
}
}  // namespace

PileupDemoResult RenderDemo(const PileupRunSettings &settings, PileupContest::Config contest, int seconds,
                            const std::function<void(const int16_t *, std::size_t)> &sink)
{
    PileupDemoResult result;
    PileupRunSettings s = settings;
    // Whole minutes, rounded up: 61 seconds give 2. The loop still ends at the exact frame total.
    s.minutes = std::max(1, (seconds + 59) / 60);
    PileupRun run(s, std::move(contest));
    run.SetTransmissionObserver([&result](const PileupRun::Transmission &t) { result.transmissions.push_back(t); });

    enum class Step { Cq, Partial, CallAndExchange, TuAndLog, CqAgain, Listen } step = Step::Cq;
    int targetId = 0;
    const int64_t total = static_cast<int64_t>(seconds) * s.rateHz;
    const int64_t quiet = static_cast<int64_t>(kQuietStepMs) * s.rateHz / 1000;
    const int64_t firstCq = s.rateHz / 2;
    std::vector<int16_t> block(2 * kBlockFrames);
    while (run.NowFrames() < total) {
        const bool ready =
            !run.BandBusy() && (step == Step::Cq ? run.NowFrames() >= firstCq : run.QuietFrames() >= quiet);
        if (ready) {
            switch (step) {
            case Step::Cq:
                run.Send({.cq = true});
                step = Step::Partial;
                break;
            case Step::Partial: {
                const PileupStation *loudest = nullptr;
                // The second pass, over all hands, runs only when the first finds no clean one.
                for (const bool anyHand : {false, true}) {
                    for (const PileupStation &st : run.Contest().Stations())
                        if (st.state == PileupStation::State::Calling && (anyHand || st.jitterPercent == 0) &&
                            (!loudest || st.levelDb > loudest->levelDb))
                            loudest = &st;
                    if (loudest)
                        break;
                }
                // With nobody calling, the step stays at Partial and is tried again after the next
                // block.
                if (!loudest)
                    break;
                // The id is kept, not the pointer, because the station list can change between
                // steps.
                targetId = loudest->id;
                result.workedCall = loudest->call;
                run.Send({.call = PartialOf(*loudest, run.Contest())});
                step = Step::CallAndExchange;
                break;
            }
            case Step::CallAndExchange:
                run.Send({.exchange = true, .call = run.Contest().Station(targetId)->call});
                step = Step::TuAndLog;
                break;
            case Step::TuAndLog: {
                const PileupStation *st = run.Contest().Station(targetId);
                // Logged before TU goes out, because TU ends the contact and the station leaves.
                result.log.push_back(run.Log(st->call, st->exchange));
                run.Send({.tu = true});
                step = Step::CqAgain;
                break;
            }
            case Step::CqAgain:
                run.Send({.cq = true});
                step = Step::Listen;
                break;
            case Step::Listen: break;
            }
        }
        const int64_t n = std::min<int64_t>(kBlockFrames, total - run.NowFrames());
        run.Render(block.data(), static_cast<std::size_t>(n));
        sink(block.data(), static_cast<std::size_t>(2 * n));
    }
    result.stations = run.Contest().Stations();
    return result;
}
}  // namespace pileup
