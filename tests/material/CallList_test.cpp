// Call list files: which lines are calls, comments and repeats, and the one
// message for an empty, unreadable or faulty file.

#include "material/pileup/CallList.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(CallList, PlausibleCalls)
{
    // After its last digit a call here has from one letter (N0A) to four (JA1ABCD), and slash
    // parts may stand on either side.
    for (const char *call : {"K1ABC", "W1AW", "N0A", "9A1A", "3DA0RU", "VP2EAB", "E51ABC", "4U1UN", "2E0ABC",
                             "DL/K1ABC", "K1ABC/P", "KH6/W1AW/QRP", "JA1ABCD"})
        EXPECT_TRUE(calllist::IsPlausibleCall(call)) << call;
    // TEST has no digit, K1 has nothing after its digit, 1ABC has nothing before it, and a slash
    // at either end leaves an empty part. K1ABCDE has five letters after the digit, one more than
    // JA1ABCD above.
    for (const char *call :
         {"", "TEST", "K1", "1ABC", "K1ABC/", "/K1ABC", "K1-ABC", "KK", "K1ABCDE", "K1AB1", "K7?", "DL1ÄBC", "12345"})
        EXPECT_FALSE(calllist::IsPlausibleCall(QString::fromUtf8(call))) << call;
}

TEST(CallList, CommentsBlanksCaseAndRepeats)
{
    QString error;
    const std::optional<QStringList> calls = calllist::Parse(
        QString::fromUtf8("\xEF\xBB\xBF# Super check partial, 2026\r\nk1abc\r\n\r\n  W1AW   # the league\r\n"
                          "dl/k1abc/p\nK1ABC\n9a1a"),
        "calls.txt", &error);
    ASSERT_TRUE(calls.has_value()) << error.toStdString();
    EXPECT_EQ(*calls, (QStringList{"K1ABC", "W1AW", "DL/K1ABC/P", "9A1A"}));
}

TEST(CallList, FaultsNameTheFileAndLine)
{
    struct Case {
        const char *text;
        QString error;
    };
    for (const Case &c : {
             Case{"", "calls.txt, line 1: the file lists no calls"},
             Case{"# only a comment\n\n", "calls.txt, line 1: the file lists no calls"},
             Case{"K1ABC\nK1ABC JOHN\n", "calls.txt, line 2: \"K1ABC JOHN\" is not one call (one call a line)"},
             Case{"K1ABC\n\n# c\nhello\nW1AW\n", "calls.txt, line 4: \"HELLO\" is not a callsign"},
             Case{"!!Order!!,Call,Name\n", "calls.txt, line 1: \"!!ORDER!!,CALL,NAME\" is not a callsign"},
         }) {
        QString error;
        EXPECT_FALSE(calllist::Parse(QString::fromUtf8(c.text), "calls.txt", &error).has_value()) << c.text;
        EXPECT_EQ(error, c.error);
    }
}

TEST(CallList, LoadReadsAFileAndRefusesWhatIsNotOne)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The file is closed when the lambda returns, so its bytes are written out before Load opens
    // it. A failed ASSERT_TRUE here leaves the lambda, not the test.
    auto write = [&](const QString &name, const QByteArray &bytes) {
        QFile file(dir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    };
    write("good.txt", "K1ABC\nW1AW\n");
    write("bad.txt", "K1ABC\nNOCALL\n");
    // One byte over the limit and nothing but comment text, so without the size check the message
    // would be that the file lists no calls.
    write("big.txt", QByteArray(calllist::kMaxFileBytes + 1, '#'));
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder"));

    QString error;
    const std::optional<QStringList> good = calllist::Load(dir.filePath("good.txt"), &error);
    ASSERT_TRUE(good.has_value());
    EXPECT_EQ(*good, (QStringList{"K1ABC", "W1AW"}));

    struct Case {
        QString name;
        QString error;
    };
    for (const Case &c :
         {Case{"bad.txt", "bad.txt, line 2: \"NOCALL\" is not a callsign"},
          Case{"big.txt", "big.txt: larger than 4 MiB, not a call list"},
          Case{"missing.txt", "missing.txt: cannot be read"}, Case{"folder", "folder: cannot be read"}}) {
        // Cleared so that a refusal that sets no message cannot be compared with text left by the
        // case before.
        error.clear();
        EXPECT_FALSE(calllist::Load(dir.filePath(c.name), &error).has_value()) << c.name.toStdString();
        EXPECT_EQ(error, c.error);
    }
}

}  // namespace

namespace {
// What is not text is refused as a whole, and the message quotes what it
// shows of a line readably.
TEST(CallList, Utf16BinaryAndLongLinesAreNoCalls)
{
    struct Case {
        const char *name;
        QByteArray bytes;
        QString error;
    };
    // The length is given because the bytes contain NULs, where a plain C string would end. An
    // octal escape takes at most three digits, so \0001 is a NUL followed by the character 1.
    const QByteArray utf16le("\xFF\xFEK\0001\000A\000B\000C\000\n\000", 14);
    const QByteArray utf16be("\xFE\xFF\000K\0001\000A\000B\000C\000\n", 14);
    for (const Case &c : {
             Case{"UTF-16LE", utf16le, "calls.txt, line 1: the file is not UTF-8 or ASCII text (UTF-16 or binary)"},
             Case{"UTF-16BE", utf16be, "calls.txt, line 1: the file is not UTF-8 or ASCII text (UTF-16 or binary)"},
             Case{"NUL bytes", QByteArray("K1ABC\n") + QByteArray(65536, '\0'),
                  "calls.txt, line 1: the file is not UTF-8 or ASCII text (UTF-16 or binary)"},
             Case{"control bytes", "K1ABC\n\x1b[31mK2ABC\x07\n",
                  "calls.txt, line 2: \"\\x1B[31MK2ABC\\x07\" is not a callsign"},
             // 60 characters of message at most: 57 of the line and "..."
             Case{"long line", QByteArray("K1ABC\n") + QByteArray(5000, 'Q') + "\n",
                  "calls.txt, line 2: \"" + QString(57, QChar('Q')) + "...\" is not a callsign"},
         }) {
        SCOPED_TRACE(c.name);
        QString error;
        EXPECT_FALSE(calllist::Parse(QString::fromUtf8(c.bytes), "calls.txt", &error).has_value());
        EXPECT_EQ(error, c.error);
    }
}

// The learner's own call: sendable, though it need not look like a callsign.
TEST(CallList, UsableMyCalls)
{
    for (const char *call : {"TEST", "K1ABC", "DL/K1ABC/P", "A", "123456789012"})
        EXPECT_TRUE(calllist::IsUsableMyCall(call)) << call;
    // The check does not fold case, so k1abc is refused. Twelve characters pass above and thirteen
    // fail here.
    for (const char *call :
         {"", "/", "//", "K1ABC/", "/K1ABC", "DL//K1ABC", "k1abc", "K1 ABC", "1234567890123", "K1ÄBC"})
        EXPECT_FALSE(calllist::IsUsableMyCall(QString::fromUtf8(call))) << call;
}
}  // namespace
