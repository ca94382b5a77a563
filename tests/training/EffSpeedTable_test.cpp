#include "training/EffSpeedTable.h"

#include <gtest/gtest.h>

#include <climits>

namespace {
TEST(EffSpeedTable, ListsOfSpeedsWithARow)
{
    struct Case {
        int speed;
        QStringList texts;
    };
    const Case cases[] = {
        {15, {"15", "13", "11", "9", "7", "5"}},
        {25, {"25", "21", "18", "15", "9", "6"}},
        {30, {"30", "26", "22", "18", "15", "11", "7"}},
        {35, {"35", "30", "26", "21", "17", "13", "9", "4"}},
        {80, {"80", "70", "60", "50", "40", "30", "20", "10"}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(EffSpeedTable::ListTexts(c.speed), c.texts) << c.speed;
}

TEST(EffSpeedTable, EveryRowStartsWithItsSpeedAndNeverOffersMore)
{
    for (int row = 0; row < EffSpeedTable::RowCount; ++row) {
        const int speed = 15 + 5 * row;
        EXPECT_EQ(EffSpeedTable::RowForSpeed(speed), row);
        EXPECT_EQ(EffSpeedTable::Entry(row, 0), speed);
        for (int column = 1; column < EffSpeedTable::ColumnCount; ++column)
            EXPECT_LT(EffSpeedTable::Entry(row, column), speed);
    }
}

TEST(EffSpeedTable, SpeedsWithoutARowAreOfferedAlone)
{
    for (int speed : {85, 90, 14, 100, 5})
        EXPECT_EQ(EffSpeedTable::ListTexts(speed), QStringList{QString::number(speed)}) << speed;
    EXPECT_EQ(EffSpeedTable::RowForSpeed(85), -1);
    EXPECT_EQ(EffSpeedTable::RowForSpeed(90), -1);
    EXPECT_EQ(EffSpeedTable::RowForSpeed(-40), -1);
    EXPECT_TRUE(EffSpeedTable::ListTexts(0).isEmpty());
    EXPECT_EQ(EffSpeedTable::Entry(14, 0), 0);
    EXPECT_EQ(EffSpeedTable::Entry(-1, 0), 0);
}

TEST(EffSpeedTable, ParseLeadingIntReadsLikeAtoi)
{
    struct Case {
        const char *text;
        int value;
    };
    const Case cases[] = {
        {"850", 850},   {"  42abc", 42},  {"\t+7", 7},     {"-12", -12},      {"abc", 0},
        {"", 0},        {"- 5", 0},       {"1 200", 1},    {"0030", 30},      {"2147483647", INT_MAX},
        {"99999999999", INT_MAX},         {"-99999999999", INT_MIN},
    };
    for (const Case &c : cases)
        EXPECT_EQ(EffSpeedTable::ParseLeadingInt(QString::fromLatin1(c.text)), c.value) << c.text;
}
}  // namespace
