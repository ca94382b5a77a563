// The leading number of a control's text: atoi's reading (the practice
// lists), and whether there is a number at all (the band-condition boxes,
// which keep their value otherwise).
#include "training/LeadingNumber.h"

#include <gtest/gtest.h>

#include <climits>
#include <optional>

namespace {
TEST(LeadingNumber, ParseReadsLikeAtoi)
{
    struct Case {
        const char *text;
        int value;
    };
    const Case cases[] = {
        {"850", 850},
        {"  42abc", 42},
        {"\t+7", 7},
        {"-12", -12},
        {"abc", 0},
        {"", 0},
        {"- 5", 0},
        {"1 200", 1},
        {"0030", 30},
        {"2147483647", INT_MAX},
        {"99999999999", INT_MAX},
        {"-99999999999", INT_MIN},
    };
    for (const Case &c : cases)
        EXPECT_EQ(LeadingNumber::Parse(QString::fromLatin1(c.text)), c.value) << c.text;
}

TEST(LeadingNumber, FindTellsTextWithoutANumberFromZero)
{
    struct Case {
        const char *text;
        std::optional<int> value;
    };
    const Case cases[] = {
        {"0", 0},
        {"-0", 0},
        {" 12 dB", 12},
        {"\r\n-20", -20},
        {"+", std::nullopt},
        {"-", std::nullopt},
        {"", std::nullopt},
        {"dB 12", std::nullopt},
        {"+ 3", std::nullopt},
        {"1234567", 1234567},
        {"-2147483648", INT_MIN},
        {"2147483648", INT_MAX},
    };
    for (const Case &c : cases)
        EXPECT_EQ(LeadingNumber::Find(QString::fromLatin1(c.text)), c.value) << c.text;
}

TEST(LeadingNumber, OnlyAsciiDigitsCount)
{
    // An Arabic-Indic five is a digit to Unicode, not to atoi.
    EXPECT_EQ(LeadingNumber::Find(QString::fromUtf8("\u0665")), std::nullopt);
    EXPECT_EQ(LeadingNumber::Find(QString::fromUtf8("7\u0665")), 7);
    // A no-break space is no blank either.
    EXPECT_EQ(LeadingNumber::Find(QString::fromUtf8("\u00a09")), std::nullopt);
}
}  // namespace
