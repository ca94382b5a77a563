#pragma once
// The keyboard as a Morse key, for learners without a key on a serial port.
//
// 1. The window forwards the space bar as a straight key (StraightKey) and
//    Left Ctrl / Right Ctrl as the dit and dah paddles (Paddle), with the
//    time each key event arrived; auto-repeated events never reach here.
// 2. A straight-key edge goes to the edge handler as it is.
// 3. Paddles drive an iambic keyer (mode B) at the practice speed; a timer
//    wakes the keyer exactly when its next element starts or ends, and every
//    key change goes to the edge handler with the time it was due.
// 4. Nothing goes out while the input is stopped.

#include "engine/IKeyInput.h"
#include "training/sending/IambicKeyer.h"

#include <QObject>
#include <QTimer>

class KeyboardKeyInput : public QObject, public IKeyInput {
    Q_OBJECT
public:
    explicit KeyboardKeyInput(QObject *parent = nullptr);
    ~KeyboardKeyInput() override;

    bool Start(EdgeHandler onEdge, FaultHandler onFault) override;
    void Stop() override;
    bool IsStarted() const { return _bStarted; }

    void SetSpeed(int speedWpm) { _keyer.SetSpeed(speedWpm); }
    void StraightKey(bool down, Clock::time_point at);
    void Paddle(IambicKeyer::Paddle paddle, bool down, Clock::time_point at);

private:
    double Ms(Clock::time_point at) const;
    void Wake();
    void Deliver();

    Clock::time_point _epoch;
    IambicKeyer _keyer;
    QTimer _timer;
    EdgeHandler _onEdge;
    bool _bStarted = false;
    bool _bStraightDown = false;
};
