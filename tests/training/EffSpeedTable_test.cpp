/*
 * Checks a fixed table of 14 speeds, 15 to 80 in steps of 5, against figures written out here. A
 * speed is turned into a row, and a row and a column into an entry, with zeros filling the rows
 * that have fewer than eight. The list of texts is the row's entries up to the first zero. A
 * positive speed without a row gets -1 as its row and a list of just itself.
 */
#include "training/EffSpeedTable.h"

#include <gtest/gtest.h>

#include <climits>

namespace {
TEST(EffSpeedTable, EveryRowAsTheChartGivesIt)
{
    // The chart's 14 rows in full, zeros included; a list offers the entries
    // up to the first zero.
    const struct {
        int speed;
        int entries[8];
    } rows[] = {
        {15, {15, 13, 11, 9, 7, 5, 0, 0}},     {20, {20, 17, 15, 12, 10, 7, 5, 0}},
        {25, {25, 21, 18, 15, 9, 6, 0, 0}},    {30, {30, 26, 22, 18, 15, 11, 7, 0}},
        {35, {35, 30, 26, 21, 17, 13, 9, 4}},  {40, {40, 35, 30, 25, 20, 15, 10, 5}},
        {45, {45, 39, 33, 28, 22, 16, 11, 7}}, {50, {50, 43, 37, 31, 25, 18, 12, 6}},
        {55, {55, 48, 41, 34, 27, 20, 13, 6}}, {60, {60, 52, 45, 37, 30, 22, 15, 7}},
        {65, {65, 56, 48, 40, 32, 24, 16, 8}}, {70, {70, 61, 52, 43, 35, 26, 17, 8}},
        {75, {75, 65, 56, 46, 37, 28, 18, 9}}, {80, {80, 70, 60, 50, 40, 30, 20, 10}},
    };
    // Both sizes are asserted first because the loops below use 14 and 8 as plain numbers.
    ASSERT_EQ(EffSpeedTable::RowCount, 14);
    ASSERT_EQ(EffSpeedTable::ColumnCount, 8);
    for (int row = 0; row < 14; ++row) {
        SCOPED_TRACE(rows[row].speed);
        EXPECT_EQ(EffSpeedTable::RowForSpeed(rows[row].speed), row);
        QStringList texts;
        bool ended = false;
        for (int column = 0; column < 8; ++column) {
            const int entry = rows[row].entries[column];
            EXPECT_EQ(EffSpeedTable::Entry(row, column), entry) << "column " << column;
            // Once set, ended stays set, so 15 lists six texts and 35, which has no zero, lists
            // eight.
            ended = ended || entry == 0;
            if (!ended)
                texts << QString::number(entry);
        }
        EXPECT_EQ(EffSpeedTable::ListTexts(rows[row].speed), texts);
    }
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
    // Zero gets an empty list, not the text 0.
    EXPECT_TRUE(EffSpeedTable::ListTexts(0).isEmpty());
    // Row 14 is one past the last; a row outside the table answers 0.
    EXPECT_EQ(EffSpeedTable::Entry(14, 0), 0);
    EXPECT_EQ(EffSpeedTable::Entry(-1, 0), 0);
}
}  // namespace
