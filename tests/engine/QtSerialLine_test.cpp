/*
 * Drives QtSerialLine against a pseudo-terminal and checks what it does to the port. The first
 * fixture gives each test its own terminal and two temporary folders, which can replace the device
 * folder and the system's device tree; these tests judge the result from outside, mostly through a
 * second descriptor on the same port. The derived fixture hands the line a table of system calls
 * that logs them, so its tests can check order, requests and bits: lock, then exclusivity, then
 * the first change to RTS and DTR.
 */
#include "engine/QtSerialLine.h"
#include "support/PseudoTerminal.h"
#include "support/RecordingSerialCalls.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>
#include <unistd.h>

namespace {
// An extra descriptor on the port, as another program would hold it.
class Holder {
public:
    // O_NOCTTY keeps the port from becoming the controlling terminal of the test, and O_NONBLOCK
    // keeps the open from waiting for a carrier. A failed open leaves -1, which makes the first
    // assertion on the descriptor fail.
    explicit Holder(const QString &path)
        : _fd(::open(QFile::encodeName(path).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK))
    {
    }
    // Closing also drops an flock taken through this descriptor, because the lock belongs to the
    // open file; the busy-port test frees the port this way.
    ~Holder()
    {
        if (_fd >= 0)
            ::close(_fd);
    }
    int fd() const { return _fd; }

private:
    int _fd;
};

// gtest builds a new fixture object for every test, so no lock, terminal setting or link carries
// over from one to the next.
class QtSerialLineTest : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running without a terminal or its folders.
    void SetUp() override
    {
        ASSERT_TRUE(pty.IsValid());
        ASSERT_TRUE(devRoot.isValid());
        ASSERT_TRUE(sysRoot.isValid());
    }
    // QFile::link takes the target first and the link's name second. A failed assertion leaves
    // only this helper, not the test that called it.
    void Link(const QString &name, const QString &target) { ASSERT_TRUE(QFile::link(target, devRoot.filePath(name))); }

    PseudoTerminal pty;
    QTemporaryDir devRoot;
    // Left empty by most tests: a terminal without any entry here is still accepted as a port.
    QTemporaryDir sysRoot;
};

TEST_F(QtSerialLineTest, OpensAsEightNoneOneWithoutFlowControlAndKeepsTheBaudRate)
{
    // Opened before the line, since an exclusive port refuses further opens by an ordinary user
    // with EBUSY. Terminal settings belong to the port and not to the descriptor, so this one can
    // both prepare them and read them back.
    Holder other(pty.PortPath());
    ASSERT_GE(other.fd(), 0);
    termios before{};
    ASSERT_EQ(::tcgetattr(other.fd(), &before), 0);
    // A pseudo-terminal always keeps 8 data bits and no parity; the other
    // settings it stores as given.
    before.c_cflag |= CSTOPB | CRTSCTS;
    before.c_cflag &= ~CLOCAL;
    before.c_iflag |= IXON | IXOFF | ISTRIP;
    // Not the 38400 baud a Linux pseudo-terminal starts with, so finding it again after Open shows
    // that the speed was kept.
    ASSERT_EQ(::cfsetispeed(&before, B4800), 0);
    ASSERT_EQ(::cfsetospeed(&before, B4800), 0);
    ASSERT_EQ(::tcsetattr(other.fd(), TCSANOW, &before), 0);

    QtSerialLine line;
    ASSERT_TRUE(line.Open(pty.PortPath()));
    EXPECT_TRUE(line.IsOpen());

    termios after{};
    ASSERT_EQ(::tcgetattr(other.fd(), &after), 0);
    EXPECT_EQ(after.c_cflag & (CSTOPB | CRTSCTS), 0u);
    EXPECT_NE(after.c_cflag & CLOCAL, 0u);
    EXPECT_EQ(after.c_iflag & (IXON | IXOFF | IXANY | ISTRIP), 0u);
    EXPECT_EQ(after.c_lflag & (ICANON | ECHO), 0u);
    EXPECT_EQ(::cfgetospeed(&after), speed_t(B4800));
    EXPECT_EQ(::cfgetispeed(&after), speed_t(B4800));

    int exclusive = 0;
    ASSERT_EQ(::ioctl(other.fd(), TIOCGEXCL, &exclusive), 0);
    EXPECT_EQ(exclusive, 1);
    line.Close();
    EXPECT_FALSE(line.IsOpen());
}

// The last Open works only if the line lets go of its own lock first: flock also conflicts between
// two descriptors of one process.
TEST_F(QtSerialLineTest, HoldsThePortExclusivelyUntilClosed)
{
    QtSerialLine first;
    QtSerialLine second;
    ASSERT_TRUE(first.Open(pty.PortPath()));
    EXPECT_FALSE(second.Open(pty.PortPath()));
    EXPECT_FALSE(second.IsOpen());
    EXPECT_TRUE(first.IsOpen());

    first.Close();
    EXPECT_TRUE(second.Open(pty.PortPath()));
    // Opening again releases the port it held first.
    EXPECT_TRUE(second.Open(pty.PortPath()));
}

TEST_F(QtSerialLineTest, ABusyPortIsRefusedAndFreedWhenTheOtherProgramLetsGo)
{
    auto holder = std::make_unique<Holder>(pty.PortPath());
    // Only the lock is taken, not exclusivity, so opening the port still works and the refusal has
    // to come from flock.
    ASSERT_EQ(::flock(holder->fd(), LOCK_EX | LOCK_NB), 0);
    QtSerialLine line;
    EXPECT_FALSE(line.Open(pty.PortPath()));
    holder.reset();
    EXPECT_TRUE(line.Open(pty.PortPath()));
}

TEST_F(QtSerialLineTest, DestructionGivesThePortBack)
{
    {
        QtSerialLine line;
        ASSERT_TRUE(line.Open(pty.PortPath()));
    }
    Holder after(pty.PortPath());
    ASSERT_GE(after.fd(), 0);
    EXPECT_EQ(::flock(after.fd(), LOCK_EX | LOCK_NB), 0);
    // Starts at 1, so the 0 expected below must have been written by the ioctl.
    int exclusive = 1;
    ASSERT_EQ(::ioctl(after.fd(), TIOCGEXCL, &exclusive), 0);
    EXPECT_EQ(exclusive, 0);
}

// A bare name, the usual /dev path and the full path all have to reach the link in the temporary
// folder, although the link itself leads out of it to the terminal.
TEST_F(QtSerialLineTest, FindsPortsByNameInTheDeviceFolder)
{
    Link(QStringLiteral("ttyUSB0"), pty.PortPath());
    QtSerialLine line(devRoot.path(), sysRoot.path());
    EXPECT_TRUE(line.Open(QStringLiteral("ttyUSB0")));
    line.Close();
    EXPECT_TRUE(line.Open(QStringLiteral("/dev/ttyUSB0")));
    line.Close();
    EXPECT_TRUE(line.Open(devRoot.filePath(QStringLiteral("ttyUSB0"))));
}

TEST_F(QtSerialLineTest, RefusesWhatIsNoSerialPort)
{
    // This port would open, so "x/../ttyUSB0" would succeed if the name were merely tidied up; it
    // has to be refused as written.
    Link(QStringLiteral("ttyUSB0"), pty.PortPath());
    Link(QStringLiteral("null"), QStringLiteral("/dev/null"));
    QFile plain(devRoot.filePath(QStringLiteral("ttyUSB1")));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    ASSERT_TRUE(QDir(devRoot.path()).mkdir(QStringLiteral("ttyUSB2")));

    const char *const names[] = {
        "",           "No",           "ttyUSB9",  // absent
        "ttyUSB1",    "ttyUSB2",                  // a plain file, a folder
        "null",                                   // a device, but no terminal
        "../ttyUSB0", "x/../ttyUSB0", "/etc/passwd", "/tmp/ttyUSB0", "/dev/../etc/passwd",
    };
    QtSerialLine line(devRoot.path(), sysRoot.path());
    for (const char *name : names) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(line.Open(QString::fromUtf8(name)));
        EXPECT_FALSE(line.IsOpen());
        line.SetRts(true);  // no port: does nothing
        line.SetLines(true, false);
        line.Close();
    }
}

TEST_F(QtSerialLineTest, RefusesADeviceTheSystemFilesUnderAnotherClass)
{
    // The device tree names the pseudo-terminal's numbers as a watchdog.
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(pty.PortPath()).constData(), &info), 0);
    // A device with major 136 and minor 5 gives dev/char/136:5, as sysfs lists character devices;
    // the link "subsystem" inside that entry names the class.
    const QString entry = QStringLiteral("dev/char/%1:%2").arg(major(info.st_rdev)).arg(minor(info.st_rdev));
    QDir sys(sysRoot.path());
    ASSERT_TRUE(sys.mkpath(entry));
    ASSERT_TRUE(sys.mkpath(QStringLiteral("class/watchdog")));
    ASSERT_TRUE(QFile::link(sys.filePath(QStringLiteral("class/watchdog")),
                            sys.filePath(entry + QStringLiteral("/subsystem"))));
    QtSerialLine refusing(QStringLiteral("/dev"), sysRoot.path());
    EXPECT_FALSE(refusing.Open(pty.PortPath()));

    // Removes the link, not the folder it points to. Only the class changes between the two
    // attempts, so the first refusal came from it, and the same object has to look it up anew at
    // each Open.
    ASSERT_TRUE(QFile::remove(sys.filePath(entry + QStringLiteral("/subsystem"))));
    ASSERT_TRUE(sys.mkpath(QStringLiteral("class/tty")));
    ASSERT_TRUE(
        QFile::link(sys.filePath(QStringLiteral("class/tty")), sys.filePath(entry + QStringLiteral("/subsystem"))));
    EXPECT_TRUE(refusing.Open(pty.PortPath()));
}

TEST_F(QtSerialLineTest, APortThatVanishesWhileKeyingIsHarmless)
{
    const QString path = pty.PortPath();
    QtSerialLine line;
    ASSERT_TRUE(line.Open(path));
    pty.Hangup();  // the adapter is unplugged
    // Several rounds, so that calls are also made after earlier ones have met the dead port.
    for (int i = 0; i < 3; ++i) {
        line.SetRts(true);
        line.SetDtr(true);
        line.SetLines(true, false);
        line.SetLines(false, false);
    }
    line.Close();
    EXPECT_FALSE(line.IsOpen());
    EXPECT_FALSE(line.Open(path));
}

// The line changes themselves, watched through the table of system calls.
class QtSerialLineCallsTest : public QtSerialLineTest {
protected:
    using Call = RecordingSerialCalls::Call;

    // The position of the first call matching, or -1.
    static int Find(const std::vector<Call> &calls, const std::string &name, unsigned long request = 0)
    {
        // A request of 0 matches any, which lets flock be found by name alone while an ioctl is
        // told apart by its request.
        for (std::size_t i = 0; i < calls.size(); ++i)
            if (calls[i].name == name && (request == 0 || calls[i].request == request))
                return static_cast<int>(i);
        return -1;
    }
    static bool ChangesLines(const Call &call)
    {
        // tcsetattr counts too: a speed of 0 drops the modem lines, and hardware flow control
        // takes RTS out of the program's hands.
        return call.name == "tcsetattr" ||
               (call.name == "ioctl" &&
                (call.request == TIOCMBIS || call.request == TIOCMBIC || call.request == TIOCMSET));
    }

    // As a fixture member it outlives the line each test creates locally, whose destructor may
    // still call through the table.
    RecordingSerialCalls recorder;
};

TEST_F(QtSerialLineCallsTest, APortAnotherProgramHoldsIsLeftUntouched)
{
    recorder.log().failLock = true;
    QtSerialLine line(QStringLiteral("/dev"), sysRoot.path(), recorder.Calls());
    EXPECT_FALSE(line.Open(pty.PortPath()));
    EXPECT_FALSE(line.IsOpen());

    std::vector<std::string> names;
    for (const Call &call : recorder.log().calls)
        names.push_back(call.name);
    // Reading the settings before the lock is allowed, as it changes nothing; after the failed
    // lock only the close may follow.
    const std::vector<std::string> expected = {"open", "tcgetattr", "flock", "close"};
    EXPECT_EQ(names, expected);
    EXPECT_TRUE(recorder.log().changes.empty());
    EXPECT_EQ(recorder.log().lines, TIOCM_RTS | TIOCM_DTR);  // whatever the other program keys stays keyed
}

TEST_F(QtSerialLineCallsTest, ABusyPortIsLeftUntouchedOnTheRealLock)
{
    // Unlike the test above, the lock fails here because a second descriptor really holds it.
    Holder other(pty.PortPath());
    ASSERT_EQ(::flock(other.fd(), LOCK_EX | LOCK_NB), 0);
    QtSerialLine line(QStringLiteral("/dev"), sysRoot.path(), recorder.Calls());
    EXPECT_FALSE(line.Open(pty.PortPath()));
    for (const Call &call : recorder.log().calls) {
        SCOPED_TRACE(call.name);
        EXPECT_FALSE(ChangesLines(call));
        EXPECT_NE(call.name, "ioctl");  // not even exclusivity
    }
}

TEST_F(QtSerialLineCallsTest, OpenLocksFirstThenClearsBothLinesAtOnce)
{
    QtSerialLine line(QStringLiteral("/dev"), sysRoot.path(), recorder.Calls());
    ASSERT_TRUE(line.Open(pty.PortPath()));
    const auto &calls = recorder.log().calls;
    const int lock = Find(calls, "flock");
    const int exclusive = Find(calls, "ioctl", TIOCEXCL);
    ASSERT_GE(lock, 0);
    ASSERT_GT(exclusive, lock);
    // LOCK_NB makes a busy port fail at once instead of blocking Open until the other program lets
    // go.
    EXPECT_EQ(calls[lock].bits, LOCK_EX | LOCK_NB);
    for (int i = 0; i < exclusive; ++i) {
        SCOPED_TRACE(calls[i].name);
        EXPECT_FALSE(ChangesLines(calls[i]));
    }
    // The first change after the lock clears both lines in one call.
    int firstChange = -1;
    for (std::size_t i = 0; i < calls.size() && firstChange < 0; ++i)
        if (ChangesLines(calls[i]))
            firstChange = static_cast<int>(i);
    ASSERT_GT(firstChange, exclusive);
    // TIOCMBIC clears just the bits it is given, so RTS and DTR drop together and other lines stay
    // as they are.
    EXPECT_EQ(calls[firstChange].request, static_cast<unsigned long>(TIOCMBIC));
    EXPECT_EQ(calls[firstChange].bits, TIOCM_RTS | TIOCM_DTR);
    ASSERT_EQ(recorder.log().changes.size(), 1u);
    EXPECT_FALSE(recorder.log().changes[0].rts);
    EXPECT_FALSE(recorder.log().changes[0].dtr);

    // Close clears both lines, gives exclusivity back and then closes.
    recorder.log().lines = TIOCM_RTS;
    // The reference follows the growing log, so whatever lies from this position on was called by
    // Close.
    const std::size_t from = calls.size();
    line.Close();
    std::vector<std::pair<std::string, unsigned long>> closing;
    for (std::size_t i = from; i < calls.size(); ++i)
        closing.emplace_back(calls[i].name, calls[i].request);
    // Exclusivity is a flag of the terminal and could outlast this descriptor if another were
    // open, so it has to be given back while the descriptor still exists.
    const std::vector<std::pair<std::string, unsigned long>> expected = {
        {"ioctl", TIOCMBIC}, {"ioctl", TIOCNXCL}, {"close", 0}};
    EXPECT_EQ(closing, expected);
    EXPECT_EQ(recorder.log().lines & (TIOCM_RTS | TIOCM_DTR), 0);
}

TEST_F(QtSerialLineCallsTest, EachOutputChangesOnlyItsOwnLine)
{
    QtSerialLine line(QStringLiteral("/dev"), sysRoot.path(), recorder.Calls());
    ASSERT_TRUE(line.Open(pty.PortPath()));
    // The steps build on each other, starting with both lines off after Open: SetDtr(true) expects
    // RTS still on from the step before it.
    const struct {
        std::function<void()> act;
        bool rts, dtr;  // the lines afterwards
    } steps[] = {
        {[&] { line.SetRts(true); }, true, false},          {[&] { line.SetDtr(true); }, true, true},
        {[&] { line.SetRts(false); }, false, true},         {[&] { line.SetLines(true, false); }, true, false},
        {[&] { line.SetLines(false, true); }, false, true}, {[&] { line.SetLines(true, true); }, true, true},
        {[&] { line.SetDtr(false); }, true, false},         {[&] { line.SetLines(false, false); }, false, false},
    };
    recorder.log().lines |= TIOCM_CTS;  // an input line, never written
    for (std::size_t i = 0; i < std::size(steps); ++i) {
        SCOPED_TRACE(i);
        const std::size_t before = recorder.log().changes.size();
        steps[i].act();
        // SetLines(true, false) after SetRts(false) swaps both lines, from DTR alone to RTS alone.
        // Done one line at a time it would log two changes, with both or neither on in between.
        ASSERT_EQ(recorder.log().changes.size(), before + 1);  // one change, never a passing state
        EXPECT_EQ(recorder.log().changes.back().rts, steps[i].rts);
        EXPECT_EQ(recorder.log().changes.back().dtr, steps[i].dtr);
        EXPECT_NE(recorder.log().lines & TIOCM_CTS, 0);
    }
}
}  // namespace
