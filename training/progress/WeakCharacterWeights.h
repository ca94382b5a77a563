#pragma once
// Favour Weak Characters: how much more often a lesson draws the characters
// the learner gets wrong.
//
// 1. Each character's error rate comes from its recorded history, smoothed as
//    (wrong + 1) / (copied + 2): a character never copied counts as 1/2, and a
//    few lucky copies do not push a character out.
// 2. Its weight is that rate, but never below kFloorWeight, so that every
//    character of the lesson still comes up now and then.
// 3. Every entry of the pool gets the weight of its character, so a character
//    the pool holds twice keeps twice the weight.
// 4. Instant Recognition's answers make a history too (HistoryFromAnswers):
//    each answer to a one-character item counts that character as copied
//    once, and as wrong when the answer was wrong or came too late.
// 5. PickWeighted maps a uniform value in [0, 1) onto the entries in
//    proportion to their weights.

#include "training/progress/AnswerRecord.h"

#include <QList>
#include <cstdint>
#include <map>
#include <vector>

struct CharHistory {
    int64_t copied = 0;  // times the character was sent within the learner's copy
    int64_t wrong = 0;   // times it was typed as something else
};

namespace weakcharacters {
constexpr double kFloorWeight = 0.05;

double ErrorRate(const CharHistory &history);
std::vector<double> Weights(const std::vector<int32_t> &pool, const std::map<int32_t, CharHistory> &history);
std::map<int32_t, CharHistory> HistoryFromAnswers(const QList<AnswerRecord> &answers);
// The entry that `unit` (0 <= unit < 1) falls on; 0 for an empty or weightless list.
int PickWeighted(const std::vector<double> &weights, double unit);
}  // namespace weakcharacters
