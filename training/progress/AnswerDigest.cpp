/*
 * One pass over the answers gathers figures per character and per run, which are then turned into
 * the digest's lists. Both maps are ordered, so characters come out by code and runs by their
 * start.
 */
#include "training/progress/AnswerDigest.h"

#include "training/progress/WeakCharacterWeights.h"

#include <QMap>
#include <algorithm>
#include <deque>
#include <map>
#include <vector>

AnswerDigest DigestAnswers(const QList<AnswerRecord> &answers, int window)
{
    struct Gathered {
        int answers = 0;
        int right = 0;
        std::vector<int> times;
        std::deque<const AnswerRecord *> last;
    };
    QMap<char16_t, Gathered> byChar;
    std::map<int64_t, std::vector<int>> byRun;
    const std::size_t keep = std::size_t(std::max(window, 1));
    for (const AnswerRecord &a : answers) {
        // Taken before the item is looked at, so a run's median also covers words and calls; only
        // the character figures are limited to items of one UTF-16 unit.
        if (a.responseMs >= 0)
            byRun[a.runStartedAtMs].push_back(a.responseMs);
        if (a.item.size() != 1)
            continue;  // words, calls and characters beyond the basic plane
        Gathered &g = byChar[a.item.at(0).unicode()];
        ++g.answers;
        if (a.correct)
            ++g.right;
        if (a.responseMs >= 0)
            g.times.push_back(a.responseMs);
        g.last.push_back(&a);
        // With a window of 2 and K at places 0, 3 and 5, the pointers to 3 and 5 stay. They point
        // into answers, which must not change until recent has been copied.
        if (g.last.size() > keep)
            g.last.pop_front();
    }
    AnswerDigest digest;
    std::vector<const AnswerRecord *> recent;
    for (auto it = byChar.begin(); it != byChar.end(); ++it) {
        Gathered &g = it.value();
        digest.chars.append({it.key(), g.answers, g.right, weakcharacters::MedianMs(std::move(g.times))});
        recent.insert(recent.end(), g.last.begin(), g.last.end());
    }
    // Back into time order: the answers' own order, by their place in the list.
    std::sort(recent.begin(), recent.end());
    for (const AnswerRecord *a : recent)
        digest.recent.append(*a);
    for (auto &[start, times] : byRun) {
        const int count = int(times.size());
        digest.runs.append({start, count, weakcharacters::MedianMs(std::move(times))});
    }
    return digest;
}
