#pragma once
// One station of a pileup: who it is, how it sounds, and where it stands
// with the learner.
//
// 1. Its sound is fixed when it is drawn and kept for the whole contact:
//    pitch offset from the practice tone, speed, level and the hand (jitter,
//    weight and the fist's own seed), and the delay before it answers.
// 2. Calling: it calls the learner; Working: the learner picked it (it
//    answered with its exchange); Worked: it was sent TU and left; Gone: it
//    gave up calling.
// 3. heardCall is the call the learner last sent it, and gotExchange whether
//    the learner's exchange reached it: both decide whether the contact is in
//    its log, and under which call.

#include <QString>
#include <cstdint>

struct PileupStation {
    enum class State { Calling, Working, Worked, Gone };

    int id = 0;
    QString call;
    QString exchange;          // what it sends, e.g. "5NN 001"
    int pitchOffsetHz = 0;     // [Hz] within +-300 of the practice tone
    int speedWpm = 20;         // [wpm] within +-30 % of the practice speed
    double levelDb = 0;        // [dB] 0 .. -20
    int startDelayMs = 500;    // [ms] 100 .. 1500 before it answers
    double jitterPercent = 0;  // [% of a dot] 0: a clean hand
    double weight = 3.0;       // dash-to-dot ratio
    uint64_t fistSeed = 0;
    int patience = 3;  // calls left before it gives up

    State state = State::Calling;
    QString heardCall;         // the call the learner sent it
    bool gotExchange = false;  // the learner's exchange reached it

    bool OnAir() const { return state == State::Calling || state == State::Working; }
};
