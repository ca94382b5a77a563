// The serial key input through the table of system calls, with scripted
// CTS/DSR changes: the waiting thread sees each change through TIOCMIWAIT,
// reads the lines with TIOCMGET, sends edges without bounce, and reports a
// vanished port once.
#include "engine/SerialKeyInput.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <sys/ioctl.h>
#include <vector>

namespace {
using Clock = std::chrono::steady_clock;

// Modem lines that change when the test says; TIOCMIWAIT waits for a change
// after it was called, as the system's does.
class ScriptedLines {
public:
    // The returned functions capture this, so the ScriptedLines object has to outlive whatever
    // holds the table. Requests other than the two handled here fail with EINVAL.
    SerialPortCalls Calls()
    {
        SerialPortCalls c;
        c.open = [this](const char *, int) {
            ++opens;
            return 42;
        };
        c.close = [this](int) {
            ++closes;
            return 0;
        };
        c.ioctl = [this](int fd, unsigned long request, void *arg) -> int {
            std::unique_lock<std::mutex> lock(_m);
            EXPECT_EQ(fd, expectedFd);
            if (request == TIOCMGET) {
                if (_bGone) {
                    errno = EIO;
                    return -1;
                }
                *static_cast<int *>(arg) = _lines;
                return 0;
            }
            if (request == TIOCMIWAIT) {
                // The mask travels in the pointer argument itself, not in memory it points to, so
                // it is cast back to an integer.
                waitedMask = static_cast<int>(reinterpret_cast<std::uintptr_t>(arg));
                // The count is taken on entry, so a Set() made between a TIOCMGET and this call
                // does not end the wait. With _changes at 3 on entry, only a Set() that makes it 4
                // counts.
                const int seen = _changes;
                _cv.wait(lock, [&] { return _changes != seen || _bWoken || _bGone; });
                // A vanished port is tested before a wake-up, so EIO wins when both are pending.
                if (_bGone) {
                    errno = EIO;
                    return -1;
                }
                if (_bWoken) {
                    // One Wake() ends one wait. The flag stays set until a wait consumes it, so a
                    // Wake() that comes before the call is not lost.
                    _bWoken = false;
                    errno = EINTR;
                    return -1;
                }
                return 0;
            }
            errno = EINVAL;
            return -1;
        };
        return c;
    }
    // Each call counts as a change, whichever line moved and even if the value is the same. The
    // wait ignores its mask here, so the caller has to read the lines to learn whether its own
    // line changed.
    void Set(int lines)
    {
        std::lock_guard<std::mutex> lock(_m);
        _lines = lines;
        ++_changes;
        _cv.notify_all();
    }
    void Wake()
    {
        std::lock_guard<std::mutex> lock(_m);
        _bWoken = true;
        _cv.notify_all();
    }
    // Nothing clears _bGone: from here on both TIOCMGET and TIOCMIWAIT fail with EIO.
    void Vanish()
    {
        std::lock_guard<std::mutex> lock(_m);
        _bGone = true;
        _cv.notify_all();
    }

    int opens = 0;
    int closes = 0;
    int expectedFd = 42;
    // Atomic because the tests read it while the input is still running; opens and closes are
    // plain and read only after Stop().
    std::atomic<int> waitedMask{0};

private:
    std::mutex _m;
    std::condition_variable _cv;
    int _lines = 0;
    int _changes = 0;
    bool _bWoken = false;
    bool _bGone = false;
};

// The callbacks append under the mutex. Tests that look at the vectors directly do so after
// Stop().
struct Edges {
    std::mutex m;
    std::vector<std::pair<bool, Clock::time_point>> edges;
    std::vector<QString> faults;
    std::vector<bool> Downs()
    {
        std::lock_guard<std::mutex> lock(m);
        std::vector<bool> d;
        for (auto &e : edges)
            d.push_back(e.first);
        return d;
    }
};

void Pause(int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

class SerialKeyInputTest : public ::testing::Test {
protected:
    void Begin(bool dsr, int sharedFd = -1)
    {
        input = std::make_unique<SerialKeyInput>(QStringLiteral("/dev/ttyUSB0"), dsr, lines.Calls());
        // The thread handed in is not needed: the wait is on a condition variable, so waking the
        // script ends it.
        input->SetWake([this](std::thread &) { lines.Wake(); });
        if (sharedFd >= 0)
            input->ShareDescriptor(sharedFd);
        ASSERT_TRUE(input->Start(
            [this](bool down, Clock::time_point at) {
                std::lock_guard<std::mutex> lock(seen.m);
                seen.edges.push_back({down, at});
            },
            [this](const QString &m) {
                std::lock_guard<std::mutex> lock(seen.m);
                seen.faults.push_back(m);
            }));
        // Gives the input time to enter its first wait; a Set() before that would not count as a
        // change for it, and waitedMask could still be 0.
        Pause(10);
    }
    // Declared before input, so they are destroyed after it; its calls and callbacks refer to
    // both.
    ScriptedLines lines;
    Edges seen;
    std::unique_ptr<SerialKeyInput> input;
};
}  // namespace

TEST_F(SerialKeyInputTest, EachChangeOfTheChosenLineIsOneEdge)
{
    Begin(false);
    EXPECT_EQ(lines.waitedMask.load(), TIOCM_CTS);
    const Clock::time_point before = Clock::now();
    lines.Set(TIOCM_CTS);
    Pause(20);
    lines.Set(TIOCM_CTS | TIOCM_DSR);  // the other line: no edge
    Pause(20);
    lines.Set(0);
    Pause(20);
    lines.Set(TIOCM_CTS);
    Pause(20);
    lines.Set(0);
    Pause(20);
    input->Stop();
    // Five settings give four edges, as the second left CTS up and changed only DSR.
    EXPECT_EQ(seen.Downs(), (std::vector<bool>{true, false, true, false}));
    EXPECT_GE(seen.edges.front().second, before);
    EXPECT_EQ(lines.opens, 1);
    EXPECT_EQ(lines.closes, 1);
    EXPECT_TRUE(seen.faults.empty());
}

TEST_F(SerialKeyInputTest, ContactBounceMakesOneEdge)
{
    Begin(true);
    EXPECT_EQ(lines.waitedMask.load(), TIOCM_DSR);
    lines.Set(TIOCM_DSR);
    lines.Set(0);
    lines.Set(TIOCM_DSR);  // bounced within a millisecond, resting down
    Pause(30);
    lines.Set(0);
    lines.Set(TIOCM_DSR);
    lines.Set(0);  // resting up
    Pause(30);
    input->Stop();
    EXPECT_EQ(seen.Downs(), (std::vector<bool>{true, false}));
}

TEST_F(SerialKeyInputTest, AVanishedPortIsReportedOnceAndTheKeyLetGo)
{
    Begin(false);
    lines.Set(TIOCM_CTS);
    Pause(20);
    lines.Vanish();
    Pause(20);
    input->Stop();
    // The script never lowered CTS, so the closing false comes from the input's handling of the
    // failure.
    EXPECT_EQ(seen.Downs(), (std::vector<bool>{true, false}));
    ASSERT_EQ(seen.faults.size(), 1u);
    EXPECT_EQ(seen.faults[0], QString::fromLatin1(SerialKeyInput::kPortGoneText));
}

TEST_F(SerialKeyInputTest, TheTransceiversDescriptorIsSharedNotReopened)
{
    lines.expectedFd = 7;
    Begin(false, 7);
    lines.Set(TIOCM_CTS);
    Pause(20);
    input->Stop();
    EXPECT_EQ(lines.opens, 0);
    EXPECT_EQ(lines.closes, 0) << "the transceiver's port stays open";
    // Stopping with the line still up adds no key-up edge.
    EXPECT_EQ(seen.Downs(), (std::vector<bool>{true}));
}
