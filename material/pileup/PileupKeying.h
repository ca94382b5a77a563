#pragma once
// The key-down and key-up steps of a text, as one station keys it.
//
// 1. Standard spacing at the station's speed: dot = 1200 / speed ms, dash =
//    3 dots, element gap 1 dot, character gap 3 dots, word gap 7 dots; the
//    lengths come in frames of the mix's rate.
// 2. With a fist (engine/KeyingFist) every element and gap is the hand's,
//    so a poor operator is heard as one; without, the timing is exact.
// 3. A character with no code (lower case is sent as upper case) is left
//    out; spaces and runs of spaces make one word gap. The plan ends with
//    the last element, so the next transmission may follow at once.

#include <QString>
#include <cstdint>
#include <vector>

class KeyingFist;

namespace pileup {
struct KeyStep {
    bool down = false;
    int64_t frames = 0;
};

std::vector<KeyStep> PlanKeying(const QString &text, int speedWpm, int rateHz, KeyingFist *fist);
int64_t PlanFrames(const std::vector<KeyStep> &plan);
}  // namespace pileup
