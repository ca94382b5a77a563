// The engine keying a transceiver: choice texts of every kind, and a real
// port (a pseudo-terminal) chosen, keyed, lost and given back.

#include "engine/CWTransmitter.h"
#include "engine/QtSerialLine.h"
#include "support/FakeClock.h"
#include "support/PseudoTerminal.h"
#include "support/RecordingAudioDevice.h"
#include "support/RecordingMessageBox.h"
#include "support/RecordingSerialCalls.h"
#include "support/RecordingSerialLine.h"
#include "support/TestEnvironment.h"

#include <QFile>
#include <QTemporaryDir>
#include <chrono>
#include <gtest/gtest.h>

namespace {
using Event = RecordingSerialLine::Event;
constexpr double kMs = 1e6;

struct ChoiceCase {
    const char *before;  // the choice made first
    QString choice;
    bool opened;           // IniSerial's result
    const char *openedAs;  // the name the line was asked to open; nullptr: none
    char keys;             // the line 'E' keys afterwards: 'R', 'D' or '-' (none)
};

QString Text(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

class ChoiceTextTest : public ::testing::Test {
protected:
    void SetUp() override { testenv::EnterTestMode(); }

    RecordingAudioDevice::Log audio;
    RecordingSerialLine::Log serial;
    FakeClock clock;
    RecordingMessageBox messages;
};

TEST_F(ChoiceTextTest, EveryTextSelectsSerialModeAndKeysOnlyWhatItNames)
{
    const ChoiceCase cases[] = {
        {"ttyUSB0 with DTR", Text("ttyUSB0 with RTS"), true, "ttyUSB0", 'R'},  // same port, other line
        {"ttyUSB0 with RTS", Text("ttyUSB0 with DTR"), true, "ttyUSB0", 'D'},
        {"ttyUSB0 with RTS", Text("ttyUSB0 with dtr"), true, "ttyUSB0", 'R'},  // lower case keeps the line
        {"ttyUSB0 with DTR", Text("ttyUSB0 with Rts"), true, "ttyUSB0", 'D'},
        {"ttyUSB0 with RTS", Text("   ttyUSB0   on    DTRX  and more words "), true, "ttyUSB0", 'D'},
        {"ttyUSB0 with RTS", Text("No TRX CW"), false, "No", '-'},
        {"ttyUSB0 with RTS", Text("ttyACM9 with DTR"), false, "ttyACM9", '-'},
        {"ttyUSB0 with RTS", Text(""), false, nullptr, '-'},
        {"ttyUSB0 with RTS", Text("      "), false, nullptr, '-'},
        {"ttyUSB0 with RTS", Text("ttyUSB0"), false, nullptr, '-'},
        {"ttyUSB0 with RTS", Text("ttyUSB0 with"), false, nullptr, '-'},
        {"ttyUSB0 with RTS", Text("ttyUSB0\twith\tDTR"), false, nullptr, '-'},  // one word
        {"ttyUSB0 with RTS", Text("ttyÜSB0 with DTR ✓"), false, "ttyÜSB0", '-'},
        {"ttyUSB0 with RTS", QStringLiteral("ttyUSB0") + QChar(0) + QStringLiteral(" with DTR"), false,
         nullptr /* checked below */, '-'},
        {"ttyUSB0 with RTS", QString(200000, QLatin1Char('x')) + QStringLiteral(" with DTR"), false,
         nullptr /* checked below */, '-'},
        {"ttyUSB0 with RTS", Text("../../dev/watchdog with DTR"), false, "../../dev/watchdog", '-'},
    };
    for (const ChoiceCase &c : cases) {
        SCOPED_TRACE(c.choice.left(60).toStdString());
        serial = {};
        CWTransmitter engine(std::make_unique<RecordingAudioDevice>(&audio),
                             std::make_unique<RecordingSerialLine>(&serial, &clock), &messages);
        engine.SetClock(&clock);
        engine.SetParameters(90, 90, 700);
        ASSERT_TRUE(engine.IniSerial(QString::fromUtf8(c.before)));

        const std::size_t from = serial.events.size();
        EXPECT_EQ(engine.IniSerial(c.choice), c.opened);
        EXPECT_TRUE(engine.IsSerialMode());
        EXPECT_EQ(serial.open, c.opened);
        // The port held before is given back, lines cleared, before anything else.
        ASSERT_GE(serial.events.size(), from + 3);
        EXPECT_EQ(serial.events[from + 2].kind, Event::Close);
        std::vector<QString> opens;
        for (std::size_t i = from; i < serial.events.size(); ++i)
            if (serial.events[i].kind == Event::Open)
                opens.push_back(serial.events[i].port);
        if (c.openedAs) {
            ASSERT_EQ(opens.size(), 1u);
            EXPECT_EQ(opens[0], QString::fromUtf8(c.openedAs));
        } else if (c.choice.size() > 1000 || c.choice.contains(QChar(0))) {
            ASSERT_EQ(opens.size(), 1u);  // a port of that name is asked for, and is not there
            EXPECT_EQ(opens[0], c.choice.left(c.choice.indexOf(QLatin1Char(' '))));
        } else {
            EXPECT_TRUE(opens.empty());
        }

        // 'E' at 90 WPM: 13 ms keyed, 26 released, then the character gap of 52.
        const std::size_t keyedFrom = serial.events.size();
        const int64_t start = clock.Peek();
        engine.SendCharacter('E');
        EXPECT_NEAR(static_cast<double>(clock.Peek() - start) / kMs, 91, 0.05);
        std::string keyed;
        for (std::size_t i = keyedFrom; i < serial.events.size(); ++i) {
            const Event &e = serial.events[i];
            keyed += e.kind == Event::Rts ? 'R' : e.kind == Event::Dtr ? 'D' : '?';
            keyed += e.asserted ? '+' : '-';
        }
        const std::string expected = c.keys == '-' ? std::string() : std::string({c.keys, '+', c.keys, '-'});
        EXPECT_EQ(keyed, expected);
        EXPECT_TRUE(messages.shown.empty());
    }
}

// A pseudo-terminal linked into a device folder stands in for a USB adapter.
class RealPortTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        testenv::EnterTestMode();
        ASSERT_TRUE(pty.IsValid());
        ASSERT_TRUE(dev.isValid());
        ASSERT_TRUE(QFile::link(pty.PortPath(), dev.filePath(QStringLiteral("ttyUSB0"))));
    }
    std::unique_ptr<CWTransmitter> Engine()
    {
        auto engine = std::make_unique<CWTransmitter>(std::make_unique<RecordingAudioDevice>(&audio),
                                                      std::make_unique<QtSerialLine>(dev.path()), &messages);
        engine->SetParameters(90, 90, 700);
        return engine;
    }
    bool PortIsFree()
    {
        QtSerialLine probe(dev.path());
        return probe.Open(QStringLiteral("ttyUSB0"));
    }
    // Sends a character on the steady clock and answers how long it took.
    static double TimedMs(CWTransmitter &engine, int code)
    {
        const auto start = std::chrono::steady_clock::now();
        engine.SendCharacter(code);
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    }

    PseudoTerminal pty;
    QTemporaryDir dev;
    RecordingAudioDevice::Log audio;
    RecordingMessageBox messages;
};

TEST_F(RealPortTest, TheChosenPortIsHeldUntilTheSoundCardIsChosen)
{
    auto engine = Engine();
    ASSERT_TRUE(engine->IniSerial(QStringLiteral("ttyUSB0 with RTS")));
    EXPECT_TRUE(engine->Keyer().HasPort());
    EXPECT_FALSE(PortIsFree());
    EXPECT_GE(TimedMs(*engine, 'T'), 39 + 26 + 52);

    // Choosing another line of the same port reopens it.
    ASSERT_TRUE(engine->IniSerial(QStringLiteral("ttyUSB0 with DTR")));
    EXPECT_TRUE(engine->Keyer().KeysDtr());
    EXPECT_FALSE(PortIsFree());

    engine->IniSoundCard(22050, QString());
    EXPECT_FALSE(engine->Keyer().HasPort());
    EXPECT_TRUE(PortIsFree());

    // A second program cannot take a port the engine holds.
    ASSERT_TRUE(engine->IniSerial(QStringLiteral("ttyUSB0 with RTS")));
    auto other = Engine();
    EXPECT_FALSE(other->IniSerial(QStringLiteral("ttyUSB0 with RTS")));
    EXPECT_TRUE(other->IsSerialMode());
    engine.reset();  // destruction gives the port back
    EXPECT_TRUE(PortIsFree());
    EXPECT_TRUE(messages.shown.empty());
}

// Unplugged mid-practice: the first line change that fails ends the keying
// of that character (nothing more of it is waited for), the port is given
// back, the loss is answered once, and later characters are timed without
// keying, as with no port.
TEST_F(RealPortTest, APortThatVanishesStopsKeyingAtTheFirstFailedChange)
{
    auto engine = Engine();
    ASSERT_TRUE(engine->IniSerial(QStringLiteral("ttyUSB0 with RTS")));
    EXPECT_GE(TimedMs(*engine, 'E'), 13 + 26 + 52);
    EXPECT_FALSE(engine->TakeSerialPortGone()) << "a port that only refuses line changes is not gone";
    pty.Hangup();  // unplugged
    EXPECT_LT(TimedMs(*engine, 'K'), 39 + 26 + 13) << "K was keyed on to its end";
    EXPECT_TRUE(engine->SerialPortLost());
    EXPECT_TRUE(engine->TakeSerialPortGone());
    EXPECT_FALSE(engine->TakeSerialPortGone());
    EXPECT_FALSE(engine->Keyer().HasPort());
    EXPECT_GE(TimedMs(*engine, 'E'), 13 + 26 + 52);
    EXPECT_GE(TimedMs(*engine, ' '), 91 + 52);
    EXPECT_FALSE(engine->IniSerial(QStringLiteral("ttyUSB0 with RTS")));  // gone now
    EXPECT_FALSE(engine->SerialPortLost());
    EXPECT_TRUE(messages.shown.empty());
}

// The real keying path down to the system's line changes, on a clock that
// moves only when read: each change is due at an exact time.
TEST_F(RealPortTest, TheRealLineChangesComeInOrderAndOnTime)
{
    struct LineCase {
        const char *choice;
        bool dtr;  // the line keyed
    } cases[] = {{"ttyUSB0 with RTS", false}, {"ttyUSB0 with DTR", true}};
    for (const LineCase &c : cases) {
        SCOPED_TRACE(c.choice);
        FakeClock clock;
        RecordingSerialCalls recorder(&clock);
        CWTransmitter engine(std::make_unique<RecordingAudioDevice>(&audio),
                             std::make_unique<QtSerialLine>(dev.path(), QStringLiteral("/sys"), recorder.Calls()),
                             &messages);
        engine.SetClock(&clock);
        engine.SetParameters(20, 20, 700);
        ASSERT_TRUE(engine.IniSerial(QString::fromUtf8(c.choice)));
        const auto &changes = recorder.log().changes;
        ASSERT_FALSE(changes.empty());
        EXPECT_FALSE(changes.back().rts);  // both released once the port is open
        EXPECT_FALSE(changes.back().dtr);

        // A at 20 WPM: keyed 60 ms, released 120, keyed 180, released 120,
        // then the character gap of 240.
        const std::size_t from = changes.size();
        const int64_t start = clock.Peek();
        engine.SendCharacter('A');
        const double totalMs = static_cast<double>(clock.Peek() - start) / kMs;
        EXPECT_NEAR(totalMs, 720, 0.05);
        ASSERT_EQ(changes.size(), from + 4);
        const double expectedMs[] = {0, 60, 180, 360};
        for (std::size_t i = 0; i < 4; ++i) {
            SCOPED_TRACE(i);
            const auto &change = changes[from + i];
            const bool keyed = i % 2 == 0;
            EXPECT_EQ(c.dtr ? change.dtr : change.rts, keyed);
            EXPECT_FALSE(c.dtr ? change.rts : change.dtr);  // the other line never moves
            EXPECT_NEAR(static_cast<double>(change.atNs - start) / kMs, expectedMs[i], 0.05);
        }

        // Choosing the sound card releases both lines, then gives the port back.
        const std::size_t callsFrom = recorder.log().calls.size();
        recorder.log().lines = TIOCM_RTS | TIOCM_DTR;  // as if stuck keyed
        engine.IniSoundCard(22050, QString());
        const auto &calls = recorder.log().calls;
        int cleared = -1, closed = -1;
        for (std::size_t i = callsFrom; i < calls.size(); ++i) {
            if (cleared < 0 && calls[i].name == "ioctl" && calls[i].request == TIOCMBIC)
                cleared = static_cast<int>(i);
            if (calls[i].name == "close")
                closed = static_cast<int>(i);
        }
        ASSERT_GE(cleared, 0);
        EXPECT_GT(closed, cleared);
        EXPECT_EQ(recorder.log().lines & (TIOCM_RTS | TIOCM_DTR), 0);
        EXPECT_TRUE(PortIsFree());
    }
}

TEST_F(RealPortTest, SlowLineChangesKeepEveryEdgeOnTheCharactersSchedule)
{
    // A line change that takes milliseconds (a USB adapter's bus transfer, or
    // the thread preempted inside the call): each change still begins when
    // it is due, counted from the character's first change, and the time
    // spent in the call is taken from the wait after it.
    for (const int64_t costNs : {900000LL, 3000000LL, 6000000LL}) {
        SCOPED_TRACE(costNs);
        FakeClock clock;
        RecordingSerialCalls recorder(&clock);
        SerialPortCalls calls = recorder.Calls();
        calls.ioctl = [noted = calls.ioctl, &clock, costNs](int fd, unsigned long request, void *arg) {
            const int result = noted(fd, request, arg);
            if (request == TIOCMBIS || request == TIOCMBIC)
                clock.Advance(costNs);
            return result;
        };
        CWTransmitter engine(std::make_unique<RecordingAudioDevice>(&audio),
                             std::make_unique<QtSerialLine>(dev.path(), QStringLiteral("/sys"), calls), &messages);
        engine.SetClock(&clock);
        engine.SetParameters(90, 90, 700);  // dot 13 ms
        ASSERT_TRUE(engine.IniSerial(QStringLiteral("ttyUSB0 with RTS")));
        const auto &changes = recorder.log().changes;
        const std::size_t from = changes.size();
        engine.SendCharacter('K');  // "-.-"
        ASSERT_EQ(changes.size(), from + 6);
        const double dueMs[] = {0, 39, 65, 78, 104, 143};
        for (std::size_t i = 0; i < 6; ++i) {
            EXPECT_EQ(changes[from + i].rts, i % 2 == 0) << i;
            EXPECT_NEAR(static_cast<double>(changes[from + i].atNs - changes[from].atNs) / kMs, dueMs[i], 0.01) << i;
        }
    }
}
}  // namespace
