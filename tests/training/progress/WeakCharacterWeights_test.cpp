#include "training/progress/WeakCharacterWeights.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

using weakcharacters::PickWeighted;
using weakcharacters::Weights;

TEST(WeakCharacterWeights, WeightFollowsTheSmoothedErrorRateAboveTheFloor)
{
    struct Row {
        const char *what;
        CharHistory history;
        double weight;
    };
    // (wrong + 1) / (copied + 2), never below 0.05; written out by hand.
    const Row rows[] = {
        {"never copied", {0, 0}, 0.5},
        {"always wrong", {8, 8}, 0.9},
        {"half wrong", {10, 5}, 0.5},
        {"one wrong in 18", {18, 1}, 0.1},
        {"perfect over 1000 stays at the floor", {1000, 0}, 0.05},
        {"perfect over 18 is just above it", {18, 0}, 0.05},
        {"more wrong than copied is clamped", {4, 9}, 5.0 / 6.0},
        {nullptr, {}, 0},
    };
    for (const Row *row = rows; row->what; ++row) {
        const std::map<int32_t, CharHistory> history{{'K', row->history}};
        const std::vector<double> w = Weights({'K'}, history);
        ASSERT_EQ(w.size(), 1u);
        EXPECT_DOUBLE_EQ(w[0], row->weight) << row->what;
    }
}

TEST(WeakCharacterWeights, EveryPoolEntryTakesItsCharactersWeightSoDuplicatesCountTwice)
{
    const std::map<int32_t, CharHistory> history{{'K', {98, 0}}, {'M', {8, 4}}, {'?', {0, 0}}};
    // K: 1/100 -> floor 0.05; M: 5/10 = 0.5; '?' and '/' unseen: 0.5.
    const std::vector<double> w = Weights({'K', 'M', '?', '/', '?'}, history);
    const std::vector<double> expected{0.05, 0.5, 0.5, 0.5, 0.5};
    ASSERT_EQ(w.size(), expected.size());
    for (std::size_t i = 0; i < w.size(); ++i)
        EXPECT_DOUBLE_EQ(w[i], expected[i]) << i;
}

TEST(WeakCharacterWeights, NoCharacterOfThePoolCanDisappear)
{
    std::map<int32_t, CharHistory> history;
    const std::vector<int32_t> pool{'K', 'M', 'R', 'S'};
    for (int32_t c : pool)
        history[c] = {1000000, c == 'K' ? 1000000 : 0};
    const std::vector<double> w = Weights(pool, history);
    for (std::size_t i = 1; i < w.size(); ++i)
        EXPECT_GE(w[i], weakcharacters::kFloorWeight);
    // K is wrong every time, the others never: K comes ~20x as often as each, not always.
    EXPECT_NEAR(w[0] / w[1], 20.0, 0.01);
}

TEST(WeakCharacterWeights, PickWeightedSplitsTheUnitIntervalInProportion)
{
    const std::vector<double> w{1.0, 3.0, 0.0, 4.0};  // shares [0, .125) [.125, .5) none [.5, 1)
    struct Row {
        double unit;
        int index;
    };
    const Row rows[] = {{0.0, 0}, {0.1249, 0}, {0.125, 1}, {0.4999, 1}, {0.5, 3}, {0.99999, 3}, {1.0, 3}, {-1, -1}};
    for (const Row *row = rows; row->index >= 0; ++row)
        EXPECT_EQ(PickWeighted(w, row->unit), row->index) << row->unit;
    EXPECT_EQ(PickWeighted({}, 0.5), 0);
    EXPECT_EQ(PickWeighted({0.0, 0.0}, 0.5), 0);
}

TEST(WeakCharacterWeights, AnswersCountPerCharacterAndWordsCountForNone)
{
    const auto answer = [](const char *item, bool correct) {
        AnswerRecord a;
        a.item = QString::fromLatin1(item);
        a.correct = correct;
        return a;
    };
    const std::map<int32_t, CharHistory> history = weakcharacters::HistoryFromAnswers(
        {answer("K", true), answer("K", false), answer("M", false), answer("CQ", false), answer("K", true)});
    ASSERT_EQ(history.size(), 2u);
    EXPECT_EQ(history.at('K').copied, 3);
    EXPECT_EQ(history.at('K').wrong, 1);
    EXPECT_EQ(history.at('M').copied, 1);
    EXPECT_EQ(history.at('M').wrong, 1);
}
