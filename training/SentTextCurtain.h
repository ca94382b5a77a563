#pragma once
// The upper pane as the senders see it, able to hold the sent text back while
// the learner copies (Hide Sent Text).
//
// 1. Open (the default), it passes everything straight to the window's view.
// 2. Closing empties the pane and holds what it showed. Closed, it keeps the
//    sent text the senders write, with the colour each part was written in
//    (grey or normal), and UpperText gives that text, so a sender that reads
//    back what it wrote works as before. The pane itself only ever loses
//    text while closed: a write that no longer begins with the text shown
//    cuts the pane back to the part they still share, and nothing is added.
// 3. Reveal writes the text held so far into the pane, part by part in the
//    colours it was written in, and leaves the curtain closed (Compare Text
//    during a run). Open reveals and passes everything through again (Stop,
//    the end of a run, Hide Sent Text turned off).
// 4. Everything but the upper pane goes through unchanged.

#include "training/IPracticeView.h"

#include <vector>

class SentTextCurtain : public IPracticeView {
public:
    explicit SentTextCurtain(IPracticeView &view) : _view(view) {}

    bool IsClosed() const { return _bClosed; }
    void Close();
    void Reveal();
    void Open();

    void PumpMessages() override { _view.PumpMessages(); }
    bool WaitMessages(std::chrono::steady_clock::time_point deadline) override { return _view.WaitMessages(deadline); }
    void WakeUp() override { _view.WakeUp(); }
    void ShowActivity(const QString &text) override { _view.ShowActivity(text); }
    void ShowLessonTime(const QString &text) override { _view.ShowLessonTime(text); }
    QString UpperText() const override;
    void SetUpperText(const QString &text) override;
    void SetUpperTextGrey(bool grey) override;
    QString LowerText() const override { return _view.LowerText(); }
    void SetLowerText(const QString &text) override { _view.SetLowerText(text); }
    void SetLowerSelection(int start, int end) override { _view.SetLowerSelection(start, end); }
    void FocusLowerPaneAndActivate() override { _view.FocusLowerPaneAndActivate(); }
    void RecalcRibbonLayout() override { _view.RecalcRibbonLayout(); }
    void SetWaitCursor(bool wait) override { _view.SetWaitCursor(wait); }
    void PlayInformationSound() override { _view.PlayInformationSound(); }
    void PlayBeep() override { _view.PlayBeep(); }

private:
    IPracticeView &_view;
    bool _bClosed = false;
    bool _bGrey = false;
    QString _held;                // the sent text while closed, as written
    std::vector<bool> _heldGrey;  // per UTF-16 unit of _held: written in grey
};
