#pragma once
// Modem input lines (CTS, DSR) that change when a test says, behind the
// table of serial system calls, for a key input that reads them.
//
// 1. Calls() answers a table: open gives a descriptor of its own (no file is
//    opened), TIOCMGET reads the scripted lines, TIOCMIWAIT waits for a
//    change made after it was called, as the system's does.
// 2. The wait also returns EINTR every few milliseconds, as a wake-up signal
//    would make it, so a reader being stopped never hangs on it.
// 3. Vanish makes every later wait and read fail with EIO, as for a USB
//    adapter pulled out.
// The state is shared, so the table stays valid after this object is gone.

#include "engine/SerialPortCalls.h"

#ifdef TELVARO_POSIX_SERIAL_LINE
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <sys/ioctl.h>

class ScriptedModemLines {
public:
    static constexpr int kFd = 4242;

    SerialPortCalls Calls() const
    {
        auto state = _state;
        SerialPortCalls c;
        c.open = [state](const char *path, int) {
            std::lock_guard<std::mutex> lock(state->m);
            state->openedPath = path;
            ++state->opens;
            return kFd;
        };
        c.close = [state](int) {
            std::lock_guard<std::mutex> lock(state->m);
            ++state->closes;
            return 0;
        };
        c.flock = [](int, int) { return 0; };
        c.tcgetattr = [](int, termios *) { return 0; };
        c.tcsetattr = [](int, int, const termios *) { return 0; };
        c.ioctl = [state](int fd, unsigned long request, void *arg) -> int {
            std::unique_lock<std::mutex> lock(state->m);
            if (fd != kFd) {
                errno = EBADF;
                return -1;
            }
            if (state->gone) {
                errno = EIO;
                return -1;
            }
            if (request == TIOCMGET) {
                *static_cast<int *>(arg) = state->lines;
                return 0;
            }
            if (request == TIOCMIWAIT) {
                const int seen = state->changes;
                if (!state->cv.wait_for(lock, std::chrono::milliseconds(5),
                                        [&] { return state->changes != seen || state->gone; })) {
                    errno = EINTR;
                    return -1;
                }
                if (state->gone) {
                    errno = EIO;
                    return -1;
                }
                return 0;
            }
            errno = EINVAL;
            return -1;
        };
        return c;
    }

    void Set(int lines)
    {
        std::lock_guard<std::mutex> lock(_state->m);
        _state->lines = lines;
        ++_state->changes;
        _state->cv.notify_all();
    }
    void Vanish()
    {
        std::lock_guard<std::mutex> lock(_state->m);
        _state->gone = true;
        _state->cv.notify_all();
    }
    int Opens() const
    {
        std::lock_guard<std::mutex> lock(_state->m);
        return _state->opens;
    }
    int Closes() const
    {
        std::lock_guard<std::mutex> lock(_state->m);
        return _state->closes;
    }
    std::string OpenedPath() const
    {
        std::lock_guard<std::mutex> lock(_state->m);
        return _state->openedPath;
    }

private:
    struct State {
        mutable std::mutex m;
        std::condition_variable cv;
        int lines = 0;
        int changes = 0;
        bool gone = false;
        int opens = 0;
        int closes = 0;
        std::string openedPath;
    };
    std::shared_ptr<State> _state = std::make_shared<State>();
};
#endif
