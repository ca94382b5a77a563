// The Morse table's picture is drawn from the transmitter table in five columns.
#include "engine/MorseTable.h"
#include "shell/dlgSHowMorseCode.h"
#include "support/GuiTestEnvironment.h"
#include "support/MorseCodes.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>
#include <map>

// Checks the Morse table dialog from two sides: the column data that Columns() returns, and the
// pixels of a real dialog. The first test pins which label stands where, and the second compares
// each code with the chart in support/MorseCodes.h. The environment registered here supplies the
// QApplication, without which the last test could not build its widget.
static auto *const gui = ::testing::AddGlobalTestEnvironment(new guitest::GuiTestEnvironment);

namespace {
QStringList Labels(const std::vector<dlgSHowMorseCode::Entry> &column)
{
    QStringList labels;
    for (const auto &entry : column)
        labels << entry.first;
    return labels;
}

TEST(MorseTableDialog, ColumnsHoldTheCharactersInTheirArrangement)
{
    const auto columns = dlgSHowMorseCode::Columns();
    ASSERT_EQ(columns.size(), 5u);
    EXPECT_EQ(Labels(columns[0]), (QStringList{"A", "B", "C", "D", "E", "F", "G", "H"}));
    EXPECT_EQ(Labels(columns[1]), (QStringList{"I", "J", "K", "L", "M", "N", "O", "P"}));
    EXPECT_EQ(Labels(columns[2]), (QStringList{"Q", "R", "S", "T", "U", "V", "W", "X"}));
    EXPECT_EQ(Labels(columns[3]), (QStringList{"Y", "Z", "Period", "Comma", "?", "/", "@"}));
    EXPECT_EQ(Labels(columns[4]), (QStringList{"1", "2", "3", "4", "5", "6", "7", "8", "9", "0"}));
}

TEST(MorseTableDialog, EveryCodeShownIsTheChartsCode)
{
    std::map<QString, QString> chart;
    for (const morsecodes::Code &c : morsecodes::kCharacters)
        chart[QString::fromLatin1(c.label)] = QString::fromLatin1(c.symbols);
    // The dialog spells out two labels, so the chart's "." and "," codes are copied to those names
    // before the lookup.
    chart[QStringLiteral("Period")] = chart[QStringLiteral(".")];
    chart[QStringLiteral("Comma")] = chart[QStringLiteral(",")];
    int shown = 0;
    for (const auto &column : dlgSHowMorseCode::Columns()) {
        for (const auto &[label, code] : column) {
            SCOPED_TRACE(label.toStdString());
            // Checked before operator[], which would insert an empty code for an unknown label.
            ASSERT_EQ(chart.count(label), 1u);
            EXPECT_EQ(code, chart[label]);
            ++shown;
        }
    }
    // 8 + 8 + 8 + 7 + 10 = 41, so an empty or shortened column cannot slip through the loop.
    EXPECT_EQ(shown, 41);
}

TEST(MorseTableDialog, IsAModelessWindowThatDrawsItsPicture)
{
    dlgSHowMorseCode dialog;
    EXPECT_FALSE(dialog.isModal());
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Morse Code"));
    const QImage picture = dialog.grab().toImage();
    int dark = 0;
    // Reads every second pixel both ways, about a quarter of the picture.
    for (int y = 0; y < picture.height(); y += 2)
        for (int x = 0; x < picture.width(); x += 2)
            dark += qGray(picture.pixel(x, y)) < 64;
    EXPECT_GT(dark, 500) << "letters and their dots and dashes are drawn";
}
}  // namespace
