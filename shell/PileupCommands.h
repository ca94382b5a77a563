#pragma once
// The pileup trainer as the window runs it: the Pileup button (start and
// stop), its settings in the ribbon, the pileup window and the run itself.
//
// 1. Settings (section "PILEUP"): Minutes 1-60 (10), Activity 1-10 (3), My
//    Call ("TEST"), Break-in (on), Exchange (its name); each is written when
//    changed.
// 2. Pileup starts a run when no other sender runs and a sound card is the
//    output (else one message). The run is a sender like the others: it
//    holds the start commands back, Stop (the ribbon's, the window's, the
//    button again, closing the window) ends it at the next block, and it
//    mixes the stations, the band (when Band Conditions is on) and the
//    learner's keying block by block into the sound card's stream, recorded
//    when Save to .wav file is on. The mix is made as the card asks for each
//    of its quick blocks, on the card's own thread, so a key sounds within
//    about a block; a thread of its own records it (or, where the card does
//    not ask, renders and plays it) while the window waits beside it. The
//    run is shared under a lock.
// 3. The learner's keys come from the pileup window (PileupOperator); every
//    logged contact is shown at once.
// 4. The exchanges are the files of "Exchange Files" in the practice folder
//    (ExchangeRules; the built-in "RST and serial number" when there are
//    none); a bad exchange or call list file is told once, naming the file
//    and line, and the run goes on with the others or generated calls.
// 5. At the end (time up, Stop, or a sound device that went away - said once
//    in a message) the keying falls silent on its edges, the summary is
//    shown, the log is kept for Save Log, and the run is recorded in the
//    progress store (its own table, apart from the lesson sessions) on the
//    store's own thread, through ProgressCommands.

#include "material/pileup/ExchangeRules.h"
#include "material/pileup/PileupContest.h"
#include "material/pileup/PileupLog.h"
#include "training/progress/IProgressStore.h"

#include <QPointer>
#include <QString>
#include <QStringList>
#include <optional>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class CommandTable;
class IProfileStore;
class PileupOperator;
class PileupRun;
class PileupWindow;
class PracticeSession;
class ProgressCommands;
class QWidget;
class Ribbon;

class PileupCommands {
public:
    // Where the card does not ask for its blocks, the mix is rendered and
    // queued in pieces this long; the fade at the end is two of them.
    static constexpr int kBlockMs = 5;
    // How often the window shows the time left and refreshes its commands.
    static constexpr int kTickMs = 100;

    // progress: where the run is recorded when it ends.
    PileupCommands(PracticeSession &session, Ribbon &ribbon, IProfileStore &store, QWidget &window,
                   ProgressCommands &progress);
    ~PileupCommands();

    void Install(CommandTable &table);

    void OnBtPileup();
    bool Running() const { return _bRunning; }
    PileupWindow *Window() const;
    // Where the window's Save Log offers to save (the program's documents folder).
    void SetLogFolder(const QString &folder) { _strLogFolder = folder; }
    const std::vector<PileupLoggedContact> &LastLog() const { return _lastLog; }
    // The run going on (nullptr between runs), for what shows its state;
    // it plays on a thread of its own, so read it only under LockRun.
    const PileupRun *CurrentRun() const { return _pRun; }
    std::unique_lock<std::mutex> LockRun() const { return std::unique_lock<std::mutex>(_runMutex); }
    // Fixes the next runs' random choices and callers (a replayable run);
    // by default each run draws a new seed and reads the callsign file.
    void SetReplay(uint64_t seed, QStringList calls)
    {
        _replaySeed = seed;
        _replayCalls = std::move(calls);
    }

    // The summary line of a log over a run of so many seconds.
    static QString SummaryText(const PileupLog::Summary &summary);
    // The call list of a run: "Pileup Calls.txt" in the practice folder
    // when there is one, else the Send Calls file; a fault is told once.
    static constexpr const char *kCallListFile = "Pileup Calls.txt";

private:
    void Run();
    void ShowSettings();
    void OnSpValue(int id);
    void OnCbMyCall();
    void OnKey(int key);
    void Record(int seconds, int64_t startedAtSec);
    void LoadExchanges();
    const ExchangeRules &Exchange() const;
    QStringList CallList();
    void Tell(const QString &problem);
    QString SaveLog(const QString &path, bool adif);

    PracticeSession &_session;
    Ribbon &_ribbon;
    IProfileStore &_store;
    QString _strLogFolder;
    QWidget &_window;
    ProgressCommands &_progress;
    // Gone with this object, so that an outcome told after it knows.
    std::shared_ptr<char> _pAlive = std::make_shared<char>();
    QPointer<PileupWindow> _pWindow;

    int _iMinutes = 10;
    int _iActivity = 3;
    QString _strMyCall = QStringLiteral("TEST");
    bool _bBreakIn = true;
    QString _strExchange;

    bool _bRunning = false;
    bool _bStop = false;
    mutable std::mutex _runMutex;          // the run and its operator, shared with the player thread
    PileupRun *_pRun = nullptr;            // while running
    PileupOperator *_pOperator = nullptr;  // while running
    std::vector<PileupLoggedContact> _lastLog;
    PileupLog _log;  // the last run's, for Save Log
    QList<ExchangeRules> _exchanges;
    QStringList _told;  // file problems already shown
    int _iLastSeconds = 0;
    std::optional<uint64_t> _replaySeed;
    QStringList _replayCalls;
};
