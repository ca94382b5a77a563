#include "engine/QtSerialLine.h"

#include <QDir>
#include <QFileInfo>

#ifdef TELVARO_POSIX_SERIAL_LINE
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>
#include <unistd.h>
#else
#include <QSerialPort>
#endif

#ifdef TELVARO_POSIX_SERIAL_LINE
QtSerialLine::QtSerialLine(const QString &devRoot, const QString &sysRoot)
    : QtSerialLine(devRoot, sysRoot, SerialPortCalls::System())
{
}

QtSerialLine::QtSerialLine(const QString &devRoot, const QString &sysRoot, SerialPortCalls calls)
    : _devRoot(QDir::cleanPath(devRoot)), _sysRoot(QDir::cleanPath(sysRoot)), _sys(std::move(calls))
{
}
#else
QtSerialLine::QtSerialLine(const QString &devRoot, const QString &sysRoot)
    : _devRoot(QDir::cleanPath(devRoot)), _sysRoot(QDir::cleanPath(sysRoot))
{
}
#endif

QtSerialLine::~QtSerialLine()
{
    QtSerialLine::Close();
}

QString QtSerialLine::DevicePath(const QString &portName) const
{
    if (portName.isEmpty() || portName.contains(QChar(0)))
        return {};
    const QStringList parts = portName.split(QLatin1Char('/'));
    if (parts.contains(QStringLiteral("..")))
        return {};
    if (portName.startsWith(QLatin1Char('/'))) {
        // Absolute names are taken only inside the device folder.
        if (portName.startsWith(_devRoot + QLatin1Char('/')))
            return portName;
        if (portName.startsWith(QStringLiteral("/dev/")))
            return _devRoot + portName.mid(4);
        return {};
    }
    return _devRoot + QLatin1Char('/') + portName;
}

#ifdef TELVARO_POSIX_SERIAL_LINE

namespace {
constexpr int kBothLines = TIOCM_RTS | TIOCM_DTR;

// A character device the system files under another class than "tty"
// (a watchdog, a disk) is never opened: opening some of them has effects of
// its own. Devices without an entry in the device tree (pseudo-terminals) pass.
bool IsTerminalClass(const QString &sysRoot, dev_t device)
{
    const QString entry = QStringLiteral("%1/dev/char/%2:%3").arg(sysRoot).arg(major(device)).arg(minor(device));
    const QFileInfo subsystem(entry + QStringLiteral("/subsystem"));
    if (!QFileInfo(entry).exists() || !subsystem.isSymLink())
        return true;
    return QFileInfo(subsystem.symLinkTarget()).fileName() == QStringLiteral("tty");
}
}  // namespace

int QtSerialLine::LineCall(unsigned long request, int *bits)
{
    const int result = _sys.ioctl(_fd, request, bits);
    if (result != 0 && (errno == EIO || errno == ENXIO || errno == ENODEV))
        _bGone = true;
    return result;
}

bool QtSerialLine::Open(const QString &portName)
{
    Close();
    _bGone = false;
    const QString path = DevicePath(portName);
    if (path.isEmpty())
        return false;
    const QByteArray file = QFile::encodeName(path);
    struct stat info {};
    if (::stat(file.constData(), &info) != 0 || !S_ISCHR(info.st_mode) || !IsTerminalClass(_sysRoot, info.st_rdev))
        return false;

    const int fd = _sys.open(file.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    termios settings{};
    if (_sys.tcgetattr(fd, &settings) != 0) {  // not a terminal, or a port without hardware
        _sys.close(fd);
        return false;
    }
    // A lock that other instances of the program respect whoever runs them,
    // then no further opens (the system lets only privileged users past
    // this). Nothing is changed before the lock is ours: another program may
    // be keying a transmitter on this port.
    if (_sys.flock(fd, LOCK_EX | LOCK_NB) != 0) {
        _sys.close(fd);
        return false;
    }
    _sys.ioctl(fd, TIOCEXCL, nullptr);
    // The system raised RTS and DTR while opening; drop them before anything else.
    int lines = kBothLines;
    _sys.ioctl(fd, TIOCMBIC, &lines);

    ::cfmakeraw(&settings);  // leaves the baud rate alone
    settings.c_iflag &= ~(IXON | IXOFF | IXANY | INPCK | ISTRIP | PARMRK);
    settings.c_iflag |= IGNPAR;
    settings.c_cflag &= ~(CSIZE | PARENB | CSTOPB | CRTSCTS);
    settings.c_cflag |= CS8 | CLOCAL | CREAD;
    settings.c_cc[VMIN] = 0;
    settings.c_cc[VTIME] = 0;
    _sys.tcsetattr(fd, TCSANOW, &settings);  // a refused setting leaves the port as it was
    lines = kBothLines;
    _sys.ioctl(fd, TIOCMBIC, &lines);

    _fd = fd;
    return true;
}

bool QtSerialLine::IsOpen() const
{
    return _fd >= 0;
}

void QtSerialLine::SetRts(bool asserted)
{
    if (_fd < 0 || _bGone)
        return;
    int bit = TIOCM_RTS;
    LineCall(asserted ? TIOCMBIS : TIOCMBIC, &bit);
}

void QtSerialLine::SetDtr(bool asserted)
{
    if (_fd < 0 || _bGone)
        return;
    int bit = TIOCM_DTR;
    LineCall(asserted ? TIOCMBIS : TIOCMBIC, &bit);
}

void QtSerialLine::SetLines(bool rts, bool dtr)
{
    if (_fd < 0 || _bGone)
        return;
    if (rts == dtr) {
        int bits = kBothLines;
        LineCall(rts ? TIOCMBIS : TIOCMBIC, &bits);
        return;
    }
    // Different states: read the outputs and write them back in one change.
    int state = 0;
    if (LineCall(TIOCMGET, &state) == 0) {
        state &= ~kBothLines;
        state |= (rts ? TIOCM_RTS : 0) | (dtr ? TIOCM_DTR : 0);
        if (LineCall(TIOCMSET, &state) == 0)
            return;
    }
    if (_bGone)
        return;
    SetRts(rts);
    SetDtr(dtr);
}

void QtSerialLine::Close()
{
    if (_fd < 0)
        return;
    int lines = kBothLines;
    if (!_bGone)
        _sys.ioctl(_fd, TIOCMBIC, &lines);
    _sys.ioctl(_fd, TIOCNXCL, nullptr);  // the port may stay open elsewhere, so exclusivity is given back too
    _sys.close(_fd);                     // also gives up the lock
    _fd = -1;
}

#else  // QSerialPort

bool QtSerialLine::Open(const QString &portName)
{
    Close();
    QString name = portName;
    if (name.startsWith(QLatin1Char('/'))) {
        name = DevicePath(portName);
        if (name.isEmpty())
            return false;
    }
    auto port = std::make_unique<QSerialPort>();
    port->setPortName(name);
    if (!port->open(QIODevice::ReadWrite))
        return false;
    port->setRequestToSend(false);
    port->setDataTerminalReady(false);
    port->setDataBits(QSerialPort::Data8);
    port->setParity(QSerialPort::NoParity);
    port->setStopBits(QSerialPort::OneStop);
    port->setFlowControl(QSerialPort::NoFlowControl);
    port->setRequestToSend(false);
    port->setDataTerminalReady(false);
    _port = std::move(port);
    return true;
}

bool QtSerialLine::IsOpen() const
{
    return _port != nullptr;
}

void QtSerialLine::SetRts(bool asserted)
{
    if (_port)
        _port->setRequestToSend(asserted);
}

void QtSerialLine::SetDtr(bool asserted)
{
    if (_port)
        _port->setDataTerminalReady(asserted);
}

void QtSerialLine::SetLines(bool rts, bool dtr)
{
    SetRts(rts);
    SetDtr(dtr);
}

void QtSerialLine::Close()
{
    if (!_port)
        return;
    _port->setRequestToSend(false);
    _port->setDataTerminalReady(false);
    _port->close();
    _port.reset();
}

#endif
