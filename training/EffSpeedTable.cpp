// The effective-speed table.
//
// 1. The table is constant; RowForSpeed maps a speed to its row and refuses
//    speeds whose row would fall outside it.
// 2. ListTexts turns a row into list texts, or offers a speed without a row
//    on its own (nothing for speeds below 1, which no list holds).

#include "training/EffSpeedTable.h"

namespace {
constexpr int kTable[EffSpeedTable::RowCount][EffSpeedTable::ColumnCount] = {
    {15, 13, 11, 9, 7, 5, 0, 0},     {20, 17, 15, 12, 10, 7, 5, 0},    {25, 21, 18, 15, 9, 6, 0, 0},
    {30, 26, 22, 18, 15, 11, 7, 0},  {35, 30, 26, 21, 17, 13, 9, 4},   {40, 35, 30, 25, 20, 15, 10, 5},
    {45, 39, 33, 28, 22, 16, 11, 7}, {50, 43, 37, 31, 25, 18, 12, 6},  {55, 48, 41, 34, 27, 20, 13, 6},
    {60, 52, 45, 37, 30, 22, 15, 7}, {65, 56, 48, 40, 32, 24, 16, 8},  {70, 61, 52, 43, 35, 26, 17, 8},
    {75, 65, 56, 46, 37, 28, 18, 9}, {80, 70, 60, 50, 40, 30, 20, 10},
};
}  // namespace

int EffSpeedTable::RowForSpeed(int speedWpm)
{
    const int row = speedWpm / 5 - 3;
    return (row >= 0 && row < RowCount) ? row : -1;
}

int EffSpeedTable::Entry(int row, int column)
{
    if (row < 0 || row >= RowCount || column < 0 || column >= ColumnCount)
        return 0;
    return kTable[row][column];
}

QStringList EffSpeedTable::ListTexts(int speedWpm)
{
    QStringList texts;
    const int row = RowForSpeed(speedWpm);
    if (row < 0) {
        if (speedWpm > 0)
            texts << QString::number(speedWpm);
        return texts;
    }
    for (int column = 0; column < ColumnCount; ++column) {
        if (kTable[row][column] != 0)
            texts << QString::number(kTable[row][column]);
    }
    return texts;
}
