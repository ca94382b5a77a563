/*
 * Turns copy tallies and timed answers into draw weights, and picks an index from them. Histories
 * built by HistoryFromAnswers or supplied by the caller can be joined by Merged, then go through
 * Weights, which returns one weight per pool entry in pool order. PickWeighted's result therefore
 * indexes that same pool. No state is kept between calls, and the caller supplies the uniform
 * number.
 */
#include "training/progress/WeakCharacterWeights.h"

#include <algorithm>
#include <deque>
#include <numeric>

namespace weakcharacters {
double ErrorRate(const CharHistory &history)
{
    // Odd counts are pulled into 0 <= wrong <= copied, so the rate stays strictly between 0 and 1:
    // 3 wrong of 10 gives 4/12, and 5 wrong of 0 copied gives 1/2.
    const int64_t copied = std::max<int64_t>(history.copied, 0);
    const int64_t wrong = std::clamp<int64_t>(history.wrong, 0, copied);
    return (double(wrong) + 1.0) / (double(copied) + 2.0);
}

double Slowness(const CharHistory &history)
{
    if (history.medianResponseMs < 0 || history.timedAnswers <= 0)
        return 0.0;
    // A median of 1250 ms lies halfway, (1250 - 500) / 1500 = 0.5, and so adds 0.25.
    const double over = double(history.medianResponseMs - kQuickMs) / double(kSlowMs - kQuickMs);
    return kSlowWeight * std::clamp(over, 0.0, 1.0);
}

double Weight(const CharHistory &history)
{
    return std::max(kFloorWeight, ErrorRate(history) + Slowness(history));
}

std::vector<double> Weights(const std::vector<int32_t> &pool, const std::map<int32_t, CharHistory> &history)
{
    std::vector<double> weights;
    weights.reserve(pool.size());
    for (const int32_t ch : pool) {
        const auto it = history.find(ch);
        weights.push_back(Weight(it == history.end() ? CharHistory{} : it->second));
    }
    return weights;
}

int MedianMs(std::vector<int> values)
{
    if (values.empty())
        return -1;
    const auto middle = values.begin() + std::ptrdiff_t(values.size() / 2);
    // Only the middle position has to be right, so a full sort is avoided; the reordering touches
    // the by-value copy. For 400, 900, 600, 700 it yields index 2 of the sorted order, 700.
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
}

std::map<int32_t, CharHistory> HistoryFromAnswers(const QList<AnswerRecord> &answers, int recent)
{
    // The last `recent` answers of each character, oldest dropped first.
    std::map<int32_t, std::deque<const AnswerRecord *>> lastOf;
    const std::size_t keep = std::size_t(std::max(recent, 1));
    for (const AnswerRecord &answer : answers) {
        // One code point takes at most two UTF-16 units, so longer items are dropped before
        // converting; two ordinary letters pass here and fail the code count below.
        if (answer.item.size() > 2)
            continue;
        const QList<uint> codes = answer.item.toUcs4();
        if (codes.size() != 1)
            continue;  // words and calls weigh no single character
        std::deque<const AnswerRecord *> &last = lastOf[int32_t(codes.front())];
        // Pointers into `answers` are enough, as the list outlives this map and is not changed
        // meanwhile.
        last.push_back(&answer);
        if (last.size() > keep)
            last.pop_front();
    }
    std::map<int32_t, CharHistory> history;
    for (const auto &[ch, last] : lastOf) {
        CharHistory &h = history[ch];
        std::vector<int> times;
        for (const AnswerRecord *answer : last) {
            ++h.copied;
            if (!answer->correct)
                ++h.wrong;
            if (answer->responseMs >= 0)
                times.push_back(answer->responseMs);
        }
        h.timedAnswers = int(times.size());
        h.medianResponseMs = MedianMs(std::move(times));
    }
    return history;
}

std::map<int32_t, CharHistory> Merged(const std::map<int32_t, CharHistory> &a, const std::map<int32_t, CharHistory> &b)
{
    std::map<int32_t, CharHistory> merged = a;
    for (const auto &[ch, h] : b) {
        CharHistory &m = merged[ch];
        m.copied += h.copied;
        m.wrong += h.wrong;
        // Medians cannot be added up, so b's replaces a's together with its count; an untimed b
        // leaves a's in place.
        if (h.timedAnswers > 0) {
            m.medianResponseMs = h.medianResponseMs;
            m.timedAnswers = h.timedAnswers;
        }
    }
    return merged;
}

int PickWeighted(const std::vector<double> &weights, double unit)
{
    const double total = std::accumulate(weights.begin(), weights.end(), 0.0);
    if (weights.empty() || !(total > 0.0))
        return 0;
    const double target = std::clamp(unit, 0.0, 1.0) * total;
    double running = 0.0;
    for (std::size_t i = 0; i < weights.size(); ++i) {
        running += weights[i];
        // Strictly less, so an entry of weight 0 is passed over: weights 1 and 3 with unit 0.25
        // give target 1.0, which falls on index 1.
        if (target < running)
            return int(i);
    }
    // Reached when unit is 1 or more, where the target equals the whole sum.
    return int(weights.size() - 1);
}
}  // namespace weakcharacters
