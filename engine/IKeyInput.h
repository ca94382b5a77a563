#pragma once
// A Morse key the learner sends with: a hand key or paddles on a serial
// port's CTS or DSR line, or keys of the keyboard.
//
// 1. Start hands the input a handler for its key edges; each edge carries the
//    steady_clock time it happened. An input may call the handler on a thread
//    of its own (the serial input does), so the handler must be quick and
//    thread-safe.
// 2. An input that fails for good (the port vanished) calls the fault
//    handler once, with the message to show, and sends no more edges.
// 3. Stop ends the input; after it returns no handler is called any more.

#include <QString>
#include <chrono>
#include <functional>

class IKeyInput {
public:
    using Clock = std::chrono::steady_clock;
    using EdgeHandler = std::function<void(bool down, Clock::time_point at)>;
    using FaultHandler = std::function<void(const QString &message)>;

    virtual ~IKeyInput() = default;
    // False when the input cannot be opened.
    virtual bool Start(EdgeHandler onEdge, FaultHandler onFault) = 0;
    virtual void Stop() = 0;
};
