#pragma once
// The effective speeds offered for each speed.
//
// 1. Row r belongs to the speed 15 + 5 x r (15..80); a speed picks the row
//    speed / 5 - 3. Its entries, zeros left out, are the effective-speed list,
//    starting with the speed itself.
// 2. A speed without a row (85 and 90 from the speed list, or any stored value
//    outside 15..84) is offered alone; no row outside the table is ever read.
//
// The numbers of the controls' texts are read by LeadingNumber.

#include <QString>
#include <QStringList>

class EffSpeedTable {
public:
    static constexpr int RowCount = 14;
    static constexpr int ColumnCount = 8;

    // The row of a speed, or -1 when the table has none for it.
    static int RowForSpeed(int speedWpm);
    // The entry at (row, column); 0 marks an empty place.
    static int Entry(int row, int column);
    // The texts of the effective-speed list for a speed, in list order.
    static QStringList ListTexts(int speedWpm);
};
