#pragma once
// Discovery of the machine's serial ports and the choice texts built from them.
//
// 1. EnumerateSerialPorts runs three passes, each adding only ports whose name
//    is not listed yet: the ports Qt's serial port service reports; the
//    terminal devices in the device tree that have hardware behind them
//    (/sys/class/tty/<name>/device); and probing of the numbered names ttyS,
//    ttyUSB and ttyACM 0 to 255, where a port that exists but cannot be
//    opened now (busy, no permission) still counts as present.
// 2. A ttyS port whose UART type is unknown is a device node without serial
//    hardware and is never listed. The device tree's "type" entry tells this
//    without opening the port; only when it is missing is the port opened.
// 3. Probing opens only names the first two passes did not find, so the ports
//    the system already reports are never opened (opening raises RTS and DTR).
// 4. Empty friendly names take the port name, empty descriptions the friendly
//    name; the list is sorted by port name, UTF-16 code unit by code unit
//    (ttyUSB10 before ttyUSB2).
// 5. TransceiverChoices and KeyChoices turn the port names into the texts of
//    the Tranceiver and Key lists; the engine parses the former.

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

struct SerialPortInfo {
    QString strDevPath;       // path that reaches the port (/dev/ttyUSB0)
    QString strPortName;      // ttyUSB0: the sort key and the text shown in the lists
    QString strFriendlyName;  // the system's display name of the port
    int iDeviceFlag = 0;      // 1: found in the system's device lists (pass 1 only for USB); 0: probed
    QString strDesc;          // device description; "Serial  port" for probed ports
};

// What a probe found behind a device path.
enum class SerialProbe {
    Absent,    // no such device
    Present,   // opened and closed again
    Busy,      // exists but cannot be opened now: counted as present
    NotAPort,  // opens, but is no serial port (a ttyS node of unknown UART type)
};

// Where the enumeration looks. The defaults are the real system; tests point
// the roots at temporary folders and replace the system list and the probe.
struct SerialPortSources {
    QString devRoot = QStringLiteral("/dev");
    QString sysRoot = QStringLiteral("/sys");
    // Pass 1; unset means QSerialPortInfo::availablePorts().
    std::function<QList<SerialPortInfo>()> systemPorts;
    // Opens the device path to see what is there; checkUartType asks for the
    // UART type test of ttyS ports. Unset means ProbeSerialDevice.
    std::function<SerialProbe(const QString &devPath, bool checkUartType)> probe;
};

// Fills ports with the discovered ports, merging with what it already holds,
// and sorts it. Any failure ends the enumeration with what was found so far.
void EnumerateSerialPorts(QList<SerialPortInfo> &ports, const SerialPortSources &sources = SerialPortSources());

// The real probe: opens the device without becoming its controlling terminal
// and closes it at once.
SerialProbe ProbeSerialDevice(const QString &devPath, bool checkUartType);
// What an error of opening a device node means for the probe.
SerialProbe ProbeResultForOpenError(int error);

QStringList SerialPortNames(const QList<SerialPortInfo> &ports);
// "No TRX CW", then "%1 with RTS" and "%1 with DTR" for each port in order.
QStringList TransceiverChoices(const QStringList &portNames);
// "No CW Key", then "%1 with CTS" and "%1 with DSR" for each port in order.
QStringList KeyChoices(const QStringList &portNames);
