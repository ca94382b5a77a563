#pragma once
// Favour Weak Characters and Instant Recognition: how much more often a
// character comes up that the learner gets wrong or recognises slowly.
//
// 1. Each character's error rate comes from its recorded history, smoothed as
//    (wrong + 1) / (copied + 2): a character never copied counts as 1/2, and a
//    few lucky copies do not push a character out.
// 2. Slowness adds to that: a median response time at or below kQuickMs adds
//    nothing, one at or above kSlowMs adds kSlowWeight, linearly between. A
//    history without response times (the lessons' tallies) adds nothing.
// 3. The weight is their sum, but never below kFloorWeight: the weakest
//    character comes at most (1 + kSlowWeight) / kFloorWeight times as often
//    as the strongest, so every character of the pool keeps a fixed share.
// 4. Every entry of the pool gets the weight of its character, so a character
//    the pool holds twice keeps twice the weight.
// 5. Instant Recognition's answers make a history too (HistoryFromAnswers):
//    of each one-character item, its last `recent` answers count; each is
//    copied once, and wrong when the answer was judged wrong (a late one is). The
//    median is over the response times of those answers that came in time.
// 6. The lessons' histories (from the tallies) and the answers' are added
//    together for Favour Weak Characters (Merged).
// 7. PickWeighted maps a uniform value in [0, 1) onto the entries in
//    proportion to their weights.

#include "training/progress/AnswerRecord.h"

#include <QList>
#include <cstdint>
#include <map>
#include <vector>

struct CharHistory {
    int64_t copied = 0;         // times the character was sent within the learner's copy
    int64_t wrong = 0;          // times it was typed as something else
    int medianResponseMs = -1;  // [ms] over the recent timed answers; -1: none
    int timedAnswers = 0;       // how many answers that median is over
    bool operator==(const CharHistory &other) const = default;
};

namespace weakcharacters {
constexpr double kFloorWeight = 0.05;
constexpr double kSlowWeight = 0.5;
constexpr int kQuickMs = 500;
constexpr int kSlowMs = 2000;
constexpr int kRecentAnswers = 20;

double ErrorRate(const CharHistory &history);
// 0 for quick or untimed, up to kSlowWeight for slow (see 2.).
double Slowness(const CharHistory &history);
double Weight(const CharHistory &history);
std::vector<double> Weights(const std::vector<int32_t> &pool, const std::map<int32_t, CharHistory> &history);
// Answers in time order, as the store gives them.
std::map<int32_t, CharHistory> HistoryFromAnswers(const QList<AnswerRecord> &answers, int recent = kRecentAnswers);
// Counts added; the median and its count taken from whichever has one (b first).
std::map<int32_t, CharHistory> Merged(const std::map<int32_t, CharHistory> &a, const std::map<int32_t, CharHistory> &b);
// The entry that `unit` (0 <= unit < 1) falls on; 0 for an empty or weightless list.
int PickWeighted(const std::vector<double> &weights, double unit);
// The median of whole milliseconds (upper one of an even count); -1 for none.
int MedianMs(std::vector<int> values);
}  // namespace weakcharacters
