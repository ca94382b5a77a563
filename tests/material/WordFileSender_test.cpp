/*
 * Sends word files by menu command and checks the sound, the screen and the final state. A file
 * goes into the Word Files folder, Scan lists it, and the command number of its list entry tells
 * the sender what to play. That order matters, since a file written after the scan has no entry,
 * and one removed after it still has. In contrast to plain text files, line ends add no pause
 * here, so words on neighbouring lines run together unless a space stands between them.
 */
#include "material/WordFileSender.h"

#include "material/PracticeFileLists.h"
#include "support/SenderFixture.h"

#include <unistd.h>

namespace {
class WordFileSenderTest : public SenderFixture {
protected:
    // Writes one word file, lists the folder and chooses the file's item.
    void SendWords(const QByteArray &content, const QString &name = QStringLiteral("words.txt"))
    {
        // The folder must hold exactly one file after the scan, so a test cannot call this twice
        // with different names. A failed ASSERT leaves only this helper, and the test goes on to
        // its own checks.
        WriteFile(QStringLiteral("Word Files/") + name, content);
        lists.Scan();
        ASSERT_EQ(lists._arrWordFiles.size(), 1);
        sender.OnSendWordsRange(int(lists._arrWordFiles[0].iCommand));
    }
    void ExpectIdle() const
    {
        EXPECT_FALSE(session._bSending);
        EXPECT_EQ(view.Activity(), QStringLiteral("Idle"));
    }

    // Declared before the sender, whose initializer uses it, because members are built in order of
    // declaration.
    PracticeFileLists lists;
    WordFileSender sender{session, lists};
};

// Sound and screen are kept apart because they can differ: for the bytes A, 0xE9, B, # the sound
// is AB, while the pane shows all four characters, with the accented letter in capitals.
struct WordsCase {
    const char *name;
    QByteArray content;
    QString sent;   // as played: characters, a space per word pause
    QString upper;  // the sent text on screen at the end
};

class WordFileSenderCases : public WordFileSenderTest, public ::testing::WithParamInterface<WordsCase> {};

TEST_P(WordFileSenderCases, SendsTheFileAsItsLinesRunTogether)
{
    SendWords(GetParam().content);
    EXPECT_EQ(Sent(), GetParam().sent);
    EXPECT_EQ(view.upper, GetParam().upper);
    EXPECT_EQ(view.lower, QString());
    ExpectIdle();
    // Holds for the empty file too: a run that sent nothing still leaves the session marked as
    // uncompared.
    EXPECT_FALSE(session._bCompared);
}

// The names become part of the test names, so they must be unique and free of spaces. The literal
// with \xe9 is split in two because B is a hex digit and would otherwise be read as part of the
// escape.
INSTANTIATE_TEST_SUITE_P(Lines, WordFileSenderCases,
                         ::testing::Values(WordsCase{"LineEndAddsNoSpace", "THE QUICK\nBROWN FOX\n",
                                                     "THE QUICKBROWN FOX", "THE QUICKBROWN FOX"},
                                           WordsCase{"CrLfLineEnds", "THE QUICK\r\nBROWN FOX\r\n", "THE QUICKBROWN FOX",
                                                     "THE QUICKBROWN FOX"},
                                           WordsCase{"TrailingSpaceSeparatesLines", "CQ \nDE\n", "CQ DE", "CQ DE"},
                                           WordsCase{"EmptyLineEndsTheFile", "CQ\n\nTEST\n", "CQ", "CQ"},
                                           WordsCase{"EmptyFirstLineSendsNothing", "\nCQ\n", "", ""},
                                           WordsCase{"LowerCaseIsSentAndShownInCapitals", "cq test", "CQ TEST",
                                                     "CQ TEST"},
                                           WordsCase{"CharactersOutsideTheTableAreShownOnly",
                                                     "A\xe9"
                                                     "B#\n",
                                                     "AB", QStringLiteral("A\u00c9B#")},
                                           WordsCase{"EmptyFile", "", "", ""}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(WordFileSenderTest, StatusNamesTheFileWhileSending)
{
    QStringList seen;
    // Samples the status only during sending, so the first entry is the file's status and not an
    // Idle from before. The name has two spaces and two dots to show that it is displayed
    // unshortened.
    view.onPump = [&] {
        if (session._bSending)
            seen << view.Activity();
    };
    SendWords("AB\n", QStringLiteral("my  words.v2.txt"));
    ASSERT_FALSE(seen.isEmpty());
    EXPECT_EQ(seen.first(), QStringLiteral("Send Words File (my  words.v2.txt)"));
    EXPECT_EQ(Sent(), QStringLiteral("AB"));
    ExpectIdle();
}

TEST_F(WordFileSenderTest, StopDuringAWordFinishesTheCharacterAndKeepsTheLastShownText)
{
    // The fifth character is the S of TEST. The pane still reads "CQ " because the word broken off
    // had not been shown yet, although three of its letters were heard.
    StopAfterCharacters(5);
    SendWords("CQ TEST DE W1AW\nMORE\n");
    EXPECT_EQ(Sent(), QStringLiteral("CQ TES"));
    EXPECT_EQ(view.upper, QStringLiteral("CQ "));
    ExpectIdle();
    EXPECT_TRUE(session._bMustStop);
}

TEST_F(WordFileSenderTest, UncomparedTextAnsweredNoChangesNothing)
{
    session._bCompared = false;
    messages.answer = IMessageBox::No;
    view.upper = QStringLiteral("OLD");
    SendWords("CQ\n");
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, QStringLiteral("You Havent compared!\r\nContinue?"));
    EXPECT_EQ(messages.shown[0].caption, QStringLiteral("Morse Trainer"));
    EXPECT_EQ(view.upper, QStringLiteral("OLD"));
    EXPECT_TRUE(audio.buffers.empty());
    EXPECT_TRUE(view.activities.isEmpty());
}

TEST_F(WordFileSenderTest, UnknownCommandSendsNothing)
{
    WriteFile(QStringLiteral("Word Files/a.txt"), "CQ\n");
    lists.Scan();
    // Only one file is listed, and the other tests reach theirs with 10, so 11 belongs to no
    // entry.
    sender.OnSendWordsRange(11);
    EXPECT_TRUE(audio.buffers.empty());
    EXPECT_TRUE(view.activities.isEmpty());
    EXPECT_FALSE(session._bSending);
}

TEST_F(WordFileSenderTest, AFileThatVanishedEndsQuietlyWithIdle)
{
    WriteFile(QStringLiteral("Word Files/gone.txt"), "CQ\n");
    lists.Scan();
    // Removed after the scan, so the command still finds its entry and the failure comes at
    // opening.
    QFile::remove(QStringLiteral("Word Files/gone.txt"));
    sender.OnSendWordsRange(10);
    EXPECT_TRUE(audio.buffers.empty());
    EXPECT_TRUE(messages.shown.empty());
    ExpectIdle();
}

TEST_F(WordFileSenderTest, AnUnreadableFileEndsQuietlyWithIdle)
{
    // Root can read the file whatever its permissions, so the open would succeed and the test
    // would prove nothing.
    if (geteuid() == 0)
        GTEST_SKIP() << "file permissions do not bind the superuser";
    WriteFile(QStringLiteral("Word Files/locked.txt"), "CQ\n");
    QFile::setPermissions(QStringLiteral("Word Files/locked.txt"), QFileDevice::Permissions());
    lists.Scan();
    sender.OnSendWordsRange(10);
    EXPECT_TRUE(audio.buffers.empty());
    ExpectIdle();
}

TEST_F(WordFileSenderTest, NonAsciiFileNameIsOpened)
{
    SendWords("SOS\n", QStringLiteral("Übungswörter ÆØÅ.txt"));
    EXPECT_EQ(Sent(), QStringLiteral("SOS"));
    ExpectIdle();
}

TEST_F(WordFileSenderTest, BinaryFileEndsWithoutHarm)
{
    QByteArray bytes;
    // 7919 is odd, so every 256 steps produce each byte value once, line feeds and NULs included;
    // 4096 bytes make 16 such rounds. The stop at 200 characters bounds the run.
    for (int i = 0; i < 4096; ++i)
        bytes.append(char((i * 7919 + 13) % 256));
    StopAfterCharacters(200);
    SendWords(bytes, QStringLiteral("program.bin"));
    ExpectIdle();
}

TEST_F(WordFileSenderTest, HugeSingleLineFileStopsOnRequest)
{
    StopAfterCharacters(30);
    // Three mebibytes without a line end: the stop has to work inside a line, and exactly 30 tones
    // show that nothing more was queued after it.
    SendWords(QByteArray(3 * 1024 * 1024, 'E'), QStringLiteral("huge.txt"));
    EXPECT_EQ(ToneBuffers(), 30);
    ExpectIdle();
}
}  // namespace
