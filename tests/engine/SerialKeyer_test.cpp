/*
 * Drives a SerialKeyer over a recording line and a fake clock, then checks which line changes it
 * made and when. A test opens a port, sets a speed, keys a character through a PreciseTimer and
 * compares the logged events with the Morse timing worked out from the dot length. Keyer, timer
 * and log share the one fake clock, so event times and elapsed times can be compared to hundredths
 * of a millisecond. Tests that key several characters or open twice note the log size first and
 * judge the events after it.
 */
#include "engine/PreciseTimer.h"
#include "engine/SerialKeyer.h"
#include "support/FakeClock.h"
#include "support/RecordingSerialLine.h"

#include <gtest/gtest.h>

namespace {
using Event = RecordingSerialLine::Event;

class SerialKeyerTest : public ::testing::Test {
protected:
    // The list names the ports the recording line offers: ttyUSB0 and ttyS3 open, while a name
    // outside it, such as ttyACM7 below, makes OpenPort fail.
    SerialKeyerTest()
        : keyer(std::make_unique<RecordingSerialLine>(&log, &clock,
                                                      QStringList{QStringLiteral("ttyUSB0"), QStringLiteral("ttyS3")}))
    {
    }

    // The kinds of the line changes since event index from, as "R+", "D-"...
    std::string Changes(std::size_t from) const
    {
        // Each change is followed by a space, the last one too, so the expected strings end in a
        // space.
        std::string out;
        for (std::size_t i = from; i < log.events.size(); ++i) {
            const Event &e = log.events[i];
            switch (e.kind) {
            case Event::Open: out += "O(" + e.port.toStdString() + ")"; break;
            case Event::Close: out += "C"; break;
            case Event::Rts: out += e.asserted ? "R+" : "R-"; break;
            case Event::Dtr: out += e.asserted ? "D+" : "D-"; break;
            }
            out += ' ';
        }
        return out;
    }

    // The log and the clock are declared before the keyer because its line holds pointers to both;
    // members are destroyed in reverse order, so they outlive it.
    RecordingSerialLine::Log log;
    FakeClock clock;
    SerialKeyer keyer;
};
}  // namespace

TEST_F(SerialKeyerTest, SpeedSetsEveryPeriod)
{
    EXPECT_EQ(keyer.SpeedDotMs(), 60);
    EXPECT_EQ(keyer.WordGapMs(), 420);
    // The dot is 1200 ms divided by the speed, cut to whole milliseconds: 1200 / 35 = 34.28 gives
    // 34. The other periods are multiples of the cut dot, so the word gap is 7 * 34 = 238, not
    // 240. Zero and negative speeds count as 1, which also avoids a division by zero.
    const struct {
        int speed, dot, dash, charGap, wordGap;
    } cases[] = {
        {90, 13, 39, 52, 91},        {35, 34, 102, 136, 238},      {15, 80, 240, 320, 560},
        {0, 1200, 3600, 4800, 8400}, {-3, 1200, 3600, 4800, 8400},
    };
    for (const auto &c : cases) {
        keyer.SetSpeed(c.speed);
        EXPECT_EQ(keyer.SpeedDotMs(), c.dot) << c.speed;
        EXPECT_EQ(keyer.DashMs(), c.dash);
        EXPECT_EQ(keyer.ElementGapMs(), c.dot);
        EXPECT_EQ(keyer.CharGapMs(), c.charGap);
        EXPECT_EQ(keyer.WordGapMs(), c.wordGap);
    }
}

TEST_F(SerialKeyerTest, LineChoiceFollowsTheFirstThreeCharacters)
{
    // Opening logs three events, the open and both lines released, so the events of the next call
    // start at index 3.
    EXPECT_TRUE(keyer.OpenPort(QStringLiteral("ttyUSB0"), QStringLiteral("DTR")));
    EXPECT_TRUE(keyer.KeysDtr());
    EXPECT_EQ(Changes(0), "O(ttyUSB0) R- D- ");
    // Choosing the same port again releases it first.
    EXPECT_TRUE(keyer.OpenPort(QStringLiteral("ttyUSB0"), QStringLiteral("RTS")));
    EXPECT_FALSE(keyer.KeysDtr());
    EXPECT_EQ(Changes(3), "R- D- C O(ttyUSB0) R- D- ");
    // Lower case, other words and short names keep the previous choice.
    for (const char *line : {"dtr", "CW", "DT", "", "DTR with"}) {
        // Each round starts from RTS, set by the last call of the round before, so a name that is
        // not recognised must leave RTS in place.
        keyer.OpenPort(QStringLiteral("ttyS3"), QString::fromLatin1(line));
        EXPECT_EQ(keyer.KeysDtr(), QByteArray(line).startsWith("DTR")) << line;
        keyer.OpenPort(QStringLiteral("ttyS3"), QStringLiteral("RTS"));
    }
}

TEST_F(SerialKeyerTest, NoCwAndMissingPortsHoldNoPort)
{
    keyer.OpenPort(QStringLiteral("ttyUSB0"), QStringLiteral("RTS"));
    const std::size_t before = log.events.size();
    // The "No CW" choice succeeds without a port and still takes over the line choice, here DTR.
    EXPECT_TRUE(keyer.OpenPort(QStringLiteral("No CW"), QStringLiteral("DTR")));
    EXPECT_FALSE(keyer.HasPort());
    EXPECT_TRUE(keyer.KeysDtr());
    EXPECT_EQ(Changes(before), "R- D- C ");  // released, nothing opened
    EXPECT_FALSE(keyer.OpenPort(QStringLiteral("ttyACM7"), QStringLiteral("RTS")));
    EXPECT_FALSE(keyer.HasPort());

    // At the starting dot of 60 ms, E takes one dot plus two released dots, 60 + 120 = 180 ms,
    // even with no port to switch.
    PreciseTimer timer(&clock);
    const std::size_t events = log.events.size();
    const int64_t start = clock.Peek();
    EXPECT_TRUE(keyer.KeyChar('E', timer));  // the waits still run
    EXPECT_EQ(log.events.size(), events);
    EXPECT_NEAR(static_cast<double>(clock.Peek() - start) / 1e6, 180, 0.05);
}

TEST_F(SerialKeyerTest, KeysEachElementWithTwoDotsOfReleasedLine)
{
    keyer.OpenPort(QStringLiteral("ttyUSB0"), QStringLiteral("DTR"));
    keyer.SetSpeed(30);  // dot 40 ms
    PreciseTimer timer(&clock);
    const std::size_t before = log.events.size();
    const int64_t start = clock.Peek();
    EXPECT_TRUE(keyer.KeyChar('n', timer));  // "-."
    EXPECT_EQ(Changes(before), "D+ D- D+ D- ");
    // With a 40 ms dot the dash ends at 120, two released dots bring the next element to 200, and
    // it ends at 240. Two more released dots follow the last element, so the call returns at 320.
    const double expected[] = {0, 120, 200, 240};
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(static_cast<double>(log.events[before + i].atNs - log.events[before].atNs) / 1e6, expected[i],
                    0.05);
    EXPECT_NEAR(static_cast<double>(clock.Peek() - start) / 1e6, 320, 0.05);

    // Characters outside the keyer table key nothing and take no time.
    for (int code : std::initializer_list<int>{morse::ProsignAR, morse::ProsignK, ' ', 233}) {
        const int64_t t = clock.Peek();
        EXPECT_FALSE(keyer.KeyChar(static_cast<uint16_t>(code), timer)) << code;
        EXPECT_EQ(clock.Peek(), t);
    }
    EXPECT_EQ(log.events.size(), before + 4);
}

namespace {
// A line whose every change takes as long as a USB adapter's bus transfer.
class SlowLine : public RecordingSerialLine {
public:
    SlowLine(Log *log, FakeClock *clock, int64_t costNs)
        : RecordingSerialLine(log, clock), _clock(clock), _costNs(costNs)
    {
    }
    void SetRts(bool asserted) override
    {
        // The change is recorded before the clock advances, so the logged time is the moment the
        // change began and not when the transfer ended.
        RecordingSerialLine::SetRts(asserted);
        _clock->Advance(_costNs);
    }

private:
    FakeClock *_clock;
    int64_t _costNs;
};
}  // namespace

TEST(SerialKeyerTiming, SlowLineChangesDoNotStretchTheElements)
{
    RecordingSerialLine::Log log;
    FakeClock clock;
    SerialKeyer keyer(std::make_unique<SlowLine>(&log, &clock, 900000));
    ASSERT_TRUE(keyer.OpenPort(QStringLiteral("ttyUSB0"), QStringLiteral("RTS")));
    keyer.SetSpeed(90);  // dot 13 ms
    PreciseTimer timer(&clock);
    const std::size_t before = log.events.size();
    const int64_t start = clock.Peek();
    ASSERT_TRUE(keyer.KeyChar('K', timer));  // "-.-"
    // Stops here if a change is missing, since the loop below indexes six events.
    ASSERT_EQ(log.events.size(), before + 6);
    // Each change begins on its due time; the element after the last one too.
    const double due[] = {0, 39, 65, 78, 104, 143};
    for (int i = 0; i < 6; ++i)
        EXPECT_NEAR(static_cast<double>(log.events[before + i].atNs - log.events[before].atNs) / 1e6, due[i], 0.01)
            << i;
    EXPECT_NEAR(static_cast<double>(clock.Peek() - start) / 1e6, 169, 0.01);
}
