// 1. Characters are escaped one by one (surrogate pairs stay together) and
//    added while the output stays within kMaxChars; the first one that does
//    not fit cuts the line back to the pieces that leave room for "..." and
//    ends it so, without looking at the rest.
#include "material/QuotedLine.h"

namespace quotedline {

namespace {
QString Hex(char32_t c, int digits)
{
    return QString::number(uint(c), 16).toUpper().rightJustified(digits, QLatin1Char('0'));
}

// The escape of c, or nothing when c prints as itself.
QString Escaped(char32_t c)
{
    switch (c) {
    case U'\0': return QStringLiteral("\\0");
    case U'\t': return QStringLiteral("\\t");
    case U'\r': return QStringLiteral("\\r");
    case U'\n': return QStringLiteral("\\n");
    default: break;
    }
    if (c < 0x20 || (c >= 0x7F && c < 0xA0))
        return QStringLiteral("\\x") + Hex(c, 2);
    if (c < 0x7F)
        return QString();
    if ((c >= 0xD800 && c <= 0xDFFF) || !QChar::isPrint(c))
        return QStringLiteral("\\u{") + Hex(c, 4) + QLatin1Char('}');
    return QString();
}
}  // namespace

QString Readable(const QString &text)
{
    static const QString kCut = QStringLiteral("...");
    QString out;
    qsizetype fits = -1;  // the length of out that still leaves room for the cut mark
    for (qsizetype i = 0; i < text.size();) {
        char32_t c = text.at(i).unicode();
        qsizetype units = 1;
        if (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text.at(i), text.at(i + 1));
            units = 2;
        }
        QString piece = Escaped(c);
        if (piece.isEmpty())
            piece = text.mid(i, units);
        if (out.size() + piece.size() > kMaxChars - kCut.size() && fits < 0)
            fits = out.size();
        if (out.size() + piece.size() > kMaxChars)
            return out.left(fits) + kCut;  // far too long: the rest is not looked at
        out += piece;
        i += units;
    }
    return out;
}

}  // namespace quotedline
