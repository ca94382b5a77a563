#pragma once
// The practice view of a run without a window (the command line, a listening
// file being rendered).
//
// 1. It holds the two panes' texts, so a sender that reads back what it wrote
//    (the callsign sender lining up the copy) works as in the window.
// 2. PumpMessages runs onPump, where the caller checks for an interrupt or a
//    cancel; everything the window would show or sound is dropped.

#include "training/IPracticeView.h"

#include <functional>

class HeadlessView : public IPracticeView {
public:
    void PumpMessages() override;
    void ShowActivity(const QString &) override {}
    void ShowLessonTime(const QString &) override {}
    QString UpperText() const override { return _upper; }
    void SetUpperText(const QString &text) override { _upper = text; }
    void SetUpperTextGrey(bool) override {}
    QString LowerText() const override { return _lower; }
    void SetLowerText(const QString &text) override { _lower = text; }
    void SetLowerSelection(int, int) override {}
    void FocusLowerPaneAndActivate() override {}
    void RecalcRibbonLayout() override {}
    void SetWaitCursor(bool) override {}
    void PlayInformationSound() override {}
    void PlayBeep() override {}

    std::function<void()> onPump;

private:
    QString _upper;
    QString _lower;
};
