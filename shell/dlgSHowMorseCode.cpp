/*
 * Paints a fixed-size chart of characters and their Morse codes as dots and dashes. Columns looks
 * up each character and feeds both the constructor, which turns the entries into a text for screen
 * readers, and paintEvent, which draws them afresh on every repaint. Neither keeps a copy, so a
 * change made in Columns reaches the picture and the spoken description alike.
 */
#include "shell/dlgSHowMorseCode.h"

#include "engine/MorseTable.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>

namespace {
constexpr int kPictureWidth = 518;
constexpr int kPictureHeight = 234;
constexpr int kMargin = 10;
}  // namespace

dlgSHowMorseCode::dlgSHowMorseCode(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Morse Code"));
    setObjectName(QStringLiteral("MorseTableDialog"));
    setModal(false);
    QString description;
    for (const auto &column : Columns())
        for (const auto &[label, code] : column)
            description += label + QLatin1Char(' ') + code + QLatin1Char('\n');
    setAccessibleName(QStringLiteral("Morse Code"));
    setAccessibleDescription(description);
    setFixedSize(kPictureWidth + 2 * kMargin, kPictureHeight + 2 * kMargin);
}

std::vector<std::vector<dlgSHowMorseCode::Entry>> dlgSHowMorseCode::Columns()
{
    const MorseTable table(MorseTable::Kind::Transmitter);
    auto entry = [&table](char32_t ch, const QString &label) {
        // A character the table lacks gets an empty code: its row keeps the label and shows no
        // marks.
        const std::string code = table.Lookup(static_cast<int32_t>(ch)).value_or(std::string());
        return Entry{label, QString::fromStdString(code)};
    };
    std::vector<std::vector<Entry>> columns(5);
    for (char c = 'A'; c <= 'X'; ++c)
        columns[(c - 'A') / 8].push_back(entry(static_cast<char32_t>(c), QString(QLatin1Char(c))));
    columns[3] = {entry(U'Y', QStringLiteral("Y")),      entry(U'Z', QStringLiteral("Z")),
                  entry(U'.', QStringLiteral("Period")), entry(U',', QStringLiteral("Comma")),
                  entry(U'?', QStringLiteral("?")),      entry(U'/', QStringLiteral("/")),
                  entry(U'@', QStringLiteral("@"))};
    for (char c = '1'; c <= '9'; ++c)
        columns[4].push_back(entry(static_cast<char32_t>(c), QString(QLatin1Char(c))));
    columns[4].push_back(entry(U'0', QStringLiteral("0")));
    return columns;
}

void dlgSHowMorseCode::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRect picture(kMargin, kMargin, kPictureWidth, kPictureHeight);
    p.fillRect(picture, Qt::white);
    p.setPen(Qt::black);
    p.drawRect(picture.adjusted(0, 0, -1, -1));

    QFont labelFont = font();
    labelFont.setBold(true);
    labelFont.setPixelSize(13);
    p.setFont(labelFont);

    const auto columns = Columns();
    // One width for each column that Columns returns, as the loop indexes them together; they add
    // up to 4 * 92 + 150 = 518, the picture's width.
    static constexpr int kColumnWidths[] = {92, 92, 92, 150, 92};
    // (234 - 8) / 10 = 22 pixels a row, enough for the ten digits: the last row ends at 6 + 10 *
    // 22 = 226.
    const int rowHeight = (kPictureHeight - 8) / 10;
    for (std::size_t c = 0; c < columns.size(); ++c) {
        int x0 = picture.left() + 6;
        for (std::size_t k = 0; k < c; ++k)
            x0 += kColumnWidths[k];
        int labelWidth = 0;
        for (const auto &entry : columns[c])
            labelWidth = std::max(labelWidth, p.fontMetrics().horizontalAdvance(entry.first));
        for (std::size_t r = 0; r < columns[c].size(); ++r) {
            const int y = picture.top() + 6 + static_cast<int>(r) * rowHeight;
            const auto &[label, code] = columns[c][r];
            p.setPen(Qt::black);
            p.drawText(QRect(x0, y, labelWidth, rowHeight), Qt::AlignLeft | Qt::AlignVCenter, label);
            // The code as dots and dashes.
            p.setPen(Qt::NoPen);
            p.setBrush(Qt::black);
            qreal x = x0 + labelWidth + 7;
            const qreal cy = y + rowHeight / 2.0;
            // A dot takes 5 pixels and a gap of 2, a dash 10 and a gap of 3. Any mark other than
            // '.' is drawn as a dash.
            for (QChar mark : code) {
                if (mark == QLatin1Char('.')) {
                    p.drawEllipse(QPointF(x + 2.5, cy), 2.5, 2.5);
                    x += 7;
                } else {
                    p.drawRect(QRectF(x, cy - 2, 10, 4));
                    x += 13;
                }
            }
        }
    }
}
