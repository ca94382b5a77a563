/*
 * Turns text into key-down and key-up steps measured in frames. PlanKeying puts a gap before the
 * element that follows it, so no silence leads the plan, and PlanFrames adds the steps up.
 */
#include "material/pileup/PileupKeying.h"

#include "engine/KeyingFist.h"
#include "engine/MorseTable.h"

#include <algorithm>

namespace pileup {
namespace {
const MorseTable &Table()
{
    static const MorseTable table(MorseTable::Kind::Transmitter);
    return table;
}
}  // namespace

std::vector<KeyStep> PlanKeying(const QString &text, int speedWpm, int rateHz, KeyingFist *fist)
{
    // Whole milliseconds: 25 WPM gives 48, 35 WPM gives 34; the lower bound of 1 avoids a division
    // by zero.
    const int dotMs = 1200 / std::max(1, speedWpm);
    const auto frames = [rateHz](int ms) { return static_cast<int64_t>(ms) * rateHz / 1000; };
    const bool hand = fist && fist->IsOn();
    std::vector<KeyStep> plan;
    auto gap = [&](int ms) {
        const int len = hand ? fist->GapMs(ms, dotMs) : ms;
        // Two gaps in a row become one, as long as the longer; a gap before the first element is
        // dropped.
        if (!plan.empty() && !plan.back().down)
            plan.back().frames = std::max(plan.back().frames, frames(len));
        else if (!plan.empty())
            plan.push_back({false, frames(len)});
    };
    bool wordGap = false;
    for (const QChar ch : text) {
        if (ch.isSpace()) {
            wordGap = true;
            continue;
        }
        const auto code = Table().Lookup(morse::UpperCase(static_cast<int32_t>(ch.unicode())));
        // wordGap stays set across a skipped character, so the next one sent still gets the 7
        // dots.
        if (!code)
            continue;
        gap(wordGap ? 7 * dotMs : 3 * dotMs);
        wordGap = false;
        bool first = true;
        for (const char e : *code) {
            if (!first)
                gap(dotMs);
            first = false;
            const int len = e == '-' ? (hand ? fist->DashMs(dotMs) : 3 * dotMs) : (hand ? fist->DotMs(dotMs) : dotMs);
            plan.push_back({true, frames(len)});
        }
    }
    return plan;
}

int64_t PlanFrames(const std::vector<KeyStep> &plan)
{
    int64_t n = 0;
    for (const KeyStep &s : plan)
        n += s.frames;
    return n;
}
}  // namespace pileup
