/*
 * Builds a plan as an ordered list of key-down and key-up segments, from one code string or from a
 * whole text. Both builders append through Add and, when the fist is on, ask it for each duration
 * just before the segment is added. InFrames leaves the plan it is called on unchanged and returns
 * a converted copy.
 */
#include "engine/KeyingPlan.h"

#include "engine/ElementTiming.h"
#include "engine/KeyingFist.h"
#include "engine/MorseTable.h"

KeyingPlan KeyingPlan::Character(const std::string &symbols, const ElementTiming &timing, int charGapMs,
                                 KeyingFist *fist)
{
    const bool hand = fist && fist->IsOn();
    const int dotMs = timing.DotMs();
    KeyingPlan plan;
    for (const char symbol : symbols) {
        const bool dot = symbol == '.';
        if (hand) {
            plan.Add(true, dot ? fist->DotMs(dotMs) : fist->DashMs(dotMs));
            plan.Add(false, fist->GapMs(timing.ElementGapMs(), dotMs));
        } else {
            plan.Add(true, dot ? dotMs : timing.DashMs());
            plan.Add(false, timing.ElementGapMs());
        }
    }
    plan.Add(false, charGapMs);
    return plan;
}

KeyingPlan KeyingPlan::Text(const QString &text, const MorseTable &table, int64_t dot, KeyingFist *fist)
{
    const bool hand = fist && fist->IsOn();
    const int dotMs = static_cast<int>(dot);  // the hand keys in milliseconds
    KeyingPlan plan;
    // Draws the length before testing for an empty plan, because a skipped draw would shift the
    // later draws of the same seed.
    const auto gap = [&](int64_t length) {
        const int64_t len = hand ? fist->GapMs(static_cast<int>(length), dotMs) : length;
        if (!plan.Empty())
            plan.Add(false, len);
    };
    bool wordGap = false;
    for (const QChar ch : text) {
        if (ch.isSpace()) {
            wordGap = true;
            continue;
        }
        const auto code = table.Lookup(morse::UpperCase(static_cast<int32_t>(ch.unicode())));
        if (!code)
            continue;
        // The word gap replaces the character gap: with a dot of 60 it is 420, not 180 + 420. The
        // flag falls only after a character with a code, so blanks around an unknown character
        // still make one word gap.
        gap(wordGap ? 7 * dot : 3 * dot);
        wordGap = false;
        bool first = true;
        for (const char e : *code) {
            if (!first)
                gap(dot);
            first = false;
            if (hand)
                plan.Add(true, e == '-' ? fist->DashMs(dotMs) : fist->DotMs(dotMs));
            else
                plan.Add(true, e == '-' ? 3 * dot : dot);
        }
    }
    return plan;
}

KeyingPlan KeyingPlan::InFrames(int rateHz) const
{
    KeyingPlan frames;
    frames._segments.reserve(_segments.size());
    // Each segment is rounded down by itself: 55 ms at 11025 Hz is 606 frames, so three of them
    // make 1818, though 165 ms at once would make 1819.
    for (const Segment &s : _segments)
        frames.Add(s.down, s.length * rateHz / 1000);
    return frames;
}

int64_t KeyingPlan::Length() const
{
    int64_t n = 0;
    for (const Segment &s : _segments)
        n += s.length;
    return n;
}
