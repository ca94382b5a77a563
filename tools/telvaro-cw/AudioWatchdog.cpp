/*
 * Runs a thread that ends the process once an armed deadline has passed. Arm, Pet and Disarm only
 * change the flag and deadline under the mutex, and Watch reads them afresh at each wake-up. The
 * destructor sets the quit flag, wakes the thread and joins it.
 */
#include "AudioWatchdog.h"

#include <cstdio>
#include <cstdlib>

AudioWatchdog::AudioWatchdog(std::string message, int exitStatus)
    : _strMessage(std::move(message)), _iExitStatus(exitStatus), _thread([this] { Watch(); })
{
}

AudioWatchdog::~AudioWatchdog()
{
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _bQuit = true;
    }
    _changed.notify_all();
    _thread.join();
}

void AudioWatchdog::Arm(std::chrono::milliseconds limit)
{
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _bArmed = true;
        _limit = limit;
        _deadline = std::chrono::steady_clock::now() + limit;
    }
    _changed.notify_all();
}

void AudioWatchdog::Pet()
{
    std::lock_guard<std::mutex> lock(_mutex);
    _deadline = std::chrono::steady_clock::now() + _limit;
}

void AudioWatchdog::Disarm()
{
    std::lock_guard<std::mutex> lock(_mutex);
    _bArmed = false;
}

void AudioWatchdog::Watch()
{
    std::unique_lock<std::mutex> lock(_mutex);
    while (!_bQuit) {
        if (!_bArmed) {
            _changed.wait(lock);
            continue;
        }
        if (std::chrono::steady_clock::now() < _deadline) {
            // Pet does not wake this wait; the thread wakes at the old deadline, sees the later
            // one and waits again.
            _changed.wait_until(lock, _deadline);
            continue;
        }
        std::fprintf(stderr, "telvaro-cw: %s\n", _strMessage.c_str());
        std::fflush(stderr);
        // _Exit runs no destructors or exit handlers, which might themselves wait on the hanging
        // call.
        std::_Exit(_iExitStatus);
    }
}
