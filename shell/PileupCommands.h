#pragma once
// The pileup trainer as the window runs it: the Pileup button (start and
// stop), its settings in the ribbon, the pileup window and the run itself.
//
// 1. Settings (section "PILEUP"): Minutes 1-60 (10), Activity 1-10 (3), My
//    Call ("TEST"), Break-in (on), Exchange (its name); each is written when
//    changed.
// 2. Pileup starts a run (PileupSender) when no other sender runs; the run
//    refuses, with one message, unless a sound card is the output. The run
//    is a sender like the others: it holds the start commands back, and
//    Stop (the ribbon's, the window's, the button again, closing the
//    window) ends it at the next block. The window only shows it: the time
//    left and the callers, the log as contacts are logged, the summary.
// 3. The learner's keys come from the pileup window (PileupOperator); every
//    logged contact is shown at once.
// 4. The exchanges are the files of "Exchange Files" in the practice folder
//    (ExchangeRules; the built-in "RST and serial number" when there are
//    none); a bad exchange or call list file is told once, naming the file
//    and line, and the run goes on with the others or generated calls.
// 5. At the end (time up, Stop, or a sound device that went away - said once
//    in a message) the summary is shown, the log is kept for Save Log, and
//    the run is recorded in the progress store (its own table, apart from
//    the lesson sessions) on the store's own thread, through
//    ProgressCommands.

#include "material/pileup/ExchangeRules.h"
#include "material/pileup/PileupContest.h"
#include "material/pileup/PileupLog.h"
#include "material/pileup/PileupSender.h"
#include "training/progress/IProgressStore.h"

#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

class CommandTable;
class IProfileStore;
class PileupRun;
class PileupWindow;
class PracticeSession;
class ProgressCommands;
class QWidget;
class Ribbon;

class PileupCommands {
public:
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
    // the sound card's thread renders it, so read it only under LockRun.
    const PileupRun *CurrentRun() const { return _pSender ? _pSender->Mix() : nullptr; }
    std::unique_lock<std::mutex> LockRun() const
    {
        return _pSender ? _pSender->Lock() : std::unique_lock<std::mutex>();
    }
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
    void Record(const PileupRunRecord &record);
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
    std::unique_ptr<PileupSender> _pSender;  // while running
    std::vector<PileupLoggedContact> _lastLog;
    PileupLog _log;  // the last run's, for Save Log
    QList<ExchangeRules> _exchanges;
    QStringList _told;  // file problems already shown
    int _iLastSeconds = 0;
    std::optional<uint64_t> _replaySeed;
    QStringList _replayCalls;
};
