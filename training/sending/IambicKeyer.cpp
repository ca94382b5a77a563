/*
 * Makes timed dits and dahs from two paddles as a small state machine of idle, mark and space. The
 * caller gives the time with each call, SetPaddle and Advance move the machine on to it, and the
 * key edges gather until TakeEdges fetches them. NextEventMs tells when Advance is next due.
 */
#include "training/sending/IambicKeyer.h"

#include "engine/ElementTiming.h"

#include <algorithm>

IambicKeyer::IambicKeyer(int speedWpm)
{
    SetSpeed(speedWpm);
    _dotMs = _nextDotMs;
}

void IambicKeyer::SetSpeed(int speedWpm)
{
    // A new speed waits in _nextDotMs while an element is under way, so its mark and its space
    // keep one dot length; StartElement takes it over.
    _nextDotMs = ElementTiming::ExactDotMs(std::max(1, speedWpm));
    if (_state == State::Idle)
        _dotMs = _nextDotMs;
}

void IambicKeyer::NoteOpposite()
{
    if (_state == State::Idle)
        return;
    if (_element == Paddle::Dit && _bDah)
        _bDahMemory = true;
    if (_element == Paddle::Dah && _bDit)
        _bDitMemory = true;
}

void IambicKeyer::StartElement(Paddle element, double timeMs)
{
    _dotMs = _nextDotMs;
    _element = element;
    _state = State::Mark;
    _untilMs = timeMs + (element == Paddle::Dit ? _dotMs : 3 * _dotMs);
    if (element == Paddle::Dit)
        _bDitMemory = false;
    else
        _bDahMemory = false;
    _edges.push_back(keying::KeyEdge{timeMs, true});
    // This element's own memory has just been cleared; an opposite paddle already held is
    // remembered from the start, even if it is let go before the element ends.
    NoteOpposite();
}

void IambicKeyer::SetPaddle(Paddle paddle, bool down, double timeMs)
{
    // Catches up first, so that elements ending before this moment are followed up with the
    // paddles as they were then.
    Advance(timeMs);
    (paddle == Paddle::Dit ? _bDit : _bDah) = down;
    if (_state == State::Idle) {
        if (down)
            StartElement(paddle, timeMs);
        return;
    }
    NoteOpposite();
}

void IambicKeyer::Advance(double nowMs)
{
    // Steps use the due time and not nowMs, so a late call shifts no edge: a dit of 60 ms begun at
    // 0 ends at 60 even when Advance comes at 500.
    while (_state != State::Idle && _untilMs <= nowMs) {
        const double t = _untilMs;
        if (_state == State::Mark) {
            _edges.push_back(keying::KeyEdge{t, false});
            _state = State::Space;
            _untilMs = t + _dotMs;
            continue;
        }
        // End of the space: what comes next.
        const bool opposite = _element == Paddle::Dit ? (_bDahMemory || _bDah) : (_bDitMemory || _bDit);
        const bool same = _element == Paddle::Dit ? _bDit : _bDah;
        // The opposite goes first, so two held paddles alternate. Letting both go during a dah
        // still adds one dit, from the memory.
        if (opposite)
            StartElement(_element == Paddle::Dit ? Paddle::Dah : Paddle::Dit, t);
        else if (same)
            StartElement(_element, t);
        else
            _state = State::Idle;
    }
}

std::optional<double> IambicKeyer::NextEventMs() const
{
    if (_state == State::Idle)
        return std::nullopt;
    return _untilMs;
}

std::vector<keying::KeyEdge> IambicKeyer::TakeEdges()
{
    std::vector<keying::KeyEdge> edges;
    edges.swap(_edges);
    return edges;
}

void IambicKeyer::Reset()
{
    // The open mark gets its planned end, so each key down keeps its key up; edges already
    // gathered stay for TakeEdges.
    if (_state == State::Mark)
        _edges.push_back(keying::KeyEdge{_untilMs, false});
    _state = State::Idle;
    _bDit = _bDah = _bDitMemory = _bDahMemory = false;
    _dotMs = _nextDotMs;
}
