/*
 * Turns level changes on a serial input line into time-stamped key edges, sent from a thread of
 * its own. Start gets a descriptor, proves it with one read and launches Run, which blocks in the
 * driver until the line changes. Stop sets a flag, keeps waking the thread until it reports itself
 * done, joins it and only then closes the descriptor. Both handlers run on that thread, so neither
 * may call Stop, which would wait for its own caller.
 */
#include "engine/SerialKeyInput.h"

#ifdef TELVARO_POSIX_SERIAL_LINE

#include <QStringList>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <pthread.h>
#include <sys/ioctl.h>

namespace {
// The signal that wakes a waiting thread; its handler does nothing, and
// without SA_RESTART the interrupted wait returns EINTR.
int WakeSignal()
{
    static const int signal = [] {
        const int s = SIGRTMIN + 3;
        struct sigaction action {};
        action.sa_handler = [](int) {};
        sigemptyset(&action.sa_mask);
        action.sa_flags = 0;
        sigaction(s, &action, nullptr);
        return s;
    }();
    return signal;
}
}  // namespace

SerialKeyInput::SerialKeyInput(const QString &devicePath, bool dsr, SerialPortCalls calls)
    : _devicePath(devicePath), _iMask(dsr ? TIOCM_DSR : TIOCM_CTS), _sys(std::move(calls)),
      _wake([](std::thread &thread) { pthread_kill(thread.native_handle(), WakeSignal()); })
{
}

SerialKeyInput::~SerialKeyInput()
{
    SerialKeyInput::Stop();
}

bool SerialKeyInput::Start(EdgeHandler onEdge, FaultHandler onFault)
{
    Stop();
    if (_iSharedFd >= 0) {
        _fd = _iSharedFd;
        _bOwnFd = false;
    } else {
        // O_NONBLOCK keeps the open from waiting for a carrier, and O_NOCTTY keeps the port from
        // becoming the controlling terminal.
        _fd = _sys.open(_devicePath.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (_fd < 0)
            return false;
        _bOwnFd = true;
    }
    bool down = false;
    // A trial read, so that a port without readable modem lines fails here and not later through
    // the fault handler. The level itself is dropped; Run reads it again.
    if (!ReadDown(&down)) {
        if (_bOwnFd)
            _sys.close(_fd);
        _fd = -1;
        return false;
    }
    _onEdge = std::move(onEdge);
    _onFault = std::move(onFault);
    _bStop = false;
    _bDone = false;
    // Installs the handler before the thread exists: the default action of a real-time signal
    // would end the process.
    if (_wake)
        WakeSignal();
    _thread = std::thread([this] { Run(); });
    return true;
}

void SerialKeyInput::Stop()
{
    if (_thread.joinable()) {
        _bStop = true;
        // One wake is not enough: a signal that lands after Run's check of the flag but before its
        // wait is used up without interrupting anything. It is repeated every 2 ms until Run has
        // finished.
        while (!_bDone.load()) {
            _wake(_thread);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        _thread.join();
    }
    if (_fd >= 0 && _bOwnFd)
        _sys.close(_fd);
    _fd = -1;
}

bool SerialKeyInput::ReadDown(bool *down)
{
    int lines = 0;
    if (_sys.ioctl(_fd, TIOCMGET, &lines) != 0)
        return false;
    *down = (lines & _iMask) != 0;
    return true;
}

void SerialKeyInput::Run()
{
    bool sent = false;
    bool fault = !ReadDown(&sent);
    // A key already held at the start counts as a fresh key-down.
    if (sent && !fault)
        _onEdge(true, Clock::now());
    while (!fault && !_bStop.load()) {
        const int result = _sys.ioctl(_fd, TIOCMIWAIT, SerialPortCalls::MaskArg(_iMask));
        // Stamped before the line is read, so the read adds nothing to the edge's time.
        const Clock::time_point at = Clock::now();
        if (_bStop.load())
            break;
        if (result != 0) {
            if (errno == EINTR)
                continue;
            fault = true;
            break;
        }
        bool down = sent;
        if (!ReadDown(&down)) {
            fault = true;
            break;
        }
        if (down == sent)
            continue;  // back where it was: a bounce shorter than the read
        sent = down;
        _onEdge(down, at);
        std::this_thread::sleep_for(std::chrono::milliseconds(kDebounceMs));
        // The driver's wait reports only changes that come after it is called, so one during the
        // pause has to be found by reading. For example, a key pressed and released within 4 ms
        // reads as up here, and the release is sent with the present time.
        if (!ReadDown(&down)) {
            fault = true;
            break;
        }
        if (down != sent) {
            sent = down;
            _onEdge(down, Clock::now());
        }
    }
    // A port lost with the key down still gets its release, before the fault is reported, so the
    // receiver isn't left with a held key. After Stop neither is sent.
    if (sent && !_bStop.load())
        _onEdge(false, Clock::now());
    if (fault && !_bStop.load() && _onFault)
        _onFault(QString::fromLatin1(kPortGoneText));
    _bDone = true;
}

#endif
