/*
 * Builds a sorted list of serial ports from three sources and turns their names into selection
 * texts. The passes run in turn over one shared list and skip names already in it, so the earliest
 * source to report a port decides its details. Missing texts are filled in and the list is sorted
 * only after the last pass, or after the one that threw. Probing opens the device, and the passes
 * leave it until cheaper answers from the device tree have failed.
 */
#include "engine/SerialPortEnumerator.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSerialPortInfo>
#include <algorithm>
#include <cerrno>
#include <optional>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif
#ifdef Q_OS_LINUX
#include <linux/serial.h>
#endif

namespace {
constexpr int kFieldUnits = 259;  // each text field holds 260 units with its terminator
// The loop includes this number, so each family has 256 names to try.
constexpr int kHighestProbedNumber = 255;
const char *const kProbedFamilies[] = {"ttyS", "ttyUSB", "ttyACM"};

// Compares the name only, not the device path. Entries the caller put in the list beforehand count
// too.
bool IsListed(const QList<SerialPortInfo> &ports, const QString &portName)
{
    return std::any_of(ports.cbegin(), ports.cend(),
                       [&](const SerialPortInfo &p) { return p.strPortName == portName; });
}

// ttyS followed by digits: a port of the built-in UART driver.
bool IsUartPortName(const QString &portName)
{
    // The length test is needed because all_of is true for an empty range: a bare "ttyS" would
    // otherwise pass. "ttyS0" passes, while "ttySAC0" fails at its first letter after the prefix.
    if (!portName.startsWith(QStringLiteral("ttyS")) || portName.size() == 4)
        return false;
    return std::all_of(portName.cbegin() + 4, portName.cend(), [](QChar c) { return c.isDigit(); });
}

QString TtyClassFolder(const SerialPortSources &sources)
{
    return sources.sysRoot + QStringLiteral("/class/tty");
}

// The UART type the device tree reports for a port (0: unknown), read
// without opening the port; nothing when the tree does not say.
std::optional<int> UartTypeFromTree(const SerialPortSources &sources, const QString &portName)
{
    QFile file(TtyClassFolder(sources) + QLatin1Char('/') + portName + QStringLiteral("/type"));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    bool ok = false;
    // Empty or non-numeric text leaves ok false and so gives no answer, which callers must keep
    // apart from a real 0.
    const int type = file.read(32).trimmed().toInt(&ok);
    return ok ? std::optional<int>(type) : std::nullopt;
}

// A ttyS port of unknown UART type is a device node without hardware.
bool TreeSaysNoUart(const SerialPortSources &sources, const QString &portName)
{
    if (!IsUartPortName(portName))
        return false;
    const std::optional<int> type = UartTypeFromTree(sources, portName);
    // Only an explicit 0 rejects the port. A silent tree lets it through here.
    return type && *type == 0;
}

bool IsCharacterDevice(const QString &path)
{
#ifdef Q_OS_UNIX
    struct stat info {};
    // stat follows symbolic links, so a link to a character device passes, while a plain file or a
    // folder does not.
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 && S_ISCHR(info.st_mode);
#else
    Q_UNUSED(path);
    return false;
#endif
}

// The product name of the USB device a port belongs to, found a few levels
// above the port's device entry; empty for other ports.
QString ProductName(const QString &deviceEntry)
{
    // The links must be resolved first, because the loop climbs by cutting the path text. A
    // missing entry gives an empty path, and the loop does not run.
    QString folder = QFileInfo(deviceEntry).canonicalFilePath();
    for (int level = 0; level < 4 && !folder.isEmpty(); ++level) {
        QFile product(folder + QStringLiteral("/product"));
        if (product.open(QIODevice::ReadOnly))
            return QString::fromUtf8(product.read(kFieldUnits)).trimmed();
        // Starting at /a/b/c/d, the folders tried are /a/b/c/d, /a/b/c, /a/b and /a. A slash at
        // position 0 ends the climb before the root.
        const int cut = folder.lastIndexOf(QLatin1Char('/'));
        folder = cut > 0 ? folder.left(cut) : QString();
    }
    return {};
}

SerialProbe Probe(const SerialPortSources &sources, const QString &devPath, bool checkUartType)
{
    return sources.probe ? sources.probe(devPath, checkUartType) : ProbeSerialDevice(devPath, checkUartType);
}

// Pass 1: the ports Qt's serial port service reports.
void AddSystemPorts(QList<SerialPortInfo> &ports, const SerialPortSources &sources)
{
    QList<SerialPortInfo> found;
    if (sources.systemPorts) {
        found = sources.systemPorts();
    } else {
        for (const QSerialPortInfo &info : QSerialPortInfo::availablePorts()) {
            SerialPortInfo port;
            port.strDevPath = info.systemLocation();
            port.strPortName = info.portName();
            port.strFriendlyName = info.description();
            port.strDesc = info.description();
            port.iDeviceFlag = info.hasVendorIdentifier() ? 1 : 0;  // USB devices carry one
            found.append(port);
        }
    }
    // The list grows while it is being checked, so a name reported twice by the same source is
    // also added once.
    for (const SerialPortInfo &port : found) {
        if (!port.strPortName.isEmpty() && !IsListed(ports, port.strPortName) &&
            !TreeSaysNoUart(sources, port.strPortName))
            ports.append(port);
    }
}

// Pass 2: terminal devices of the device tree with hardware behind them.
void AddTreePorts(QList<SerialPortInfo> &ports, const SerialPortSources &sources)
{
    const QDir folder(TtyClassFolder(sources));
    const QStringList names = folder.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString &name : names) {
        if (IsListed(ports, name))
            continue;
        const QString deviceEntry = folder.filePath(name) + QStringLiteral("/device");
        if (!QFileInfo::exists(deviceEntry))
            continue;  // consoles, pseudo-terminals and the like
        const QString devPath = sources.devRoot + QLatin1Char('/') + name;
        if (!IsCharacterDevice(devPath))
            continue;
        if (IsUartPortName(name)) {
            const std::optional<int> type = UartTypeFromTree(sources, name);
            // A type known from the tree decides alone, and the port is opened only without one.
            // Of the probe's answers just NotAPort drops the port; Busy and even Absent keep it,
            // since the tree shows a device behind it.
            if (type ? *type == 0 : Probe(sources, devPath, true) == SerialProbe::NotAPort)
                continue;
        }
        SerialPortInfo port;
        port.strDevPath = devPath;
        port.strPortName = name;
        // May be empty, and the description is left unset; Complete fills both in later.
        port.strFriendlyName = ProductName(deviceEntry);
        port.iDeviceFlag = 1;
        ports.append(port);
    }
}

// Pass 3: probing of the numbered names not found so far.
void AddProbedPorts(QList<SerialPortInfo> &ports, const SerialPortSources &sources)
{
    for (const char *family : kProbedFamilies) {
        for (int number = 0; number <= kHighestProbedNumber; ++number) {
            const QString name = QString::fromLatin1(family) + QString::number(number);
            if (IsListed(ports, name))
                continue;
            bool checkUartType = false;
            if (IsUartPortName(name)) {
                const std::optional<int> type = UartTypeFromTree(sources, name);
                if (type && *type == 0)
                    continue;
                // The UART test is requested only where the tree gave no type. A known type other
                // than 0 makes it needless, and ttyUSB and ttyACM names never ask for it.
                checkUartType = !type.has_value();
            }
            const QString devPath = sources.devRoot + QLatin1Char('/') + name;
            const SerialProbe found = Probe(sources, devPath, checkUartType);
            if (found != SerialProbe::Present && found != SerialProbe::Busy)
                continue;
            SerialPortInfo port;
            port.strDevPath = devPath;
            port.strPortName = name;
            port.strFriendlyName = name;
            port.strDesc = QStringLiteral("Serial  port");
            port.iDeviceFlag = 0;
            ports.append(port);
        }
    }
}

// Compares raw code units, so upper case sorts before lower case and a name sorts before its own
// extensions: ttyS1, ttyS10, ttyS2.
bool ComesBefore(const SerialPortInfo &a, const SerialPortInfo &b)
{
    const QString &x = a.strPortName;
    const QString &y = b.strPortName;
    return std::lexicographical_compare(x.utf16(), x.utf16() + x.size(), y.utf16(), y.utf16() + y.size());
}

void Complete(SerialPortInfo &port)
{
    port.strDevPath.truncate(kFieldUnits);
    port.strPortName.truncate(kFieldUnits);
    port.strFriendlyName.truncate(kFieldUnits);
    port.strDesc.truncate(kFieldUnits);
    // The friendly name must be settled before the description, which falls back on it. With both
    // empty, ttyACM0 ends up with "ttyACM0" in both.
    if (port.strFriendlyName.isEmpty())
        port.strFriendlyName = port.strPortName;
    if (port.strDesc.isEmpty())
        port.strDesc = port.strFriendlyName;
}

QStringList Choices(const QString &first, const char *lineA, const char *lineB, const QStringList &portNames)
{
    // Gives one text more than twice the number of ports: two ports make five entries, and no
    // ports leave just the first.
    QStringList choices{first};
    for (const QString &name : portNames) {
        choices.append(QStringLiteral("%1 with %2").arg(name, QLatin1String(lineA)));
        choices.append(QStringLiteral("%1 with %2").arg(name, QLatin1String(lineB)));
    }
    return choices;
}
}  // namespace

void EnumerateSerialPorts(QList<SerialPortInfo> &ports, const SerialPortSources &sources)
{
    // An exception skips the remaining passes but keeps the ports already appended, including
    // those of the pass that threw.
    try {
        AddSystemPorts(ports, sources);
        AddTreePorts(ports, sources);
        AddProbedPorts(ports, sources);
    } catch (...) {
        // What was found so far is kept.
    }
    // Entries that were in the list before the call are completed and sorted along with the new
    // ones.
    for (SerialPortInfo &port : ports)
        Complete(port);
    std::sort(ports.begin(), ports.end(), ComesBefore);
}

SerialProbe ProbeResultForOpenError(int error)
{
    // Busy makes the probing pass list the port, Absent makes it skip the name. An error not named
    // here, such as ENOENT, counts as Absent.
    switch (error) {
    case EBUSY:   // held exclusively by another program
    case EACCES:  // no permission
    case EPERM:
    case EIO:  // the device does not answer
    case ETIMEDOUT:
    case EAGAIN: return SerialProbe::Busy;
    default:  // no such device
        return SerialProbe::Absent;
    }
}

SerialProbe ProbeSerialDevice(const QString &devPath, bool checkUartType)
{
#ifdef Q_OS_UNIX
    if (!IsCharacterDevice(devPath))
        return SerialProbe::Absent;
    // O_NONBLOCK keeps the open from waiting for a carrier signal, and O_CLOEXEC keeps the
    // descriptor out of programs started meanwhile.
    const int fd = ::open(QFile::encodeName(devPath).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return ProbeResultForOpenError(errno);
    // A UART driver port without hardware opens but fails every terminal request.
    bool port = ::isatty(fd) == 1;
#ifdef Q_OS_LINUX
    // A driver that refuses this request is treated like one reporting an unknown type: the result
    // is NotAPort.
    if (port && checkUartType) {
        serial_struct info{};
        port = ::ioctl(fd, TIOCGSERIAL, &info) == 0 && info.type != PORT_UNKNOWN;
    }
#else
    Q_UNUSED(checkUartType);
#endif
    ::close(fd);
    return port ? SerialProbe::Present : SerialProbe::NotAPort;
#else
    Q_UNUSED(devPath);
    Q_UNUSED(checkUartType);
    return SerialProbe::Absent;
#endif
}

QStringList SerialPortNames(const QList<SerialPortInfo> &ports)
{
    QStringList names;
    for (const SerialPortInfo &port : ports)
        names.append(port.strPortName);
    return names;
}

QStringList TransceiverChoices(const QStringList &portNames)
{
    return Choices(QStringLiteral("No TRX CW"), "RTS", "DTR", portNames);
}

QStringList KeyChoices(const QStringList &portNames)
{
    return Choices(QStringLiteral("No CW Key"), "CTS", "DSR", portNames);
}
