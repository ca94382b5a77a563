#pragma once
// An iambic keyer, mode B, for a pair of paddles.
//
// 1. The dit paddle makes dots, the dah paddle dashes (3 dots), each followed
//    by one dot of space, at the given speed (dot = ElementTiming::ExactDotMs of the WPM).
// 2. Holding one paddle repeats its element; squeezing both alternates,
//    starting with the paddle pressed first.
// 3. The opposite paddle is remembered when it is pressed (or held) at any
//    time during an element or its space; the remembered element follows
//    even when the paddle has been let go by then. That memory is what makes
//    mode B: letting go of a squeeze still sends one more, opposite element.
// 4. The keyer has no clock of its own: Paddle() and Advance() are given the
//    time, and NextEventMs() says when the keyer next changes the key, so the
//    caller can wake it exactly then. Every key change comes out of
//    TakeEdges() with the time it was due.

#include "training/sending/MorseDecoder.h"

#include <optional>
#include <vector>

class IambicKeyer {
public:
    enum class Paddle { Dit, Dah };

    explicit IambicKeyer(int speedWpm = 20);

    // Takes effect from the next element on. Speeds of 0 or less count as 1.
    void SetSpeed(int speedWpm);
    double DotMs() const { return _dotMs; }

    void SetPaddle(Paddle paddle, bool down, double timeMs);
    // Runs the keyer up to nowMs.
    void Advance(double nowMs);
    // When the key next changes, if it will; nothing while idle.
    std::optional<double> NextEventMs() const;
    std::vector<keying::KeyEdge> TakeEdges();

    bool KeyDown() const { return _state == State::Mark; }
    bool Idle() const { return _state == State::Idle; }
    // Lets go of everything at once (practice ends): no further element.
    void Reset();

private:
    enum class State { Idle, Mark, Space };
    void StartElement(Paddle element, double timeMs);
    void NoteOpposite();

    double _dotMs;
    double _nextDotMs;
    State _state = State::Idle;
    Paddle _element = Paddle::Dit;  // the element in progress or last sent
    double _untilMs = 0;            // end of the mark or space in progress
    bool _bDit = false;
    bool _bDah = false;
    bool _bDitMemory = false;
    bool _bDahMemory = false;
    std::vector<keying::KeyEdge> _edges;
};
