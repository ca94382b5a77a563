#pragma once
// What the practice says to a screen reader without moving the keyboard focus.
//
// 1. Announce hands one short sentence ("Lesson 3 started, 25 words per
//    minute", "Stopped") to whatever reads the window aloud; the window's side
//    shows it on an accessible notification, the command line and the tests
//    keep it or drop it.
// 2. An announcement never waits and never fails: with nobody listening it is
//    simply not heard.

#include <QString>

class IAnnouncer {
public:
    virtual ~IAnnouncer() = default;
    virtual void Announce(const QString &text) = 0;
};

// Says nothing: the practice's announcer until a window gives it one.
class NullAnnouncer : public IAnnouncer {
public:
    void Announce(const QString &) override {}
};
