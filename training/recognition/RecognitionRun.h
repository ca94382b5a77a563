#pragma once
// Instant Recognition as a sender: plays one item at a time through the
// practice's engine and waits for the learner's answer, until Stop.
//
// 1. It enters like every sender (SenderRun: refused while another runs,
//    and without an output "Please Select Output Sound Device!"), shows
//    "Instant Recognition" and clears the panes. It leaves no copy to
//    compare, so nothing asks "You Havent compared!" after it.
// 2. Each item is sent character by character at the practice speed and
//    tone (band conditions as set), exactly as a lesson sends them. Once
//    sent, the device tells when its tones stop sounding (ToneEndsAt, by its
//    played position); on the serial line the tones end one character gap
//    before the send returns; a device that cannot tell gives the moment the
//    send returned.
// 3. The window hands every answering key to OnKey (never modifiers alone,
//    auto-repeats or shortcut keys). The wait for the answer sleeps in the
//    window's event loop until a key or the time limit; it costs no CPU.
// 4. Right: the next item starts sounding the gap after the key (the
//    silence is queued in front of it, so the way to the speaker adds no
//    time where the device tells its played position). Wrong or late: a
//    short low buzz, the item is played again, then the gap; the item comes
//    back within the next few items (RecognitionPractice).
// 5. The upper pane lists every item with its verdict and time (and the
//    early keys), and keeps the newest in sight; the status bar shows the
//    score and the median time.
// 6. Every counted answer goes to the answer sink as an AnswerRecord (source
//    and lesson from the item source, the run's start); an item stopped
//    before its verdict is not recorded, nor one that ran out of time
//    untouched just before Stop (RecognitionPractice holds it back until the
//    learner answers on). Stop drops the sound still queued.
// 7. A device that vanished (seen after each character and while an answer
//    is awaited) ends the run with one message; the answers given so far
//    are kept, the item it took is not judged.

#include "training/progress/AnswerRecord.h"
#include "training/recognition/RecognitionPractice.h"
#include "training/recognition/RecognitionSummary.h"

#include <QString>
#include <cstdint>
#include <functional>

class IRecognitionItems;
class PracticeSession;

class RecognitionRun {
public:
    struct Settings {
        int gapMs = 300;
        int limitMs = 3000;
    };
    static constexpr int kBuzzHz = 180;
    static constexpr int kBuzzMs = 150;
    static constexpr const char *kActivity = "Instant Recognition";
    static constexpr const char *kDeviceGoneText =
        "The sound device is gone: Instant Recognition has stopped. The answers given are kept.";

    RecognitionRun(PracticeSession &session, IRecognitionItems &items, Settings settings);

    void SetAnswerSink(std::function<void(const AnswerRecord &)> sink) { _sink = std::move(sink); }
    // Steady clock in ns (the device's clock); a test may give its own.
    void SetNowNs(std::function<int64_t()> nowNs) { _nowNs = std::move(nowNs); }
    // Wall clock in ms since 1970 UTC, for the records.
    void SetWallMs(std::function<int64_t()> wallMs) { _wallMs = std::move(wallMs); }
    // Told of every item as it starts sounding (for benchmarks).
    void SetItemStarted(std::function<void(const QString &)> started) { _itemStarted = std::move(started); }

    // Said after the score in the status bar (a store that keeps nothing).
    void SetStatusNote(const QString &note);

    void Run();
    // An answering key (Space ' ', Enter '\r', Backspace '\b' included).
    void OnKey(QChar key);

    bool IsRunning() const { return _bRunning; }
    bool DeviceVanished() const { return _bDeviceVanished; }
    const RecognitionPractice &Practice() const { return _practice; }
    RecognitionSummary Summary() const { return RecognitionSummary::Of(_practice.Answers()); }
    // One line of the upper pane for a judged answer.
    static QString Line(const RecognitionPractice::Answer &answer);

private:
    bool StopAsked() const;
    bool Play(const QString &item);
    int64_t ToneEndNs();
    // The next item is to start sounding at startNs: the silence up to then
    // is queued ahead of it where the device tells when a piece written now
    // sounds; otherwise the wait is pumped.
    void StartAt(int64_t startNs);
    // Pumps until the deadline, Stop, or (when given) done() holds.
    void WaitUntil(int64_t deadlineNs, const std::function<bool()> &done = {});
    void ShowPane();
    // Hands every answer counted since the last call to the sink.
    void RecordCounted();
    void Record(const RecognitionPractice::Answer &answer);

    PracticeSession &_session;
    IRecognitionItems &_items;
    Settings _settings;
    RecognitionPractice _practice;
    std::function<void(const AnswerRecord &)> _sink;
    std::function<int64_t()> _nowNs;
    std::function<int64_t()> _wallMs;
    std::function<void(const QString &)> _itemStarted;
    QString StatusText() const;

    std::size_t _iRecorded = 0;  // answers handed to the sink so far
    QString _strStatusNote;
    int64_t _runStartedAtMs = 0;
    bool _bRunning = false;
    bool _bDeviceVanished = false;
};
