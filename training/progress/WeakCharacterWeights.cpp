#include "training/progress/WeakCharacterWeights.h"

#include <algorithm>
#include <numeric>

namespace weakcharacters {
double ErrorRate(const CharHistory &history)
{
    const int64_t copied = std::max<int64_t>(history.copied, 0);
    const int64_t wrong = std::clamp<int64_t>(history.wrong, 0, copied);
    return (double(wrong) + 1.0) / (double(copied) + 2.0);
}

std::vector<double> Weights(const std::vector<int32_t> &pool, const std::map<int32_t, CharHistory> &history)
{
    std::vector<double> weights;
    weights.reserve(pool.size());
    for (const int32_t ch : pool) {
        const auto it = history.find(ch);
        const double rate = it == history.end() ? ErrorRate({}) : ErrorRate(it->second);
        weights.push_back(std::max(kFloorWeight, rate));
    }
    return weights;
}

std::map<int32_t, CharHistory> HistoryFromAnswers(const QList<AnswerRecord> &answers)
{
    std::map<int32_t, CharHistory> history;
    for (const AnswerRecord &answer : answers) {
        const QList<uint> codes = answer.item.toUcs4();
        if (codes.size() != 1)
            continue;  // words and calls weigh no single character
        CharHistory &h = history[int32_t(codes.front())];
        ++h.copied;
        if (!answer.correct)
            ++h.wrong;
    }
    return history;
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
        if (target < running)
            return int(i);
    }
    return int(weights.size() - 1);
}
}  // namespace weakcharacters
