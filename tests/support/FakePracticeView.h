#pragma once
// A practice view of plain strings, for driving PracticeSession and the
// senders without a window.
//
// 1. Pane texts, the grey flag and the lower selection are kept as values;
//    every status text, sound and window request is counted or logged.
// 2. PumpMessages counts itself and runs onPump, the test's script: that is
//    where a test presses Stop, releases keys or changes parameters, exactly
//    as the window would dispatch them inside a sender's pump.

#include "training/IPracticeView.h"

#include <QString>
#include <QStringList>
#include <chrono>
#include <functional>
#include <vector>

class FakePracticeView : public IPracticeView {
public:
    void PumpMessages() override
    {
        ++pumps;
        if (onPump)
            onPump();
    }

    // Waits for events only with canWait set: then each wait is counted, its
    // deadline kept, onWait run (the event that arrives) and the pump done.
    bool WaitMessages(std::chrono::steady_clock::time_point deadline) override
    {
        if (!canWait)
            return false;
        waitDeadlines.push_back(deadline);
        if (onWait)
            onWait();
        PumpMessages();
        return true;
    }
    void WakeUp() override { ++wakeUps; }

    void ShowActivity(const QString &text) override { activities << text; }
    void ShowLessonTime(const QString &text) override { lessonTimes << text; }

    QString UpperText() const override { return upper; }
    void SetUpperText(const QString &text) override
    {
        upper = text;
        upperHistory << text;
    }
    void SetUpperTextGrey(bool grey) override { upperGrey = grey; }

    QString LowerText() const override { return lower; }
    void SetLowerText(const QString &text) override { lower = text; }
    void SetLowerSelection(int start, int end) override
    {
        selectionStart = start;
        selectionEnd = end;
    }

    void FocusLowerPaneAndActivate() override { ++focusRequests; }
    void RecalcRibbonLayout() override { ++ribbonLayouts; }
    void SetWaitCursor(bool wait) override { waitCursor = wait; }

    void PlayInformationSound() override { ++informationSounds; }
    void PlayBeep() override { ++beeps; }

    QString Activity() const { return activities.isEmpty() ? QString() : activities.last(); }
    QString LessonTime() const { return lessonTimes.isEmpty() ? QString() : lessonTimes.last(); }

    std::function<void()> onPump;
    int pumps = 0;
    bool canWait = false;
    std::function<void()> onWait;
    std::vector<std::chrono::steady_clock::time_point> waitDeadlines;
    int wakeUps = 0;

    QStringList activities;
    QStringList lessonTimes;
    QString upper;
    QStringList upperHistory;  // every text set in the upper pane, in order
    bool upperGrey = false;
    QString lower;
    int selectionStart = -1;
    int selectionEnd = -1;
    int focusRequests = 0;
    int ribbonLayouts = 0;
    bool waitCursor = false;
    int informationSounds = 0;
    int beeps = 0;
};
