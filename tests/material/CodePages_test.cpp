// The code page tables: Windows-1252 and code page 437.

#include "material/CodePages.h"

#include <QStringDecoder>
#include <gtest/gtest.h>

#include <set>

namespace {

TEST(CodePagesTest, AnsiKnownValues)
{
    EXPECT_EQ(codepages::FromAnsi(0x41), u'A');
    EXPECT_EQ(codepages::FromAnsi(0x80), u'\u20AC');
    EXPECT_EQ(codepages::FromAnsi(0x8A), u'\u0160');
    EXPECT_EQ(codepages::FromAnsi(0x96), u'\u2013');
    EXPECT_EQ(codepages::FromAnsi(0x9F), u'\u0178');
    // Windows-1252 leaves 0x81 undefined. It maps to the control character of the same value, so
    // that each byte still has its own character and can be converted back.
    EXPECT_EQ(codepages::FromAnsi(0x81), u'\u0081');
    EXPECT_EQ(codepages::FromAnsi(0xA0), u'\u00A0');
    EXPECT_EQ(codepages::FromAnsi(0xE9), u'\u00E9');
    EXPECT_EQ(codepages::FromAnsi(0xFF), u'\u00FF');
}

TEST(CodePagesTest, AnsiRoundTripsEveryByteAndRefusesTheRest)
{
    // Two bytes sharing a character could not both survive the round trip; the set names the
    // second of such a pair.
    std::set<char16_t> seen;
    for (int b = 0; b < 256; ++b) {
        const char16_t unit = codepages::FromAnsi(static_cast<uint8_t>(b));
        EXPECT_TRUE(seen.insert(unit).second) << b;
        EXPECT_EQ(codepages::ToAnsi(unit), b);
    }
    // U+0080 and U+009F have no byte because 0x80 and 0x9F are taken by U+20AC and U+0178. U+2554
    // exists in code page 437 only.
    for (char16_t unit : {u'\u0080', u'\u009F', u'\u4E2D', u'\u0100', u'\uFFFD', u'\u2554'}) {
        EXPECT_EQ(codepages::ToAnsi(unit), -1) << int(unit);
        EXPECT_EQ(codepages::ToAnsiOrQuestionMark(unit), '?');
    }
}

TEST(CodePagesTest, OemKnownValues)
{
    EXPECT_EQ(codepages::FromOem(0x01), u'\u0001');  // controls stay controls
    EXPECT_EQ(codepages::FromOem(0x7F), u'\u007F');
    EXPECT_EQ(codepages::FromOem(0x80), u'\u00C7');
    EXPECT_EQ(codepages::FromOem(0x81), u'\u00FC');
    EXPECT_EQ(codepages::FromOem(0x9E), u'\u20A7');
    EXPECT_EQ(codepages::FromOem(0xB0), u'\u2591');
    EXPECT_EQ(codepages::FromOem(0xC9), u'\u2554');
    EXPECT_EQ(codepages::FromOem(0xE1), u'\u00DF');
    EXPECT_EQ(codepages::FromOem(0xE3), u'\u03C0');
    EXPECT_EQ(codepages::FromOem(0xFE), u'\u25A0');
    EXPECT_EQ(codepages::FromOem(0xFF), u'\u00A0');
    std::set<char16_t> seen;
    for (int b = 0; b < 256; ++b)
        EXPECT_TRUE(seen.insert(codepages::FromOem(static_cast<uint8_t>(b))).second) << b;
}

// Where Qt carries ICU converters, both tables must agree with them.
TEST(CodePagesTest, TablesAgreeWithTheSystemConverters)
{
    for (const auto &[name, oem] : {std::pair{"windows-1252", false}, std::pair{"IBM437", true}}) {
        QStringDecoder decoder(name);
        // Skipping returns from the test, so no further table is compared after a missing
        // converter.
        if (!decoder.isValid())
            GTEST_SKIP() << "no converter for " << name;
        for (int b = 0x20; b < 256; ++b) {
            // 1252's undefined bytes; 437's 0xE6, which Windows reads as the micro
            // sign and ICU as the Greek mu.
            if (b == 0x7F || (!oem && (b == 0x81 || b == 0x8D || b == 0x8F || b == 0x90 || b == 0x9D)) ||
                (oem && b == 0xE6))
                continue;
            const char byte = static_cast<char>(b);
            // decode gives a lazy result that refers to the byte; storing it as a QString converts
            // it while the byte is still alive.
            const QString expected = decoder.decode(QByteArrayView(&byte, 1));
            const char16_t ours = oem ? codepages::FromOem(uint8_t(b)) : codepages::FromAnsi(uint8_t(b));
            ASSERT_EQ(expected.size(), 1) << name << " " << b;
            EXPECT_EQ(expected[0].unicode(), ours) << name << " byte " << b;
        }
    }
}

TEST(CodePagesTest, DecodeWholeRuns)
{
    // The casts are needed where char is signed, since braces refuse a narrowing constant. The
    // zero byte shows that the length, not a terminator, ends the run.
    const char bytes[] = {'H', char(0xE9), char(0x80), 0, 'x'};
    // QChar(0) is added separately because fromUtf8 on a plain literal stops at the first zero
    // byte.
    EXPECT_EQ(codepages::DecodeAnsi(bytes, 5), QString::fromUtf8("H\xC3\xA9\xE2\x82\xAC") + QChar(0) + u'x');
    const char oem[] = {char(0x81), char(0xC9)};
    EXPECT_EQ(codepages::DecodeOem(oem, 2), QString::fromUtf8("\xC3\xBC\xE2\x95\x94"));
}

}  // namespace
