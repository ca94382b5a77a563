/*
 * Checks how practice results become the odds of drawing a character. Answers are counted per
 * character into a CharHistory map, lesson counts can be merged into it, Weights turns the map
 * into one number per pool entry, and PickWeighted maps a number from 0 to 1 to a pool index. The
 * tests take these stages separately and share no state, so a failure points at one stage.
 * Expected values are literals worked out by hand, not recomputed with the code's own constants.
 */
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
        // ASSERT rather than EXPECT, so a wrong size ends the test before w[0] reads past the end.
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
    // The weights sum to 8, so 0.125 lands on 1.0, exactly where index 0 ends, and belongs to the
    // next entry. Likewise 0.5 lands on 4.0 and skips the zero-weight index 2. A unit of 1.0 still
    // yields the last index. The row with index -1 ends the loop.
    const Row rows[] = {{0.0, 0}, {0.1249, 0}, {0.125, 1}, {0.4999, 1}, {0.5, 3}, {0.99999, 3}, {1.0, 3}, {-1, -1}};
    for (const Row *row = rows; row->index >= 0; ++row)
        EXPECT_EQ(PickWeighted(w, row->unit), row->index) << row->unit;
    // 0 is returned even for an empty list, where it is no valid index, so a caller must check for
    // an empty pool itself.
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
    // Exactly two entries: the wrong "CQ" is charged neither to C nor to Q.
    ASSERT_EQ(history.size(), 2u);
    EXPECT_EQ(history.at('K').copied, 3);
    EXPECT_EQ(history.at('K').wrong, 1);
    EXPECT_EQ(history.at('M').copied, 1);
    EXPECT_EQ(history.at('M').wrong, 1);
}

TEST(WeakCharacterWeights, SlowRecognitionAddsToTheWeightBetweenTheQuickAndTheSlowMark)
{
    struct Row {
        const char *what;
        CharHistory history;
        double weight;
    };
    // (wrong + 1) / (copied + 2) + 0.5 * clamp((median - 500) / 1500, 0, 1), at least 0.05; by hand.
    const Row rows[] = {
        {"untimed: errors only", {18, 1, -1, 0}, 0.1},
        {"a median without answers counts for nothing", {18, 1, 3000, 0}, 0.1},
        {"quick: nothing added", {18, 1, 400, 18}, 0.1},
        {"at the quick mark", {18, 1, 500, 18}, 0.1},
        {"halfway: a quarter added", {18, 1, 1250, 18}, 0.35},
        {"at the slow mark", {18, 1, 2000, 18}, 0.6},
        {"slower still: no more", {18, 1, 9000, 18}, 0.6},
        {"never wrong but slow beats the floor", {1000, 0, 2000, 20}, 1.0 / 1002.0 + 0.5},
        {"never wrong and quick stays at the floor", {1000, 0, 300, 20}, 0.05},
        {"wrong every time and slow", {8, 8, 2000, 8}, 1.4},
        {nullptr, {}, 0},
    };
    for (const Row *row = rows; row->what; ++row) {
        const std::vector<double> w = Weights({'K'}, {{'K', row->history}});
        ASSERT_EQ(w.size(), 1u);
        EXPECT_DOUBLE_EQ(w[0], row->weight) << row->what;
    }
    // The strongest character keeps a fixed share beside the weakest: at most 30 to 1.
    EXPECT_LE(weakcharacters::Weight({1000000, 1000000, 9000, 20}) / weakcharacters::Weight({1000000, 0, 10, 20}),
              30.0);
}

TEST(WeakCharacterWeights, AnswersWeighOnlyTheRecentOnesAndTheirMedianTime)
{
    const auto answer = [](const char *item, bool correct, int ms) {
        AnswerRecord a;
        a.item = QString::fromUtf8(item);
        a.correct = correct;
        a.responseMs = ms;
        return a;
    };
    QList<AnswerRecord> answers;
    // K: 5 old wrong slow answers, then 4 right ones at 300, 700, 500, 900 ms.
    for (int i = 0; i < 5; ++i)
        answers.append(answer("K", false, 4000));
    for (int ms : {300, 700, 500, 900})
        answers.append(answer("K", true, ms));
    // M: one right at 600 ms and one too late (wrong, no time).
    answers.append(answer("M", true, 600));
    answers.append(answer("M", false, -1));
    // A prosign-free non-Latin single character counts as one character.
    answers.append(answer("Ä", true, 800));

    // The limit counts per character from the end of the list, so answers must be appended oldest
    // first. K keeps its last four although M and Ä come later.
    const auto recent = weakcharacters::HistoryFromAnswers(answers, 4);
    EXPECT_EQ(recent.at('K'), (CharHistory{4, 0, 700, 4}));  // upper median of 300 500 700 900
    // The late answer counts as copied and wrong but stays out of the timing, so the median rests
    // on one value.
    EXPECT_EQ(recent.at('M'), (CharHistory{2, 1, 600, 1}));
    EXPECT_EQ(recent.at(0xC4), (CharHistory{1, 0, 800, 1}));

    const auto all = weakcharacters::HistoryFromAnswers(answers);
    // Without a limit argument all nine K answers count. Sorted, the four quick times come first
    // and the fifth of nine is 4000.
    EXPECT_EQ(all.at('K'), (CharHistory{9, 5, 4000, 9}));
}

TEST(WeakCharacterWeights, LessonAndAnswerHistoriesAddUp)
{
    const std::map<int32_t, CharHistory> lessons{{'K', {100, 10, -1, 0}}, {'M', {50, 5, -1, 0}}};
    const std::map<int32_t, CharHistory> answers{{'K', {20, 2, 1200, 18}}, {'R', {10, 1, 450, 9}}};
    const auto merged = weakcharacters::Merged(lessons, answers);
    ASSERT_EQ(merged.size(), 3u);
    // Counts are summed, 100 + 20 and 10 + 2, while the timing comes from the answers alone, as
    // the lesson entry has none.
    EXPECT_EQ(merged.at('K'), (CharHistory{120, 12, 1200, 18}));
    EXPECT_EQ(merged.at('M'), (CharHistory{50, 5, -1, 0}));
    EXPECT_EQ(merged.at('R'), (CharHistory{10, 1, 450, 9}));
}

TEST(WeakCharacterWeights, MedianIsTheUpperMiddleValue)
{
    // -1 is the same mark an untimed history carries.
    EXPECT_EQ(weakcharacters::MedianMs({}), -1);
    EXPECT_EQ(weakcharacters::MedianMs({7}), 7);
    EXPECT_EQ(weakcharacters::MedianMs({9, 1, 5}), 5);
    // Input need not be sorted: 1 3 5 9 has two middle values, and the larger is taken, not their
    // mean of 4.
    EXPECT_EQ(weakcharacters::MedianMs({9, 1, 5, 3}), 5);
}
