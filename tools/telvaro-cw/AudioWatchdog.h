#pragma once
// A watch on the calls into the audio server, which can hang for ever when
// the server stops answering (a stopped or frozen process): connecting, the
// device list, opening, and closing the stream all wait on its reply.
//
// 1. Arm(limit) starts the watch; every Pet (the end of each played piece)
//    starts the limit anew. Disarm ends the watch.
// 2. When the limit passes without a Pet, the program cannot be brought back
//    from the hanging call: the watch prints its message and ends the
//    process with the given status at once.

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

class AudioWatchdog {
public:
    AudioWatchdog(std::string message, int exitStatus);
    ~AudioWatchdog();
    AudioWatchdog(const AudioWatchdog &) = delete;
    AudioWatchdog &operator=(const AudioWatchdog &) = delete;

    void Arm(std::chrono::milliseconds limit);
    void Pet();
    void Disarm();

private:
    void Watch();

    const std::string _strMessage;
    const int _iExitStatus;
    std::mutex _mutex;
    std::condition_variable _changed;
    bool _bArmed = false;
    bool _bQuit = false;
    std::chrono::milliseconds _limit{0};
    std::chrono::steady_clock::time_point _deadline;
    std::thread _thread;
};
