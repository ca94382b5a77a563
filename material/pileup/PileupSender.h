#pragma once
// The pileup as a sender: one run of the contest from the Pileup button to
// its summary, driven by events on the window's thread.
//
// 1. Start refuses (one message) unless a sound card is the output. Then it
//    makes the run (PileupRun at the card's rate, the practice tone and
//    speed, the card's band conditions with each station's own hand) and
//    the learner's position (PileupOperator), begins sending ("Pileup",
//    the copy on screen kept), starts a recording when Save to .wav file is
//    on, asks the card for its quick blocks and hands it the mix.
// 2. The mix is made as the card asks for each block, on the card's own
//    thread, so a key sounds within about a block; run and operator are
//    shared with it under Lock. Where the card does not ask, each
//    OnPiecePlayed renders a piece of kBlockMs and plays it. Either way
//    OnPiecePlayed records what was made (KestSoundCardTX::ServeRendered).
// 3. OnKey presses the learner's key with the window's call and exchange
//    fields, and answers the contacts it logged.
// 4. Tick passes Stop on (the button's, the window's, the ribbon's) and,
//    once a second, tells the time left and the callers (onState).
// 5. Stop, or the run's time being up, ends every transmission on its
//    falling edge: kTailBlocks more blocks are made, then the mix ends.
//    When the mix has ended, or the card went away, the run finishes: the
//    card goes back to its usual blocks, the log is kept, sending ends,
//    the recording is closed, onEnded is told, and the run goes to the
//    record sink - unless its card went away, which is said once in a
//    message instead (a run cut short so is not a run of the learner's).
// 6. Run does all of it inside the command that starts it, as every sender
//    does: it waits for the next event in the window's own wait
//    (IPracticeView::WaitMessages) and never holds the window.

#include "material/pileup/ExchangeRules.h"
#include "material/pileup/PileupLog.h"
#include "material/pileup/PileupOperator.h"
#include "material/pileup/PileupRun.h"
#include "training/progress/PileupRunRecord.h"

#include <QString>
#include <QStringList>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

class PracticeSession;

class PileupSender {
public:
    struct Settings {
        int minutes = 10;
        int activity = 3;
        QString myCall = QStringLiteral("TEST");
        bool breakIn = true;
        ExchangeRules exchange = ExchangeRules::Default();
        std::optional<uint64_t> seed;  // none: drawn at Start
        QStringList calls;             // the stations' calls; none: generated
    };
    // Where the card does not ask for its blocks, the mix is rendered and
    // played in pieces this long; the fade at the end is kTailBlocks of them.
    static constexpr int kBlockMs = 5;
    static constexpr int kTailBlocks = 2;
    // The longest wait between two ticks.
    static constexpr int kTickMs = 100;
    static constexpr const char *kActivity = "Pileup";
    static constexpr const char *kNeedsSoundCardText =
        "The pileup plays on a sound card: please select one in the Device list.";
    static constexpr const char *kSoundGoneText =
        "The sound device went away, so the pileup has ended. Your log is kept; the run is not recorded.";

    PileupSender(PracticeSession &session, Settings settings);
    ~PileupSender();
    PileupSender(const PileupSender &) = delete;
    PileupSender &operator=(const PileupSender &) = delete;

    // Wall clock in ms since 1970 UTC, for the log and the record.
    void SetWallMs(std::function<int64_t()> wallMs) { _wallMs = std::move(wallMs); }
    void SetRecordSink(std::function<void(const PileupRunRecord &)> sink) { _recordSink = std::move(sink); }
    // The line the window shows while the run goes on.
    std::function<void(const QString &)> onState;
    // The run has finished (before a message about its card is shown).
    std::function<void()> onEnded;

    // Says why not (once, in a message) when the pileup cannot play now.
    static bool Refuses(PracticeSession &session);
    // The events.
    bool Start();
    std::vector<PileupLoggedContact> OnKey(PileupOperator::Key key, QString &call, QString &exchange);
    void OnPiecePlayed();
    void Tick();
    void Stop();
    void SetBreakIn(bool on);
    // Start and the events until the run has finished.
    void Run();

    bool IsRunning() const { return _bRunning; }
    bool Finished() const { return _bFinished; }
    bool DeviceGone() const { return _bGone; }
    // The run's mix and contest (nullptr before Start); while the run goes
    // on, read it only under Lock.
    const PileupRun *Mix() const { return _pRun.get(); }
    std::unique_lock<std::mutex> Lock() const { return std::unique_lock<std::mutex>(_mutex); }
    // After the end: the contacts as judged, the log and the run's length.
    const std::vector<PileupLoggedContact> &Contacts() const { return _contacts; }
    const PileupLog &Log() const { return _log; }
    int Seconds() const { return _iSeconds; }
    const Settings &GetSettings() const { return _settings; }
    // The state line at so many ms into a run of so many minutes.
    static QString StateText(int64_t nowMs, int minutes, int callers);

private:
    std::size_t Render(int16_t *values, std::size_t frames);
    void Finish();
    void WaitUntil(std::chrono::steady_clock::time_point deadline);

    PracticeSession &_session;
    Settings _settings;
    std::function<int64_t()> _wallMs;
    std::function<void(const PileupRunRecord &)> _recordSink;

    mutable std::mutex _mutex;  // the run and the operator, shared with the card's thread
    std::unique_ptr<PileupRun> _pRun;
    std::unique_ptr<PileupOperator> _pOperator;
    bool _bStopAsked = false;      // under _mutex
    bool _bEnding = false;         // under _mutex: the tail is being made
    std::size_t _iTailFrames = 0;  // under _mutex

    bool _bRunning = false;
    bool _bFinished = false;
    bool _bGone = false;
    bool _bPlaying = false;  // the card was handed the mix
    int64_t _startedAtMs = 0;
    int64_t _shownSecond = -1;
    std::chrono::steady_clock::time_point _nextServeAt;  // when OnPiecePlayed is due at the latest
    std::vector<PileupLoggedContact> _contacts;
    PileupLog _log;
    int _iSeconds = 0;
};
