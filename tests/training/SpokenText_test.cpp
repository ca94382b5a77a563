// The words a listening file speaks after an item: letters, phonetic
// alphabet, digits, punctuation and prosigns by name, whole words.

#include "training/SpokenText.h"

#include "engine/MorseTable.h"

#include <gtest/gtest.h>

#include <set>

namespace {

// Makes one code per byte, so it suits plain ASCII text; prosigns and other codes above a byte are
// listed by hand in the cases. The cast through unsigned char keeps a byte over 127 from becoming
// a negative code.
std::vector<int32_t> Codes(const char *text)
{
    std::vector<int32_t> codes;
    for (const char *p = text; *p; ++p)
        codes.push_back(static_cast<unsigned char>(*p));
    return codes;
}

// One row of the table: the item's codes, the two switches handed to ForItem, and the exact text
// expected, separators included. Characters are joined by a comma and a space, words by three
// dots.
struct SpokenCase {
    const char *name;
    std::vector<int32_t> item;
    bool phonetic;
    bool wholeWords;
    const char *spoken;
};

class SpokenTable : public ::testing::TestWithParam<SpokenCase> {};

// The choice between saying and spelling is made word by word: with wholeWords on, CQ DE DL1ABC
// gives cq and de as words, but spells the callsign because it is no plain word.
TEST_P(SpokenTable, SaysEachCharacterDistinctly)
{
    const SpokenCase &c = GetParam();
    EXPECT_EQ(spokentext::ForItem(c.item, c.phonetic, c.wholeWords), c.spoken);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Cases, SpokenTable,
    ::testing::Values(
        SpokenCase{"LettersByName", Codes("KMR"), false, false, "K, M, R"},
        SpokenCase{"LowerCaseLettersAsCapitals", Codes("km"), false, false, "K, M"},
        SpokenCase{"PhoneticAlphabet", Codes("KM"), true, false, "Kilo, Mike"},
        SpokenCase{"DigitsByName", Codes("09"), false, false, "zero, nine"},
        SpokenCase{"NinerInThePhoneticAlphabet", Codes("9"), true, false, "niner"},
        SpokenCase{"Punctuation", Codes("/?.,="), false, false, "slash, question mark, full stop, comma, equals"},
        SpokenCase{"ProsignsLetterByLetter",
                   {morse::ProsignAR, morse::ProsignSK, morse::ProsignKN, morse::ProsignBK}, false, false,
                   "A R, S K, K N, B K"},
        SpokenCase{"CallsignSpeltEvenWithWholeWords", Codes("DL1ABC"), false, true, "D, L, one, A, B, C"},
        SpokenCase{"WordSaidAsAWord", Codes("THE"), false, true, "the"},
        SpokenCase{"WordSpeltInGroups", Codes("THE"), false, false, "T, H, E"},
        SpokenCase{"SingleLetterSpeltEvenAsWord", Codes("A"), false, true, "A"},
        SpokenCase{"WordsSeparatedByAPause", Codes("CQ DE DL1ABC"), false, true, "cq ... de ... D, L, one, A, B, C"},
        SpokenCase{"RepeatedSpacesMakeOnePause", Codes("K  M"), false, false, "K ... M"},
        SpokenCase{"UnnamedCodesLeftOut", {'K', 0x2603, 'M'}, false, false, "K, M"},
        SpokenCase{"EmptyItemSaysNothing", {}, false, false, ""}),
    [](const ::testing::TestParamInfo<SpokenCase> &info) { return std::string(info.param.name); });
// clang-format on

TEST(SpokenText, EveryLetterAndDigitHasADistinctName)
{
    // A set drops duplicates, so two characters sharing a name would leave 35 instead of 26 + 10 =
    // 36.
    for (bool phonetic : {false, true}) {
        std::set<std::string> names;
        for (int32_t c = 'A'; c <= 'Z'; ++c)
            names.insert(spokentext::CharacterName(c, phonetic));
        for (int32_t c = '0'; c <= '9'; ++c)
            names.insert(spokentext::CharacterName(c, phonetic));
        EXPECT_EQ(names.size(), 36u) << "phonetic " << phonetic;
        // The size alone would miss a single nameless character, since one empty string counts as
        // a distinct name.
        EXPECT_EQ(names.count(""), 0u);
    }
}
}  // namespace
