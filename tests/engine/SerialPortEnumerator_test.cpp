/*
 * Runs the serial port enumeration against a made-up device folder and device tree and checks the
 * list it returns. Each test sets up up to three sources, a system port list, tree entries and
 * device nodes, then enumerates and compares names, texts, order and which paths were opened. The
 * sources object carries the folder paths and the callbacks, so a test can swap the probe or
 * record its calls. Everything has to be in place before the enumeration runs, as it reads the
 * folders and the list at that moment.
 */
#include "engine/SerialPortEnumerator.h"
#include "support/PseudoTerminal.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cerrno>
#include <gtest/gtest.h>

namespace {
// A device folder and a device tree in a temporary folder. Port nodes are
// links to pseudo-terminals, so the real probe can open them.
class SerialPortEnumeratorTest : public ::testing::Test {
protected:
    // A failed assertion here keeps the test body from running, so the tests can rely on both
    // folders and the pseudo-terminal.
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        ASSERT_TRUE(pty.IsValid());
        QDir top(root.path());
        ASSERT_TRUE(top.mkpath(QStringLiteral("dev")));
        ASSERT_TRUE(top.mkpath(QStringLiteral("sys/class/tty")));
        sources.devRoot = root.filePath(QStringLiteral("dev"));
        sources.sysRoot = root.filePath(QStringLiteral("sys"));
        // Reads the member when called, so a test may fill systemPorts after SetUp.
        sources.systemPorts = [this] { return systemPorts; };
    }

    QString Dev(const QString &name) const { return sources.devRoot + QLatin1Char('/') + name; }

    // Every node links to the same pseudo-terminal; nodes differ in name alone.
    void AddNode(const QString &name) { ASSERT_TRUE(QFile::link(pty.PortPath(), Dev(name))); }
    // An entry of the device tree; hardware: it has a device link; type: the
    // UART type file's content, if any.
    void AddTreeEntry(const QString &name, bool hardware, const char *type = nullptr, const char *product = nullptr)
    {
        QDir tty(sources.sysRoot + QStringLiteral("/class/tty"));
        ASSERT_TRUE(tty.mkpath(name));
        if (hardware) {
            ASSERT_TRUE(tty.mkpath(name + QStringLiteral("/device")));
        }
        // The type file sits in the entry itself, so an entry without hardware can have one too.
        if (type) {
            Write(tty.filePath(name + QStringLiteral("/type")), type);
        }
        // The product file goes inside the device folder, which exists only when hardware is true;
        // a product without hardware would fail to open the file.
        if (product) {
            Write(tty.filePath(name + QStringLiteral("/device/product")), product);
        }
    }
    static void Write(const QString &path, const char *text)
    {
        // The file is closed, and its text flushed, when it goes out of scope, before any
        // enumeration can read it.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }
    // Records which paths the enumeration opened.
    void CountProbes()
    {
        // Passes each call on to the real probe, so recording does not change the result. Set it
        // before enumerating, or probed stays empty.
        sources.probe = [this](const QString &path, bool checkUartType) {
            probed.append(path);
            return ProbeSerialDevice(path, checkUartType);
        };
    }
    QList<SerialPortInfo> Enumerate()
    {
        // Starts from an empty list, so whatever comes back was found in the sources; the merge
        // test calls the enumeration directly instead.
        QList<SerialPortInfo> ports;
        EnumerateSerialPorts(ports, sources);
        return ports;
    }

    QTemporaryDir root;
    PseudoTerminal pty;
    SerialPortSources sources;
    QList<SerialPortInfo> systemPorts;
    QStringList probed;
};

TEST_F(SerialPortEnumeratorTest, NoPortsLeaveOnlyTheFirstChoices)
{
    // tty0 has a tree entry without a device link and ptmx has none. Both nodes lead to a working
    // pseudo-terminal, so being able to open a node is not enough to make it a port.
    AddTreeEntry(QStringLiteral("tty0"), false);
    AddNode(QStringLiteral("tty0"));
    AddNode(QStringLiteral("ptmx"));
    const QList<SerialPortInfo> ports = Enumerate();
    EXPECT_TRUE(ports.isEmpty());
    EXPECT_EQ(TransceiverChoices(SerialPortNames(ports)), QStringList{QStringLiteral("No TRX CW")});
    EXPECT_EQ(KeyChoices(SerialPortNames(ports)), QStringList{QStringLiteral("No CW Key")});
}

TEST_F(SerialPortEnumeratorTest, APortFoundByEveryPassIsListedOnceAndNeverOpened)
{
    // The description is left empty on purpose of the check below: it is filled from the friendly
    // name. The system record comes first, so its name wins over the product text in the tree.
    SerialPortInfo system;
    system.strDevPath = Dev(QStringLiteral("ttyUSB0"));
    system.strPortName = QStringLiteral("ttyUSB0");
    system.strFriendlyName = QStringLiteral("FT232R USB UART");
    system.iDeviceFlag = 1;
    systemPorts = {system};
    AddTreeEntry(QStringLiteral("ttyUSB0"), true, nullptr, "Another name");
    AddNode(QStringLiteral("ttyUSB0"));
    CountProbes();

    const QList<SerialPortInfo> ports = Enumerate();
    ASSERT_EQ(ports.size(), 1);
    EXPECT_EQ(ports[0].strPortName, QStringLiteral("ttyUSB0"));
    EXPECT_EQ(ports[0].strFriendlyName, QStringLiteral("FT232R USB UART"));
    EXPECT_EQ(ports[0].strDesc, QStringLiteral("FT232R USB UART"));
    // A port already known from another source needs no probe, and so its lines are not disturbed
    // by an open.
    EXPECT_FALSE(probed.contains(Dev(QStringLiteral("ttyUSB0"))));

    // Each port gives two choices, one per line, after the fixed first entry that stands for no
    // port.
    const QStringList names = SerialPortNames(ports);
    EXPECT_EQ(TransceiverChoices(names), (QStringList{"No TRX CW", "ttyUSB0 with RTS", "ttyUSB0 with DTR"}));
    EXPECT_EQ(KeyChoices(names), (QStringList{"No CW Key", "ttyUSB0 with CTS", "ttyUSB0 with DSR"}));
}

TEST_F(SerialPortEnumeratorTest, EachPassFillsItsRecordsItsOwnWay)
{
    // With a product file, its text becomes both friendly name and description; without one, as
    // for ttyUSB1, the port name serves for both.
    AddTreeEntry(QStringLiteral("ttyACM0"), true, nullptr, "Arduino Uno");
    AddNode(QStringLiteral("ttyACM0"));
    AddTreeEntry(QStringLiteral("ttyUSB1"), true);
    AddNode(QStringLiteral("ttyUSB1"));
    AddTreeEntry(QStringLiteral("ttyUSB7"), true);  // in the tree, but no device node
    AddNode(QStringLiteral("ttyUSB3"));             // only a device node

    const QList<SerialPortInfo> ports = Enumerate();
    ASSERT_EQ(SerialPortNames(ports), (QStringList{"ttyACM0", "ttyUSB1", "ttyUSB3"}));
    EXPECT_EQ(ports[0].strFriendlyName, QStringLiteral("Arduino Uno"));
    EXPECT_EQ(ports[0].strDesc, QStringLiteral("Arduino Uno"));
    EXPECT_EQ(ports[0].iDeviceFlag, 1);
    EXPECT_EQ(ports[0].strDevPath, Dev(QStringLiteral("ttyACM0")));
    EXPECT_EQ(ports[1].strFriendlyName, QStringLiteral("ttyUSB1"));
    EXPECT_EQ(ports[1].strDesc, QStringLiteral("ttyUSB1"));
    EXPECT_EQ(ports[2].strFriendlyName, QStringLiteral("ttyUSB3"));
    // The two spaces are part of the expected text. A port known by its node alone gets this fixed
    // description and flag 0, where a tree port gets 1.
    EXPECT_EQ(ports[2].strDesc, QStringLiteral("Serial  port"));
    EXPECT_EQ(ports[2].iDeviceFlag, 0);
    EXPECT_EQ(ports[2].strDevPath, Dev(QStringLiteral("ttyUSB3")));
}

TEST_F(SerialPortEnumeratorTest, SortsByCodeUnits)
{
    // No nodes or tree entries exist for these names, yet they stay listed: system ports are not
    // dropped for lacking a node.
    for (const char *name : {"ttyUSB2", "ttyUSB10", "ttyS1", "ttyACM0"}) {
        SerialPortInfo port;
        port.strPortName = QString::fromLatin1(name);
        systemPorts.append(port);
    }
    SerialPortInfo wide;
    wide.strPortName = QString::fromUtf16(u"ttyU\u00e9");  // above every ASCII unit
    systemPorts.append(wide);
    // Digits compare as characters, so ttyUSB10 comes before ttyUSB2 because '1' is below '2'. The
    // accented name differs from the USB names at the fifth character, where its unit 0xE9 is
    // above 'S' at 0x53.
    EXPECT_EQ(SerialPortNames(Enumerate()),
              (QStringList{"ttyACM0", "ttyS1", "ttyUSB10", "ttyUSB2", QString::fromUtf16(u"ttyU\u00e9")}));
}

TEST_F(SerialPortEnumeratorTest, UartNodesOfUnknownTypeAreNoPorts)
{
    AddTreeEntry(QStringLiteral("ttyS0"), true, "0\n");  // unknown UART: no hardware
    AddTreeEntry(QStringLiteral("ttyS1"), true, "4\n");  // 16550A
    AddTreeEntry(QStringLiteral("ttyS2"), true);         // the tree does not say: opened to ask
    AddTreeEntry(QStringLiteral("ttyS3"), false, "0\n");
    for (const char *name : {"ttyS0", "ttyS1", "ttyS2", "ttyS3"})
        AddNode(QString::fromLatin1(name));
    // The system list reports ttyS0 as well, but type 0 in the tree still removes it.
    SerialPortInfo system;
    system.strPortName = QStringLiteral("ttyS0");
    systemPorts = {system};
    CountProbes();

    // The pseudo-terminal behind ttyS2 reports no UART type either.
    EXPECT_EQ(SerialPortNames(Enumerate()), QStringList{QStringLiteral("ttyS1")});
    // Where the tree gives a type, or has no device link as for ttyS3, the answer is settled
    // without opening the node. The check on ttyS2 shows that the recording works, so the three
    // absences mean something.
    EXPECT_FALSE(probed.contains(Dev(QStringLiteral("ttyS0"))));
    EXPECT_FALSE(probed.contains(Dev(QStringLiteral("ttyS1"))));
    EXPECT_FALSE(probed.contains(Dev(QStringLiteral("ttyS3"))));
    EXPECT_TRUE(probed.contains(Dev(QStringLiteral("ttyS2"))));
}

TEST_F(SerialPortEnumeratorTest, BusyPortsCountAsPresent)
{
    // The device folder stays empty here, so the pass must offer names to the probe by itself and
    // not merely list the folder. Busy keeps a port; NotAPort and Absent both drop the name.
    sources.probe = [this](const QString &path, bool) {
        if (path == Dev(QStringLiteral("ttyUSB4")))
            return SerialProbe::Busy;
        if (path == Dev(QStringLiteral("ttyACM2")))
            return SerialProbe::NotAPort;
        return SerialProbe::Absent;
    };
    const QList<SerialPortInfo> ports = Enumerate();
    ASSERT_EQ(SerialPortNames(ports), QStringList{QStringLiteral("ttyUSB4")});
    EXPECT_EQ(ports[0].strDesc, QStringLiteral("Serial  port"));
}

TEST_F(SerialPortEnumeratorTest, OpenErrorsThatMeanAPortIsThere)
{
    // An error such as EACCES or EBUSY comes from a device that exists but cannot be used now, so
    // it must stay selectable. ENOENT, ENXIO and the like mean nothing is behind the name.
    const struct {
        int error;
        SerialProbe result;
    } cases[] = {
        {EBUSY, SerialProbe::Busy},   {EACCES, SerialProbe::Busy},    {EPERM, SerialProbe::Busy},
        {EIO, SerialProbe::Busy},     {ETIMEDOUT, SerialProbe::Busy}, {ENOENT, SerialProbe::Absent},
        {ENXIO, SerialProbe::Absent}, {ENODEV, SerialProbe::Absent},  {ENOTDIR, SerialProbe::Absent},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.error);
        EXPECT_EQ(ProbeResultForOpenError(c.error), c.result);
    }
    EXPECT_EQ(ProbeSerialDevice(root.filePath(QStringLiteral("missing")), false), SerialProbe::Absent);
    // The null device opens without error but is no terminal, which separates NotAPort from
    // Absent.
    EXPECT_EQ(ProbeSerialDevice(QStringLiteral("/dev/null"), false), SerialProbe::NotAPort);
    EXPECT_EQ(ProbeSerialDevice(pty.PortPath(), false), SerialProbe::Present);
}

TEST_F(SerialPortEnumeratorTest, MergesWithWhatTheListHoldsAndCutsLongTexts)
{
    AddNode(QStringLiteral("ttyUSB0"));
    SerialPortInfo held;
    held.strPortName = QStringLiteral("ttyUSB0");
    held.strDesc = QStringLiteral("held before");
    SerialPortInfo longName;
    // Both texts exceed the limit, so 300 and 400 characters are each cut to 259. The empty
    // description then takes the friendly name in its cut form.
    longName.strPortName = QString(300, QLatin1Char('p'));
    longName.strFriendlyName = QString(400, QLatin1Char('f'));
    systemPorts = {longName};

    QList<SerialPortInfo> ports{held};
    EnumerateSerialPorts(ports, sources);
    // The held record is kept as it was, although the ttyUSB0 node is found again, and no second
    // one is added. The sort covers held records too: 'p' is below 't', so the new port moves
    // ahead of it.
    ASSERT_EQ(ports.size(), 2);
    EXPECT_EQ(ports[0].strPortName.size(), 259);
    EXPECT_EQ(ports[0].strFriendlyName.size(), 259);
    EXPECT_EQ(ports[0].strDesc, ports[0].strFriendlyName);
    EXPECT_EQ(ports[1].strDesc, QStringLiteral("held before"));
}
}  // namespace
