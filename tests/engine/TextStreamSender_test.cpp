#include "engine/CWTransmitter.h"
#include "engine/TextStreamSender.h"
#include "support/RecordingAudioDevice.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <string>

namespace {
// An engine on a recording device at 8000 Hz, 40 WPM, effective 20.
struct RecordedEngine {
    RecordedEngine() : engine(std::make_unique<RecordingAudioDevice>(&log), nullptr, nullptr)
    {
        engine.SetParameters(40, 20, 700);
        engine.IniSoundCard(8000, QStringLiteral("Speakers"));
    }
    RecordingAudioDevice::Log log;
    CWTransmitter engine;
};

// What the text must produce: characters and word pauses (' ') in order.
void SendExpected(CWTransmitter &engine, const std::string &plan)
{
    for (char c : plan) {
        if (c == ' ')
            engine.SendPause(7 * (1200 / 20));
        else
            engine.SendCharacter(static_cast<unsigned char>(c));
    }
}

struct Case {
    std::string text;
    std::string plan;
};
const Case kCases[] = {
    {"Hello world\n\nMore\n", "Hello world "},  // an empty line ends the text
    {"AB\r\nC", "AB C "},                       // CR dropped; a last line without LF is sent
    {"AB\r\n\r\nC", "AB "},                     // a line of only CR is empty
    {"A  B\n", "A  B "},                        // every space is a pause
    {std::string("A\0B\n\0\nC", 8), "AB  C "},  // NUL counts towards the line, sends nothing
    {"\nABC", ""},
    {"", ""},
    {"\xC3\xA9t\xE9\n", "t "},  // bytes without a code are skipped
    {"#E#\n", "E "},
};
}  // namespace

TEST(TextStreamSender, SendsByTheRulesOfATextFile)
{
    testenv::EnterTestMode();
    for (const Case &c : kCases) {
        SCOPED_TRACE(testing::PrintToString(c.text));
        RecordedEngine expected;
        SendExpected(expected.engine, c.plan);
        for (std::size_t piece : {std::size_t{1}, std::size_t{3}, c.text.size() + 1}) {
            RecordedEngine actual;
            TextStreamSender sender(actual.engine);
            EXPECT_EQ(sender.WordPauseMs(), 420);
            for (std::size_t at = 0; at < c.text.size(); at += piece)
                sender.Feed(c.text.data() + at, std::min(piece, c.text.size() - at));
            sender.Finish();
            EXPECT_TRUE(sender.Ended());
            EXPECT_EQ(actual.log.buffers, expected.log.buffers) << "pieces of " << piece;
        }
    }
}

TEST(TextStreamSender, StopsReadingAtTheEmptyLine)
{
    RecordedEngine e;
    TextStreamSender sender(e.engine);
    EXPECT_TRUE(sender.Feed("E\n", 2));
    EXPECT_FALSE(sender.Feed("\nT", 2));
    EXPECT_FALSE(sender.Feed("T", 1));
    sender.Finish();
    EXPECT_EQ(e.log.buffers.size(), 2u);  // E and its line pause
    EXPECT_EQ(sender.CharactersSent(), 1u);
}
