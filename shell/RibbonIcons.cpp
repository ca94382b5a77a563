/*
 * Draws the ribbon's pictures in code and finds them by key. ForCommand and ForPanel look up the
 * key of a row or panel and pass it to ForKey; Drawn then searches the painters first and the
 * style's standard pictures second, and WithGreyedForm adds the disabled look. Every painter works
 * on the same 32 x 32 canvas, which Painted renders at both icon sizes. Nothing is cached here, so
 * each call paints anew.
 */
#include "shell/RibbonIcons.h"

#include "training/RibbonCommands.h"

#include <QApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QStyle>
#include <cmath>
#include <functional>
#include <string_view>

namespace {
using Draw = std::function<void(QPainter &)>;

// Draws on a 32 x 32 canvas, scaled to each size.
QIcon Painted(const Draw &draw)
{
    QIcon icon;
    // At 16 px the scale is 0.5, so a 2 unit pen comes out 1 px wide. Each size is painted for
    // itself, which keeps edges sharper than shrinking one picture.
    for (int size : {16, 32}) {
        QPixmap pixmap(size, size);
        // A new QPixmap has undefined contents, so it must be cleared before painting.
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(size / 32.0, size / 32.0);
        draw(p);
        // The painter has to let go of the pixmap before the icon takes it.
        p.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

const QColor kBlue(40, 96, 170);
const QColor kGreen(40, 150, 70);
const QColor kRed(200, 50, 45);
const QColor kInk(60, 60, 60);
const QColor kPaper(250, 250, 245);
// Slightly see-through white, for outlines that keep dark shapes visible on a dark panel.
const QColor kRim(255, 255, 255, 210);

// Draws a sheet with its top right corner cut off and the given number of text lines. Lines are 4
// apart from y = 12, so four end at y = 24; a fifth, at 28, would touch the bottom edge at 29.
void Page(QPainter &p, int lines)
{
    p.setPen(QPen(kInk, 1.5));
    p.setBrush(kPaper);
    QPainterPath path;
    path.moveTo(7, 3);
    path.lineTo(20, 3);
    path.lineTo(26, 9);
    path.lineTo(26, 29);
    path.lineTo(7, 29);
    path.closeSubpath();
    p.drawPath(path);
    p.setPen(QPen(kBlue, 2));
    for (int i = 0; i < lines; ++i)
        p.drawLine(11, 12 + 4 * i, 22, 12 + 4 * i);
}

// Draws a row of dots and dashes from x = 3, centred on height y. A '.' is a dot and any other
// character a dash. A dot is 4 wide and a dash 10, each followed by a gap of 3, so ".-" covers 3
// to 7 and 10 to 20. The painter is left with no pen and with this colour as its brush; callers
// that draw on must set their own.
void MorseMarks(QPainter &p, int y, const char *code, const QColor &colour)
{
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    qreal x = 3;
    for (const char *c = code; *c; ++c) {
        if (*c == '.') {
            p.drawEllipse(QRectF(x, y - 2, 4, 4));
            x += 7;
        } else {
            p.drawRoundedRect(QRectF(x, y - 2, 10, 4), 2, 2);
            x += 13;
        }
    }
}

void Letter(QPainter &p, const QString &text, const QColor &colour, int px = 20)
{
    QFont f = QApplication::font();
    f.setBold(true);
    // The size is in canvas units and shrinks with the painter's scale: 20 becomes 10 px in the
    // small icon.
    f.setPixelSize(px);
    p.setFont(f);
    p.setPen(colour);
    p.drawText(QRect(0, 0, 32, 32), Qt::AlignCenter, text);
}

// A dark letter with a pale rim, so it reads on light and dark panels alike.
void RimmedLetter(QPainter &p, const QString &text, const QColor &colour, int px)
{
    QFont f = QApplication::font();
    f.setBold(true);
    f.setPixelSize(px);
    const QFontMetricsF fm(f);
    QPainterPath path;
    // addText wants the baseline, not the top. With ascent 22 and descent 6 the baseline is (32 +
    // 22 - 6) / 2 = 24, so the letter's box runs from 2 to 30, centred.
    path.addText(QPointF((32 - fm.horizontalAdvance(text)) / 2, (32 + fm.ascent() - fm.descent()) / 2), f, text);
    // The rim is stroked first, 1.5 units to each side of the outline; the fill then covers its
    // inner half and leaves the outer half showing.
    p.setPen(QPen(kRim, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawPath(path);
}

// The look of a command nobody can use now: grey, and faint on any panel.
QPixmap Greyed(const QPixmap &pixmap)
{
    // This format is one QRgb per pixel with colour not multiplied by alpha, so the loop can
    // change the two independently.
    QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const int grey = qGray(line[x]);
            // Alpha drops to three tenths: an opaque pixel goes from 255 to 76, and transparent
            // ones stay transparent.
            line[x] = qRgba(grey, grey, grey, qAlpha(line[x]) * 3 / 10);
        }
    }
    return QPixmap::fromImage(image);
}

// Every size of the icon with its greyed form for the disabled state.
QIcon WithGreyedForm(const QIcon &icon)
{
    // An unknown key stays a null icon, so callers can still tell that there is no picture.
    if (icon.isNull())
        return icon;
    QIcon result;
    for (int size : {16, 32}) {
        const QPixmap normal = icon.pixmap(size, size);
        result.addPixmap(normal, QIcon::Normal);
        // Without a pixmap for the disabled state, Qt would let the style derive one, and the look
        // would vary with the style.
        result.addPixmap(Greyed(normal), QIcon::Disabled);
    }
    return result;
}

void Speaker(QPainter &p)
{
    p.setPen(QPen(kInk, 1.5));
    p.setBrush(kBlue);
    QPolygonF body;
    body << QPointF(4, 12) << QPointF(10, 12) << QPointF(17, 5) << QPointF(17, 27) << QPointF(10, 20) << QPointF(4, 20);
    p.drawPolygon(body);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(kBlue, 2));
    // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock. From -60
    // degrees over 120, both sound waves open to the right.
    p.drawArc(QRectF(14, 9, 10, 14), -60 * 16, 120 * 16);
    p.drawArc(QRectF(14, 5, 16, 22), -60 * 16, 120 * 16);
}

// The painters, by the picture keys the command rows and panels name.
struct Painter {
    const char *key;
    // A plain function pointer, so the lambdas in the table must not capture anything.
    void (*paint)(QPainter &);
};
// Searched from the top, and the first equal key wins. Within a painter later shapes cover earlier
// ones, so backgrounds come first.
const Painter kPainters[] = {
    {"start",
     [](QPainter &p) {
         p.setPen(Qt::NoPen);
         p.setBrush(kGreen);
         p.drawPolygon(QPolygonF() << QPointF(8, 4) << QPointF(28, 16) << QPointF(8, 28));
     }},
    {"stop",
     [](QPainter &p) {
         p.setPen(Qt::NoPen);
         p.setBrush(kRed);
         p.drawRoundedRect(QRectF(6, 6, 20, 20), 3, 3);
     }},
    {"page-tick",
     [](QPainter &p) {
         Page(p, 4);
         p.setPen(QPen(kGreen, 3.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
         p.drawPolyline(QPolygonF() << QPointF(14, 22) << QPointF(19, 27) << QPointF(30, 14));
     }},
    {"page", [](QPainter &p) { Page(p, 4); }},
    {"page-words",
     [](QPainter &p) {
         // No text lines, which leaves the sheet blank for the letter.
         Page(p, 0);
         Letter(p, QStringLiteral("W"), kBlue, 14);
     }},
    {"speech",
     [](QPainter &p) {
         p.setPen(QPen(kInk, 1.5));
         p.setBrush(QColor(210, 228, 250));
         p.drawRoundedRect(QRectF(2, 4, 18, 12), 4, 4);
         p.setBrush(QColor(220, 245, 215));
         p.drawRoundedRect(QRectF(12, 16, 18, 12), 4, 4);
     }},
    {"speaker", [](QPainter &p) { Speaker(p); }},
    {"page-cross",
     [](QPainter &p) {
         Page(p, 0);
         p.setPen(QPen(kRed, 3, Qt::SolidLine, Qt::RoundCap));
         p.drawLine(11, 11, 22, 24);
         p.drawLine(22, 11, 11, 24);
     }},
    {"morse-table",
     [](QPainter &p) {
         p.setPen(QPen(kInk, 1.5));
         p.setBrush(kPaper);
         p.drawRect(QRectF(2, 3, 28, 26));
         MorseMarks(p, 10, ".-", kInk);
         MorseMarks(p, 16, "-...", kInk);
         MorseMarks(p, 22, "-.-.", kInk);
     }},
    {"antenna",
     [](QPainter &p) {
         // The mast is drawn twice, first broad and pale, then narrow and dark: 5.5 against 2.5
         // leaves a rim of 1.5 on each side.
         for (const QPen &pen :
              {QPen(kRim, 5.5, Qt::SolidLine, Qt::RoundCap), QPen(kInk, 2.5, Qt::SolidLine, Qt::RoundCap)}) {
             p.setPen(pen);
             p.drawLine(16, 10, 16, 30);
             p.drawLine(16, 14, 9, 30);
             p.drawLine(16, 14, 23, 30);
         }
         p.setPen(QPen(kBlue, 2));
         p.setBrush(Qt::NoBrush);
         // 30 to 150 degrees, an arc centred on the top; the larger one below spans 35 to 145.
         p.drawArc(QRectF(10, 3, 12, 12), 30 * 16, 120 * 16);
         p.drawArc(QRectF(5, -1, 22, 20), 35 * 16, 110 * 16);
     }},
    {"info",
     [](QPainter &p) {
         p.setPen(Qt::NoPen);
         p.setBrush(kBlue);
         p.drawEllipse(QRectF(3, 3, 26, 26));
         Letter(p, QStringLiteral("i"), Qt::white, 20);
     }},
    {"font-larger",
     [](QPainter &p) {
         // 24 here against 16 in the smaller-font picture, so the letters differ as well as the
         // plus and minus signs.
         RimmedLetter(p, QStringLiteral("A"), kInk, 24);
         p.setPen(QPen(kGreen, 3));
         p.drawLine(24, 6, 30, 6);
         p.drawLine(27, 3, 27, 9);
     }},
    {"font-smaller",
     [](QPainter &p) {
         RimmedLetter(p, QStringLiteral("A"), kInk, 16);
         p.setPen(QPen(kRed, 3));
         p.drawLine(24, 6, 30, 6);
     }},
    // shown on the tab row, light or dark: a white disc with a blue rim
    {"help",
     [](QPainter &p) {
         p.setPen(QPen(kBlue, 2.5));
         p.setBrush(Qt::white);
         p.drawEllipse(QRectF(3, 3, 26, 26));
         Letter(p, QStringLiteral("?"), kBlue, 20);
     }},
    {"about",
     [](QPainter &p) {
         p.setPen(QPen(kBlue, 2.5));
         p.setBrush(Qt::white);
         p.drawEllipse(QRectF(3, 3, 26, 26));
         Letter(p, QStringLiteral("i"), kBlue, 20);
     }},
    {"live-update",
     [](QPainter &p) {
         p.setPen(QPen(kGreen, 3));
         p.setBrush(Qt::NoBrush);
         // Starts at the top and runs anticlockwise for three quarters, leaving the upper right
         // open. The arrowhead sits at the starting end, centred on y = 5 like the arc's top.
         p.drawArc(QRectF(5, 5, 22, 22), 90 * 16, 270 * 16);
         p.setPen(Qt::NoPen);
         p.setBrush(kGreen);
         p.drawPolygon(QPolygonF() << QPointF(14, 0) << QPointF(22, 5) << QPointF(14, 10));
     }},
    {"globe",
     [](QPainter &p) {
         p.setPen(QPen(kBlue, 2));
         p.setBrush(QColor(215, 232, 250));
         p.drawEllipse(QRectF(3, 3, 26, 26));
         p.setBrush(Qt::NoBrush);
         // The narrow ellipse serves as a meridian and the line below as the equator.
         p.drawEllipse(QRectF(10, 3, 12, 26));
         p.drawLine(3, 16, 29, 16);
     }},
    {"mail",
     [](QPainter &p) {
         p.setPen(QPen(kInk, 1.5));
         p.setBrush(kPaper);
         p.drawRect(QRectF(3, 8, 26, 18));
         p.drawPolyline(QPolygonF() << QPointF(3, 8) << QPointF(16, 19) << QPointF(29, 8));
         p.setPen(Qt::NoPen);
         p.setBrush(kRed);
         p.drawEllipse(QRectF(21, 1, 10, 10));
     }},
    {"person",
     [](QPainter &p) {
         p.setPen(Qt::NoPen);
         p.setBrush(kBlue);
         p.drawEllipse(QRectF(10, 3, 12, 12));
         p.drawRoundedRect(QRectF(5, 17, 22, 13), 6, 6);
     }},
    {"printer",
     [](QPainter &p) {
         p.setPen(QPen(kInk, 1.5));
         p.setBrush(kPaper);
         p.drawRect(QRectF(9, 3, 14, 10));
         p.setBrush(QColor(170, 170, 170));
         p.drawRoundedRect(QRectF(3, 12, 26, 12), 2, 2);
         p.setBrush(kPaper);
         // Drawn after the body so that the printed sheet lies over its lower edge.
         p.drawRect(QRectF(9, 20, 14, 9));
     }},
    {"code-chart",
     [](QPainter &p) {  // a code chart, and a loudspeaker
         p.setPen(QPen(kInk, 1));
         p.setBrush(Qt::white);
         p.drawRect(QRectF(2, 2, 20, 27));
         MorseMarks(p, 8, ".-", kInk);
         MorseMarks(p, 15, "-..", kInk);
         MorseMarks(p, 22, "-.-", kInk);
         p.setPen(Qt::NoPen);
         p.setBrush(kBlue);
         p.drawPolygon(QPolygonF(
             {QPointF(22, 14), QPointF(25, 14), QPointF(30, 9), QPointF(30, 27), QPointF(25, 22), QPointF(22, 22)}));
     }},
    {"straight-key",
     [](QPainter &p) {  // a straight key
         p.setPen(QPen(kInk, 1.5));
         p.setBrush(QColor(170, 170, 170));
         p.drawRoundedRect(QRectF(3, 24, 26, 5), 1, 1);
         p.setBrush(kBlue);
         p.drawRect(QRectF(6, 18, 20, 4));
         // The pale outline keeps the black knob visible on a dark panel.
         p.setPen(QPen(kRim, 1.5));
         p.setBrush(Qt::black);
         p.drawEllipse(QRectF(20, 10, 9, 7));
     }},
    {"pileup",
     [](QPainter &p) {  // three signals at three pitches, one picked out
         // Rows at y = 7, 16 and 25; the middle one has its own pattern and colour.
         for (int row = 0; row < 3; ++row)
             MorseMarks(p, 7 + 9 * row, row == 1 ? "-.-" : ".-.", row == 1 ? kRed : kBlue);
     }},
    {"listening-file",
     [](QPainter &p) {  // a file, with Morse on it and a loudspeaker
         p.setPen(QPen(kInk, 1));
         p.setBrush(Qt::white);
         p.drawRect(QRectF(9, 2, 20, 27));
         p.save();
         // MorseMarks starts at x = 3, so the shift puts the marks at 12, inside the sheet that
         // begins at 9. The restore is needed because the loudspeaker uses unshifted coordinates.
         p.translate(9, 0);
         MorseMarks(p, 8, ".-", kBlue);
         p.restore();
         p.setPen(Qt::NoPen);
         p.setBrush(kGreen);
         p.drawPolygon(QPolygonF(
             {QPointF(2, 17), QPointF(7, 17), QPointF(13, 12), QPointF(13, 30), QPointF(7, 25), QPointF(2, 25)}));
     }},
    {"stopwatch",
     [](QPainter &p) {  // a character heard, and a stopwatch
         MorseMarks(p, 7, "-.-", kBlue);
         p.setPen(QPen(kInk, 1.5));
         p.setBrush(Qt::white);
         p.drawEllipse(QRectF(9, 13, 16, 16));
         p.drawLine(QPointF(17, 13), QPointF(17, 10));
         p.setPen(QPen(kRed, 2));
         p.drawLine(QPointF(17, 21), QPointF(21, 16));
     }},
    {"bars",
     [](QPainter &p) {  // rising bars
         p.setPen(QPen(kInk, 1));
         p.setBrush(kGreen);
         int x = 4;
         for (int h : {8, 13, 18, 24}) {
             // Every bar stands on y = 29 and grows upwards: height 8 starts at 21 and height 24
             // at 5. Steps of 7 with a width of 5 leave gaps of 2.
             p.drawRect(QRectF(x, 29 - h, 5, h));
             x += 7;
         }
     }},
    // The collapsed panels' own pictures.
    {"cw-panel",
     [](QPainter &p) {
         MorseMarks(p, 10, "-.-.", kBlue);
         MorseMarks(p, 22, "--", kGreen);
     }},
    {"conditions-panel",
     [](QPainter &p) {  // a fading signal in noise
         p.setPen(QPen(kBlue, 2));
         QPainterPath wave;
         wave.moveTo(2, 16);
         // The swing shrinks from 9.5 at x = 2 to 2.5 at x = 30, which makes the signal fade to
         // the right.
         for (int x = 2; x <= 30; ++x)
             wave.lineTo(x, 16 + (10.0 - x / 4.0) * std::sin(x * 0.9));
         p.drawPath(wave);
         p.setPen(QPen(kRed, 1.5));
         // The heights come from arithmetic, not chance, so both sizes match: the four points lie
         // at y = 5, 9, 8 and 7.
         for (int x : {5, 12, 19, 26})
             p.drawPoint(QPointF(x, 5 + (x * 7) % 5));
     }},
    {"scoring-panel",
     [](QPainter &p) {  // a tick over a line of copy
         MorseMarks(p, 24, ".-..", kBlue);
         p.setPen(QPen(kGreen, 3));
         p.drawPolyline(QPolygonF({QPointF(6, 12), QPointF(13, 18), QPointF(26, 4)}));
     }},
    {"timing-panel",
     [](QPainter &p) {  // PARIS's first letters over a clock hand
         MorseMarks(p, 8, ".--.", kBlue);
         MorseMarks(p, 16, ".-", kGreen);
         p.setPen(QPen(kRed, 2));
         // The brush is still the green that MorseMarks left, so the clock face is filled with it.
         p.drawEllipse(QPointF(16, 24), 6, 6);
         p.drawLine(QPointF(16, 24), QPointF(16, 20));
     }},
    {"copying-panel",
     [](QPainter &p) {  // a line of copy under a closed lid
         MorseMarks(p, 24, "-.-.", kBlue);
         p.setPen(Qt::NoPen);
         p.setBrush(kGreen);
         p.drawRoundedRect(QRectF(4, 5, 24, 9), 2, 2);
     }},
};

// Pictures the style already has.
struct StandardPicture {
    const char *key;
    QStyle::StandardPixmap pixmap;
};
const StandardPicture kStandardPictures[] = {
    {"close", QStyle::SP_DialogCloseButton},
    {"new", QStyle::SP_FileIcon},
    {"open", QStyle::SP_DialogOpenButton},
    {"save", QStyle::SP_DialogSaveButton},
};

// Finds the picture for a key, or gives a null icon when neither table has it. The comparison is
// by content, as the key is a string_view.
QIcon Drawn(std::string_view key)
{
    for (const Painter &painter : kPainters)
        if (key == painter.key)
            return Painted(painter.paint);
    for (const StandardPicture &picture : kStandardPictures)
        if (key == picture.key)
            return QApplication::style()->standardIcon(picture.pixmap);
    return QIcon();
}

}  // namespace

namespace ribbonicons {
QIcon ForKey(std::string_view key)
{
    return WithGreyedForm(Drawn(key));
}

QIcon ForCommand(int id)
{
    const ribboncommands::Command *row = ribboncommands::Find(id);
    // An id without a row gives a null icon.
    return row ? ForKey(row->icon) : QIcon();
}

QIcon ForPanel(const QString &panelName)
{
    // The converted name lives only until this statement ends, so the pointer is good for the
    // lookup alone.
    const ribboncommands::Panel *panel = ribboncommands::FindPanel(panelName.toUtf8().constData());
    return panel ? ForKey(panel->icon) : QIcon();
}

QIcon ApplicationIcon()
{
    // Painted directly without a greyed form, unlike the pictures that go through ForKey.
    return Painted([](QPainter &p) {
        // A pale rim keeps the mark apart from a blue application button.
        p.setPen(QPen(kRim, 2));
        p.setBrush(kBlue);
        p.drawRoundedRect(QRectF(1, 1, 30, 30), 6, 6);
        MorseMarks(p, 12, "-.-", Qt::white);
        MorseMarks(p, 21, ".-.", QColor(255, 210, 80));
    });
}
}  // namespace ribbonicons
