/*
 * Passes key events on as timed edges: straight-key edges go directly to the handler, while paddle
 * events and timer wake-ups run the keyer, after which Deliver() drains its edges and re-arms the
 * timer. Events are ignored before Start() and after Stop().
 */
#include "training/sending/KeyboardKeyInput.h"

#include <cmath>

KeyboardKeyInput::KeyboardKeyInput(QObject *parent) : QObject(parent), _epoch(Clock::now())
{
    _timer.setSingleShot(true);
    _timer.setTimerType(Qt::PreciseTimer);
    connect(&_timer, &QTimer::timeout, this, [this] { Wake(); });
}

KeyboardKeyInput::~KeyboardKeyInput()
{
    KeyboardKeyInput::Stop();
}

bool KeyboardKeyInput::Start(EdgeHandler onEdge, FaultHandler)
{
    _onEdge = std::move(onEdge);
    _bStarted = true;
    _bStraightDown = false;
    return true;
}

void KeyboardKeyInput::Stop()
{
    if (!_bStarted)
        return;
    // Deliver() has to come after the reset and before the handler is cleared, so that edges still
    // waiting in the keyer go out.
    _keyer.Reset();
    Deliver();
    if (_bStraightDown && _onEdge)
        _onEdge(false, Clock::now());
    _timer.stop();
    _bStarted = false;
    _bStraightDown = false;
    _onEdge = {};
}

double KeyboardKeyInput::Ms(Clock::time_point at) const
{
    return std::chrono::duration<double, std::milli>(at - _epoch).count();
}

void KeyboardKeyInput::StraightKey(bool down, Clock::time_point at)
{
    if (!_bStarted || down == _bStraightDown)
        return;
    _bStraightDown = down;
    _onEdge(down, at);
}

void KeyboardKeyInput::Paddle(IambicKeyer::Paddle paddle, bool down, Clock::time_point at)
{
    if (!_bStarted)
        return;
    _keyer.SetPaddle(paddle, down, Ms(at));
    Deliver();
}

void KeyboardKeyInput::Wake()
{
    if (!_bStarted)
        return;
    _keyer.Advance(Ms(Clock::now()));
    Deliver();
}

void KeyboardKeyInput::Deliver()
{
    for (const keying::KeyEdge &edge : _keyer.TakeEdges()) {
        if (_onEdge)
            _onEdge(edge.down, _epoch + std::chrono::duration_cast<Clock::duration>(
                                            std::chrono::duration<double, std::milli>(edge.timeMs)));
    }
    if (auto next = _keyer.NextEventMs()) {
        const double waitMs = *next - Ms(Clock::now());
        // Rounded up so that the wake-up is not asked for before the edge is due: 12.3 ms waits
        // 13, and an overdue edge waits 0.
        _timer.start(std::max(0, static_cast<int>(std::ceil(waitMs))));
    } else {
        _timer.stop();
    }
}
