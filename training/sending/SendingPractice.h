#pragma once
// Sending practice: the learner keys, hears the sidetone, sees the copy.
//
// 1. Start takes a key input (serial line or keyboard), opens the sidetone on
//    the practice's sound device and tone, and starts a decoder that expects
//    the speed the learner keyed in the last practice of this run, or the
//    practice speed the first time: learners often key much slower than they
//    copy, and a decoder that expects the copying speed misreads the first
//    word or two. When the first word ends at a speed well away from the one
//    expected, everything keyed so far is read again at the learnt speed and
//    the copy shown so far is replaced (unless the learner has typed into it).
// 2. Each key edge is sounded at once on the input's own thread; the decoder,
//    the transceiver (when the output is serial keying) and the held-key
//    check run on the window's thread, where the edge is queued.
// 3. A tick every 10 ms lets the decoder close characters and words as the
//    silence grows, and appends the new text to the lower pane. The events
//    (Start, the edges, Tick, Stop) all come on the window's thread; the
//    clock they read is the steady clock unless a test gives its own.
// 4. A key held down for 10 s: the tone and the transceiver go off, the
//    status bar says why; the next key-down sounds again.
// 5. While a lesson or another sender is sending, key edges are ignored.
// 6. Stop (or an input that fails) ends the practice and makes the fist
//    analysis of everything keyed since Start; onFinished gets it. A failing
//    input also passes its message to onFault, once.
// 7. With a text to send chosen (SendingText), ConfirmText asks about an
//    uncompared text first; Start then shows the drawn text in the upper
//    pane and empties the lower one for the copy, so Compare Text scores it.
//    Without one, the panes are left as they are.
// 8. When practice ends with something decoded, the session is handed to
//    the practice session's result sink as a sending session: the speed
//    keyed, the characters decoded, the time, and with a given text the
//    score of the decoded copy against it.

#include "engine/IKeyInput.h"
#include "training/sending/DecodedReadout.h"
#include "training/sending/FistAnalysis.h"
#include "training/sending/MorseDecoder.h"
#include "training/sending/SendingText.h"

#include <QObject>
#include <QTimer>
#include <atomic>
#include <functional>

class ISidetone;
class PracticeSession;

class SendingPractice : public QObject {
    Q_OBJECT
public:
    using Clock = IKeyInput::Clock;
    static constexpr const char *kActivity = "Send Practice";
    // Told to a screen reader as practice starts and stops.
    static constexpr const char *kOnText = "Send Practice on";
    static constexpr const char *kOffText = "Send Practice off";
    static constexpr const char *kHeldNote = "Key held down for 10 s: the tone is off until the key is let go";
    static constexpr int kHeldLimitMs = 10000;
    static constexpr int kTickMs = 10;
    // A keyed speed outside these is taken for a stray press, not a speed.
    static constexpr double kLowestKeyedWpm = 4;
    static constexpr double kHighestKeyedWpm = 60;
    // The first word is read again when its speed is this share or more away
    // from the speed the decoder expected.
    static constexpr double kRereadShare = 0.25;

    SendingPractice(PracticeSession &session, ISidetone &sidetone, QObject *parent = nullptr);
    ~SendingPractice() override;

    // With a text to send chosen and the text on screen not compared: asks
    // whether to go on; false when the learner declines.
    bool ConfirmText();
    bool Start(IKeyInput &input, const QString &soundDevice, int rateHz);
    void Stop();
    bool IsOn() const { return _pInput != nullptr; }
    // The tick, also for a test that moves its own clock.
    void Tick();
    void SetClock(std::function<Clock::time_point()> now) { _now = std::move(now); }

    const MorseDecoder &Decoder() const { return _decoder; }
    const FistAnalysis &LastAnalysis() const { return _analysis; }
    bool ToneHeldOff() const { return _bHeldOff.load(); }
    SendingText &Text() { return _text; }
    // How the decoded copy is read aloud to a screen reader.
    DecodedReadout &Readout() { return _readout; }
    // The text given to send in the practice that runs or ran last; empty for free keying.
    const QString &GivenText() const { return _strGiven; }

    std::function<void(const FistAnalysis &)> onFinished;
    std::function<void(const QString &)> onFault;

private:
    void EdgeFromInput(bool down, Clock::time_point at);
    void HandleEdge(bool down, Clock::time_point at);
    void KeyTransceiver(bool down);
    void ShowGivenText();
    void RecordSession();
    void RereadFirstWord();
    void ShowCopy(const QString &lowerText);
    double Ms(Clock::time_point at) const;

    PracticeSession &_session;
    ISidetone &_sidetone;
    IKeyInput *_pInput = nullptr;
    MorseDecoder _decoder;
    FistAnalysis _analysis;
    SendingText _text;
    DecodedReadout _readout;
    QString _strGiven;
    ProgressSource _givenSource;
    int64_t _startSec = 0;     // [s] wall clock at Start
    double _lastKeyedWpm = 0;  // the speed keyed in the last practice, 0 before one
    MorseDecoder::Options _decoderOptions;
    std::vector<keying::KeyEdge> _edges;  // every edge the decoder took in this practice
    bool _bReread = false;                // the first word has been checked
    QTimer _tick;
    std::function<Clock::time_point()> _now;
    Clock::time_point _epoch;
    Clock::time_point _downAt;
    bool _bDown = false;
    bool _bFaulted = false;
    bool _bHeldNoteShown = false;
    std::atomic<bool> _bBlocked{false};  // a sender runs: key edges are ignored
    std::atomic<bool> _bHeldOff{false};  // the key was held too long: no tone until it is let go
};
