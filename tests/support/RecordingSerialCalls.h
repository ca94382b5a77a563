#pragma once
// The system calls of a serial port, recorded in order, with the modem lines
// kept here: pseudo-terminals refuse line changes, so RTS and DTR live in
// this table and every other call goes on to the system.
//
// 1. Calls() answers a table for QtSerialLine (or any reader of the lines);
//    it notes each call with the time on the given clock (peeked, so noting
//    takes no time) or on the steady clock when none is given.
// 2. TIOCMBIS, TIOCMBIC, TIOCMGET and TIOCMSET work on the kept lines and
//    succeed; each change of RTS or DTR is added to the line history.
// 3. failLock makes flock refuse, as for a port another program holds.

#include "engine/SerialPortCalls.h"
#include "support/FakeClock.h"

#include <chrono>
#include <memory>
#include <string>
#include <sys/ioctl.h>
#include <vector>

class RecordingSerialCalls {
public:
    struct Call {
        std::string name;           // "open", "close", "flock", "ioctl", "tcgetattr", "tcsetattr"
        unsigned long request = 0;  // ioctl only
        int bits = 0;               // the line bits an ioctl was given or answered
        int64_t atNs = 0;
    };
    struct Change {
        bool rts, dtr;  // the lines after the change
        int64_t atNs;
    };
    struct Log {
        std::vector<Call> calls;
        std::vector<Change> changes;
        int lines = TIOCM_RTS | TIOCM_DTR;  // the system raises both on opening
        bool failLock = false;
    };

    explicit RecordingSerialCalls(FakeClock *clock = nullptr) : _clock(clock) {}

    Log &log() { return *_log; }
    const Log &log() const { return *_log; }

    SerialPortCalls Calls()
    {
        const SerialPortCalls system = SerialPortCalls::System();
        SerialPortCalls calls;
        auto log = _log;
        FakeClock *clock = _clock;
        auto now = [clock] {
            return clock ? clock->Peek()
                         : std::chrono::duration_cast<std::chrono::nanoseconds>(
                               std::chrono::steady_clock::now().time_since_epoch())
                               .count();
        };
        calls.open = [=](const char *path, int flags) {
            log->calls.push_back({"open", 0, 0, now()});
            const int fd = system.open(path, flags);
            if (fd >= 0)
                log->lines = TIOCM_RTS | TIOCM_DTR;
            return fd;
        };
        calls.close = [=](int fd) {
            log->calls.push_back({"close", 0, 0, now()});
            return system.close(fd);
        };
        calls.flock = [=](int fd, int operation) {
            log->calls.push_back({"flock", 0, operation, now()});
            return log->failLock ? -1 : system.flock(fd, operation);
        };
        calls.tcgetattr = [=](int fd, termios *settings) {
            log->calls.push_back({"tcgetattr", 0, 0, now()});
            return system.tcgetattr(fd, settings);
        };
        calls.tcsetattr = [=](int fd, int when, const termios *settings) {
            log->calls.push_back({"tcsetattr", 0, 0, now()});
            return system.tcsetattr(fd, when, settings);
        };
        calls.ioctl = [=](int fd, unsigned long request, void *arg) {
            const int64_t at = now();
            const int before = log->lines;
            switch (request) {
            case TIOCMBIS: log->lines |= *static_cast<int *>(arg); break;
            case TIOCMBIC: log->lines &= ~*static_cast<int *>(arg); break;
            case TIOCMSET: log->lines = *static_cast<int *>(arg); break;
            case TIOCMGET: *static_cast<int *>(arg) = log->lines; break;
            default: log->calls.push_back({"ioctl", request, 0, at}); return system.ioctl(fd, request, arg);
            }
            log->calls.push_back({"ioctl", request, *static_cast<int *>(arg), at});
            constexpr int kBoth = TIOCM_RTS | TIOCM_DTR;
            if ((before & kBoth) != (log->lines & kBoth))
                log->changes.push_back({(log->lines & TIOCM_RTS) != 0, (log->lines & TIOCM_DTR) != 0, at});
            return 0;
        };
        return calls;
    }

private:
    std::shared_ptr<Log> _log = std::make_shared<Log>();
    FakeClock *_clock;
};
