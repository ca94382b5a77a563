// The lesson catalogue: orders, list texts and the pool of every lesson.

#include "training/LessonCharSets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>

namespace {

// Narrows each code to a char, which loses nothing for the ASCII characters used here. Order and
// repeats are kept, so comparing the strings compares the pools exactly.
std::string AsText(const std::vector<int32_t> &pool)
{
    std::string text;
    for (int32_t c : pool)
        text.push_back(static_cast<char>(c));
    return text;
}

TEST(LessonCharSetsTest, BothOrdersHoldTheSame41CharactersAndEndWithAt)
{
    const LessonCharSets sets;
    const std::string koch(sets.KochOrder());
    const std::string mfj(sets.MfjOrder());
    EXPECT_EQ(koch, "KMRSUAPTLOWI.NJEF0YV,G5/Q9ZH38B?427C1D6X@");
    EXPECT_EQ(mfj, "WBMHATJSNIODELKZGCUQRVFPYX5.7/9,168?2043@");
    std::string expected;
    for (char c = 'A'; c <= 'Z'; ++c)
        expected.push_back(c);
    for (char c = '0'; c <= '9'; ++c)
        expected.push_back(c);
    // 26 letters, 10 digits and these 5 signs make the 41 characters.
    expected += ".,/?@";
    std::string a = koch, b = mfj;
    // Sorted copies are equal only if both orders hold the same characters equally often, so a
    // character listed twice or left out would show.
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(a, expected);
    EXPECT_EQ(b, expected);
}

TEST(LessonCharSetsTest, FirstLessonIsKMInKochAndWBInMfj)
{
    const LessonCharSets sets;
    EXPECT_EQ(AsText(sets.Pool(0, LessonCharSets::Koch)), "KM");
    EXPECT_EQ(AsText(sets.Pool(0, LessonCharSets::Mfj)), "WB");
    // Index n takes the first n + 2 characters of the order: index 5 gives seven.
    EXPECT_EQ(AsText(sets.Pool(5, LessonCharSets::Koch)), "KMRSUAP");
    EXPECT_EQ(AsText(sets.Pool(5, LessonCharSets::Mfj)), "WBMHATJ");
}

TEST(LessonCharSetsTest, RegularLessonsArePrefixesAndLesson39NeverHasAt)
{
    const LessonCharSets sets;
    for (int mode : {0, 1}) {
        const std::string order(mode == 1 ? sets.MfjOrder() : sets.KochOrder());
        for (int index = 0; index < 39; ++index)
            EXPECT_EQ(AsText(sets.Pool(index, mode)), order.substr(0, index + 2)) << index;
        // Index 38 is the last regular lesson and takes 40 of the 41 characters. The one left over
        // is the last in both orders, the @ sign.
        const std::string last = AsText(sets.Pool(38, mode));
        EXPECT_EQ(last.size(), 40u);
        EXPECT_EQ(last.find('@'), std::string::npos);
    }
}

TEST(LessonCharSetsTest, SpecialLessonPoolsIgnoreTheOrder)
{
    const LessonCharSets sets;
    const std::string letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    const std::string digits = "0123456789";
    // Ten entries, with the question mark and the slash in twice; the order matters too, since the
    // pools are compared as text.
    const std::string punctuation = ",.?/?-/@!$";
    // The keys continue after the 39 regular lessons, which take indexes 0 to 38.
    const std::map<int, std::string> expected{
        {39, letters},
        {40, digits},
        {41, punctuation},
        {42, letters + digits},
        {43, letters + punctuation},
        {44, digits + punctuation},
        {45, "EISH5"},
        {46, "AWJ1"},
        {47, "NDB6"},
        {48, "QYZXP"},
    };
    for (const auto &[index, text] : expected)
        for (int mode : {0, 1})
            EXPECT_EQ(AsText(sets.Pool(index, mode)), text) << index << " mode " << mode;
}

TEST(LessonCharSetsTest, DuplicatesStayInThePool)
{
    const LessonCharSets sets;
    const std::vector<int32_t> punctuation = sets.Pool(41, 0);
    EXPECT_EQ(std::count(punctuation.begin(), punctuation.end(), '?'), 2);
    EXPECT_EQ(std::count(punctuation.begin(), punctuation.end(), '/'), 2);
    EXPECT_EQ(std::count(punctuation.begin(), punctuation.end(), '@'), 1);
    const std::vector<int32_t> mixed = sets.Pool(43, 1);
    // 26 letters and 10 punctuation entries; without the repeated signs it would be 34.
    EXPECT_EQ(mixed.size(), 36u);
    EXPECT_EQ(std::count(mixed.begin(), mixed.end(), '?'), 2);
}

TEST(LessonCharSetsTest, RareSignsOnlyInPunctuationPools)
{
    const LessonCharSets sets;
    for (int index = 0; index < 49; ++index)
        for (int mode : {0, 1}) {
            const std::string pool = AsText(sets.Pool(index, mode));
            // Index 42 joins letters and digits, so it is not among the pools with punctuation.
            // The regular lessons lack the @ sign because they stop one character short of it.
            const bool withPunctuation = index == 41 || index == 43 || index == 44;
            for (char sign : {'@', '-', '!', '$'})
                EXPECT_EQ(pool.find(sign) != std::string::npos, withPunctuation) << index << " " << sign;
        }
}

TEST(LessonCharSetsTest, IndexesOutsideTheListHaveNoPoolAndOtherModesReadAsKoch)
{
    const LessonCharSets sets;
    // 49 is the first index past the list. The smallest int is written as a difference because
    // 2147483648 does not fit an int, and a braced list of mixed types would not compile in this
    // loop.
    for (int index : {-1, 49, 1000, -2147483647 - 1, 2147483647})
        EXPECT_TRUE(sets.Pool(index, 0).empty()) << index;
    // Only mode 1 selects the MFJ order; 7 and -1 both fall back to Koch.
    EXPECT_EQ(sets.Pool(38, 7), sets.Pool(38, 0));
    EXPECT_EQ(sets.Pool(38, -1), sets.Pool(38, 0));
}

TEST(LessonCharSetsTest, ListTexts)
{
    const QStringList texts = LessonCharSets::LessonTexts();
    ASSERT_EQ(texts.size(), 49);
    // The number shown is the index plus one and the character count the index plus two, so index
    // 38 reads as lesson 39 with 40 characters.
    EXPECT_EQ(texts[0], QStringLiteral("Lesson 1 (2 chars)"));
    EXPECT_EQ(texts[5], QStringLiteral("Lesson 6 (7 chars)"));
    EXPECT_EQ(texts[38], QStringLiteral("Lesson 39 (40 chars)"));
    const QStringList specials{QStringLiteral("Only Letters"),
                               QStringLiteral("Only Numbers"),
                               QStringLiteral("Only punctuation"),
                               QStringLiteral("Only Letters & Numbers"),
                               QStringLiteral("Only Letters & Punctuation"),
                               QStringLiteral("Only Numbers & Punctuation"),
                               QStringLiteral("Similar(E,I,S,H,5)"),
                               QStringLiteral("Similar(A,W,J,1)"),
                               QStringLiteral("Similar(N,D,B,6)"),
                               QStringLiteral("Similar(Q,Y,Z,X,P)")};
    EXPECT_EQ(texts.mid(39), specials);
    EXPECT_TRUE(LessonCharSets::LessonText(49).isEmpty());
    EXPECT_TRUE(LessonCharSets::LessonText(-1).isEmpty());
}

}  // namespace
