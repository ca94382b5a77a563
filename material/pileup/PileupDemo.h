#pragma once
// A scripted minute of a pileup, for listening and for tests: the learner
// calls CQ, the stations answer, the learner picks one out with a partial
// call, works it (call and exchange, TU and log) and calls CQ again for the
// rest of the minute.
//
// 1. The script waits for the band to go quiet (kQuietStepMs without a
//    station) before each step, as a learner would; the worked station is
//    the loudest caller with a clean hand (else the loudest), and the partial call is the shortest start of its
//    call that no other caller shares, with "?".
// 2. Every transmission is reported as it starts (PileupRun's observer), so
//    a listener can find each over in the file; the sound goes to the sink
//    block by block, kBlockFrames at a time.

#include "material/pileup/PileupRun.h"

#include <functional>
#include <vector>

struct PileupDemoResult {
    QString workedCall;
    std::vector<PileupStation> stations;  // every station heard, as it ended
    std::vector<PileupRun::Transmission> transmissions;
    std::vector<PileupLoggedContact> log;
};

namespace pileup {
constexpr int kBlockFrames = 1024;
constexpr int kQuietStepMs = 700;

PileupDemoResult RenderDemo(const PileupRunSettings &settings, PileupContest::Config contest, int seconds,
                            const std::function<void(const int16_t *values, std::size_t count)> &sink);
}  // namespace pileup
