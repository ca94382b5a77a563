// A line of a file quoted in a message: escaped where it does not print, cut
// where it is long.
#include "material/QuotedLine.h"

#include <gtest/gtest.h>

namespace {
// The cut rule in numbers: 60 characters pass whole, while 61 keep their first 57 and gain three
// dots, which makes 60 again. An escape is kept whole or dropped: for the NULs a 29th would need
// 58 places where 57 are left, so that result ends at 59.
TEST(QuotedLine, ControlCharactersAreEscapedAndLongLinesCut)
{
    struct Case {
        const char *name;
        QString line;
        QString shown;
    };
    const QString nuls(65536, QChar(0));
    for (const Case &c : {
             // NUL and U+0085 are appended as QChar, since fromUtf8 ends a C string at its first
             // NUL and a lone 0x85 byte is not valid UTF-8.
             Case{"plain", QStringLiteral("field rst 599"), QStringLiteral("field rst 599")},
             Case{"tab, CR, LF, NUL", QString::fromUtf8("a\tb\rc\nd") + QChar(0), QStringLiteral("a\\tb\\rc\\nd\\0")},
             Case{"other controls", QString::fromUtf8("\x1b[0m\x7f") + QChar(0x85),
                  QStringLiteral("\\x1B[0m\\x7F\\x85")},
             Case{"letters of other scripts print", QString::fromUtf8("Ärger Ωmega 日本"),
                  QString::fromUtf8("Ärger Ωmega 日本")},
             Case{"a byte-order mark and a bidi override", QString(QChar(0xFEFF)) + "x" + QChar(0x202E),
                  QStringLiteral("\\u{FEFF}x\\u{202E}")},
             Case{"a lone surrogate", QString(QChar(0xD800)) + "y", QStringLiteral("\\u{D800}y")},
             Case{"a pair stays whole", QString::fromUtf8("\xF0\x9F\x98\x80"), QString::fromUtf8("\xF0\x9F\x98\x80")},
             // 64 KiB of NULs: 28 escapes (56 characters), then "..."
             Case{"64 KiB of NUL bytes", nuls, QString(QStringLiteral("\\0")).repeated(28) + QStringLiteral("...")},
             Case{"exactly the limit", QString(60, QChar('x')), QString(60, QChar('x'))},
             Case{"one over the limit", QString(61, QChar('x')), QString(57, QChar('x')) + QStringLiteral("...")},
             Case{"an escape that does not fit at the end", QString(59, QChar('x')) + QChar(0),
                  QString(57, QChar('x')) + QStringLiteral("...")},
         }) {
        // The rows share one body, so this trace is what tells which row failed.
        SCOPED_TRACE(c.name);
        const QString shown = quotedline::Readable(c.line);
        EXPECT_EQ(shown, c.shown);
        EXPECT_LE(shown.size(), quotedline::kMaxChars);
    }
}
}  // namespace
