#include "engine/MorseTable.h"

#include <gtest/gtest.h>

namespace {
struct Case {
    int32_t code;
    const char *transmitter;  // nullptr: no entry
    const char *keyer;
};

const Case kCases[] = {
    {'E', ".", "."},
    {'e', ".", "."},
    {233, nullptr, nullptr},               // e with acute accent
    {'K', "-.-", "-.-"},
    {morse::ProsignK, "-.-", nullptr},     // same code as the letter K
    {morse::ProsignSK, "...-.-", nullptr},
    {morse::ProsignAR, ".-.-.", nullptr},
    {morse::ProsignCL, "-.-..-..", nullptr},
    {' ', nullptr, nullptr},
    {'$', "...-..-", "...-..-"},
    {'?', "..--..", "..--.."},
    {',', "--..--", "--..--"},
    {'/', "-..-.", "-..-."},
    {'@', ".--.-.", ".--.-."},
    {0x10000 + 'A', nullptr, ".-"},        // the keyer looks up 16 bits only
    {0x10000 + 'a', nullptr, nullptr},     // above 16 bits nothing is upper-cased
};
}  // namespace

TEST(MorseTable, LooksUpEveryKindOfCode)
{
    const MorseTable transmitter(MorseTable::Kind::Transmitter);
    const MorseTable keyer(MorseTable::Kind::Keyer);
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.code);
        auto t = transmitter.Lookup(c.code);
        auto k = keyer.Lookup(c.code);
        EXPECT_EQ(t.has_value(), c.transmitter != nullptr);
        if (t && c.transmitter) {
            EXPECT_EQ(*t, c.transmitter);
        }
        EXPECT_EQ(k.has_value(), c.keyer != nullptr);
        if (k && c.keyer) {
            EXPECT_EQ(*k, c.keyer);
        }
    }
}

TEST(MorseTable, HoldsTheCharactersAndProsignsOnly)
{
    const MorseTable transmitter(MorseTable::Kind::Transmitter);
    const MorseTable keyer(MorseTable::Kind::Keyer);
    EXPECT_EQ(keyer.Size(), 46u);
    EXPECT_EQ(transmitter.Size(), 54u);
    // Both tables agree on every character, and every code is 1 to 8 symbols.
    for (int32_t code = 0; code < 0x10000; ++code) {
        auto k = keyer.Lookup(code);
        if (!k) continue;
        auto t = transmitter.Lookup(code);
        ASSERT_TRUE(t.has_value()) << code;
        EXPECT_EQ(*t, *k);
        EXPECT_GE(k->size(), 1u);
        EXPECT_LE(k->size(), 8u);
        EXPECT_EQ(k->find_first_not_of(".-"), std::string::npos);
    }
}
