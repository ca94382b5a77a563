/*
 * Checks the transmitter's and the keyer's Morse tables against symbols written out by hand and
 * against the shared chart. A case list sends single codes through both tables, including codes
 * that one or both must not know. A second pass looks up the chart's characters in both tables and
 * its prosigns in each, expecting the keyer to have none of the prosigns. The table sizes come
 * last, because lookups of known codes cannot reveal an extra entry.
 */
#include "engine/MorseTable.h"
#include "support/MorseCodes.h"

#include <gtest/gtest.h>

namespace {
struct Case {
    // Wider than 16 bits, so that codes such as 0x10000 + 'A' can be put to both tables.
    int32_t code;
    const char *transmitter;  // nullptr: no entry
    const char *keyer;
};

const Case kCases[] = {
    {'E', ".", "."},
    {'e', ".", "."},
    {233, nullptr, nullptr},  // e with acute accent
    {'K', "-.-", "-.-"},
    {morse::ProsignK, "-.-", nullptr},  // same code as the letter K
    {morse::ProsignSK, "...-.-", nullptr},
    {morse::ProsignAR, ".-.-.", nullptr},
    {morse::ProsignCL, "-.-..-..", nullptr},
    {' ', nullptr, nullptr},
    {'$', "...-..-", "...-..-"},
    {'?', "..--..", "..--.."},
    {',', "--..--", "--..--"},
    {'/', "-..-.", "-..-."},
    {'@', ".--.-.", ".--.-."},
    {0x10000 + 'A', nullptr, ".-"},     // the keyer looks up 16 bits only
    {0x10000 + 'a', nullptr, nullptr},  // above 16 bits nothing is upper-cased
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
        // A wrong presence is already reported above; the guard keeps an empty optional or a null
        // pointer from being dereferenced.
        if (t && c.transmitter) {
            EXPECT_EQ(*t, c.transmitter);
        }
        EXPECT_EQ(k.has_value(), c.keyer != nullptr);
        if (k && c.keyer) {
            EXPECT_EQ(*k, c.keyer);
        }
    }
}

TEST(MorseTable, HoldsEveryCharacterAndProsignOfTheChartAndNothingElse)
{
    const MorseTable transmitter(MorseTable::Kind::Transmitter);
    const MorseTable keyer(MorseTable::Kind::Keyer);
    for (const morsecodes::Code &c : morsecodes::kCharacters) {
        SCOPED_TRACE(c.label);
        const auto t = transmitter.Lookup(c.code);
        const auto k = keyer.Lookup(static_cast<uint16_t>(c.code));
        ASSERT_TRUE(t.has_value());
        ASSERT_TRUE(k.has_value());
        EXPECT_EQ(*t, c.symbols);
        EXPECT_EQ(*k, c.symbols);
        if (c.code >= 'A' && c.code <= 'Z') {
            // Adding 32 gives the lower-case letter, 'A' (65) to 'a' (97), which must find the
            // same symbols.
            EXPECT_EQ(transmitter.Lookup(c.code + 32), t);
            EXPECT_EQ(keyer.Lookup(static_cast<uint16_t>(c.code + 32)), k);
        }
    }
    for (const morsecodes::Code &c : morsecodes::kProsigns) {
        SCOPED_TRACE(c.label);
        const auto t = transmitter.Lookup(c.code);
        ASSERT_TRUE(t.has_value());
        EXPECT_EQ(*t, c.symbols);
        // The cast keeps the low 16 bits, and what is left must not hit one of the keyer's
        // characters either.
        EXPECT_FALSE(keyer.Lookup(static_cast<uint16_t>(c.code)).has_value());
    }
    // The chart's entries are all there is.
    EXPECT_EQ(keyer.Size(), 46u);
    // 54 - 46 = 8 entries that the transmitter has beyond the keyer's number.
    EXPECT_EQ(transmitter.Size(), 54u);
}
