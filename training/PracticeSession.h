#pragma once
// The practice state every sender shares, and the steps they share.
//
// 1. The window's practice view owns one PracticeSession, together with the
//    engine (CWTransmitter), the lesson character sets and the settings store,
//    and forwards its practice commands and the lower pane's key releases here.
// 2. A sender (lesson run, word file, QSO file, text file, callsigns) runs
//    inside its command: it sets _bSending, hands characters to SendCharacter
//    and pauses to the engine's SendPause, and keeps the window alive through
//    IPracticeView::PumpMessages between characters.
// 3. Other commands run nested inside those pumps: Stop sets _bMustStop and
//    clears _bSending, the parameter controls change the mirrors, which the
//    next character reads afresh.
// 4. Every sender enters through a SenderRun, which marks it on the call
//    stack (SenderScope) from the moment its command starts until it returns. The start commands, Type and Hear,
//    Clear Screen and the close of the window are allowed only while no
//    sender is on the stack and none is sending (StartCommandsEnabled,
//    MayClose), so a start asked for while a stopped sender finishes its last
//    character is refused instead of running inside it.
// 5. The frame of a run is shared: BeginSending / StartSending set the flags,
//    name the run for the progress record and clear the panes; a sender tests
//    for Stop with PumpAndTestStop and ends with FinishSending ("Idle"). Each
//    sender calls them in its own order around its own steps.
// 6. A sound card lost during a run (its audio server killed or restarted,
//    its sink gone, or a device that stopped playing) is seen after the
//    piece it happened in, and during the key wait of Wait Before Next: the
//    run stops, the learner is told once (kSoundCardGoneText), and the run
//    is not recorded (a comparison of its text records nothing). The next
//    start opens the device again (ReviveOutput).
// 7. Nothing here knows a widget, so the command line and the tests drive the
//    same code through their own IPracticeView.
// 8. A sender whose file fails part-way tells it with NoteFileCutShort: the
//    learner is told once, naming the file; a file that does not open at all
//    is only noted (NoteFileUnopened), the status going back to "Idle" as
//    before. The command line asks LastFileFault after the run.
// 9. Every sender writes the upper pane through the session's view, which is
//    a SentTextCurtain before the window's: with Hide Sent Text on, a run that
//    is scored closes it as it begins (BeginSending, the lesson), and Stop
//    and the run's end (FinishSending) open it, showing the sent text.

#include "engine/ElementTiming.h"
#include "training/SentTextCurtain.h"
#include "training/progress/SessionRecord.h"
#include "training/progress/WeakCharacterWeights.h"

#include <QString>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <vector>

struct AlignedComparison;
struct AnswerComparison;
class CWTransmitter;
class IAnnouncer;
class IMessageBox;
class IPracticeView;
class IProfileStore;
class LessonCharSets;

class PracticeSession {
public:
    PracticeSession(CWTransmitter &engine, const LessonCharSets &charSets, IProfileStore &store, IPracticeView &view,
                    IMessageBox &messages);
    ~PracticeSession();

    PracticeSession(const PracticeSession &) = delete;
    PracticeSession &operator=(const PracticeSession &) = delete;

    // Reads the practice settings into the mirrors (view creation).
    void LoadSettings();

    // The texts the run shows and asks.
    static constexpr const char *kMessageCaption = "Morse Trainer";
    static constexpr const char *kNoOutputText = "Please Select Output Sound Device!";
    static constexpr const char *kLessonUncomparedText = "You Haven't compared!\r\nContinue?";
    static constexpr const char *kUncomparedText = "You Havent compared!\r\nContinue?";
    static constexpr const char *kRunFailedText = "Something went wrong!!!Please check Soundcard Selection!";
    static constexpr const char *kSerialPortGoneText =
        "The transceiver's serial port is gone: keying has stopped. Choose it again once it is back.";
    static constexpr const char *kSoundCardGoneText =
        "The sound device went away: sending has stopped, and this run is not recorded. "
        "The device is opened again at the next start.";
    static constexpr const char *kLessonActivity = "Random Characters";
    static constexpr const char *kIdleActivity = "Idle";
    // "mm:ss" of an elapsed number of seconds, at least two digits each.
    static QString LessonTimeText(int64_t elapsedSeconds);

    // --- commands -------------------------------------------------------------
    void OnActionsStartcw();    // runs a lesson of random characters until time or Stop
    void OnActionsStopcw();     // requests the stop of any sender; returns at once
    void OnChPreshow();         // Show After
    void OnChWaitbeforenext();  // Wait Before Next
    void OnChBeeponerror();     // Beep On Error
    void OnChSave2file();       // Save to .wav file

    // The lower pane reports every key release here, as its upper-case
    // character (keys that type no character: a value no pool holds, e.g. -2).
    // In Type and Hear mode the key is sent; keys released while one is being
    // sent wait in order and follow it.
    void OnKeyReleased(int32_t key);
    // A value for key releases that type no character.
    static constexpr int32_t kNoCharacterKey = -2;
    // Hear the Table: one character played on its own through the practice's
    // output at the practice speed and tone, as Type and Hear sends a key;
    // the panes and the comparison are left alone. Refused (false) while a
    // sender runs, and without an output, which is said as Start Lesson says it.
    bool HearCharacter(int32_t ch);

    // --- the steps every sender shares ----------------------------------------
    // Sends one character and, with Wait Before Next, waits for the learner's
    // key; true when the answer matched ch or no key came.
    bool SendCharacter(int32_t ch);
    // The word pause, 7 x (1200 / effective speed) ms (ElementTiming; with
    // Standard Spacing that spacing's), sent through the engine.
    void SendWordPause();
    // One character of a file's text: appended to the sent text; a space is
    // sent as the word pause of pauseMs and shows the sent text so far,
    // anything else goes to SendCharacter.
    void SendTextCharacter(QChar c, QString &sent, int pauseMs);
    int WordPauseMs() const;
    // The gaps the practice sends with (Standard Spacing or the program's own).
    ElementTiming::Spacing Spacing() const
    {
        return _bStandardSpacing ? ElementTiming::Spacing::Standard : ElementTiming::Spacing::Own;
    }
    // Asks whether to go on over a text that was not compared, when _bCompared
    // is false (caption "Morse Trainer", Yes and No); true when the command may
    // go on. The lesson asks kLessonUncomparedText, every other command
    // kUncomparedText.
    enum class Question { Lesson, Other };
    bool ConfirmUncompared(Question question = Question::Other);
    // Opens the sound card again when its device went away (a restarted
    // audio server); called as a sender starts. With no output at all, the
    // function given to SetOutputWhenNone is asked for one first (the window
    // opens the device its Device list shows when nothing is stored).
    void ReviveOutput();
    void SetOutputWhenNone(std::function<void()> provide) { _outputWhenNone = std::move(provide); }
    // Ends the run as its sound card was lost, once per run (item 6); true
    // when it did so now or earlier in this run.
    bool EndIfSoundCardLost();

    // --- the frame of a run ------------------------------------------------------
    // The run begins: _bCompared cleared (Send Calls keeps it: Keep; a run
    // that leaves no copy, Instant Recognition, sets it: NothingToCompare),
    // _bMustStop cleared, _bSending set, and the run named for the progress
    // record (BeginRun).
    enum class Compared { Clear, Keep, NothingToCompare };
    void BeginSending(const ProgressSource &source, Compared compared = Compared::Clear);
    // BeginSending, then the activity shown (none given: not shown) and a
    // pump, then both panes emptied (ClearPanes).
    void StartSending(const ProgressSource &source, const QString &activity = QString(),
                      Compared compared = Compared::Clear);
    // The status text of a command, then a pump; with Relayout the ribbon is
    // laid out again first.
    enum class Layout { Keep, Relayout };
    void ShowSenderActivity(const QString &text, Layout layout = Layout::Keep);
    // The upper and the lower pane emptied, then a pump.
    void ClearPanes();
    // A pump, then whether Stop has been asked for.
    bool PumpAndTestStop();
    // The end of a run: its end noted for the record, _bSending cleared,
    // "Idle" shown, and a pump unless ThenPump::No.
    enum class ThenPump { Yes, No };
    void FinishSending(ThenPump pump = ThenPump::Yes);

    // --- who is sending --------------------------------------------------------
    // Marks a sender on the call stack for its lifetime; scopes nest. The
    // outermost one first brings back a sound card whose device went away.
    class SenderScope {
    public:
        explicit SenderScope(PracticeSession &session) : _session(session)
        {
            if (_session._iSendersOnStack++ == 0)
                _session.ReviveOutput();
        }
        ~SenderScope() { --_session._iSendersOnStack; }
        SenderScope(const SenderScope &) = delete;
        SenderScope &operator=(const SenderScope &) = delete;

    private:
        PracticeSession &_session;
    };
    // A sender's command is running somewhere down the call stack (it may be
    // stopped already and finishing its last character or pause).
    bool SenderOnStack() const { return _iSendersOnStack > 0; }
    // A sender runs: one is sending (Type and Hear mode included) or is still
    // on the stack.
    bool SenderRunning() const { return _bSending || SenderOnStack(); }
    // The one enabling rule of Start Lesson, Send Text File, Send Words, Send
    // QSO (and their file items), Send Calls, Type and Hear and Clear Screen.
    bool StartCommandsEnabled() const { return !SenderRunning(); }
    // The close rule: true when the window may close; otherwise the running
    // sender is stopped and the window stays.
    bool OnCloseRequest();
    // Pushes the current speed, effective speed, tone and spacing into the engine.
    void ApplyParameters();

    CWTransmitter &Engine() { return _engine; }
    const LessonCharSets &CharSets() const { return _charSets; }
    IProfileStore &Store() { return _store; }
    IPracticeView &View() { return _view; }
    IMessageBox &Messages() { return _messages; }

    // The wait between two passes of the key wait in SendCharacter: by
    // default the view sleeps until the next window event (a view that cannot
    // wait for events: kIdlePollMs); a test may replace it.
    void SetIdleWait(std::function<void()> idleWait) { _idleWait = std::move(idleWait); }
    static constexpr int kIdlePollMs = 20;
    // The longest sleep of that wait without an event.
    static constexpr int kIdleWaitMs = 500;

    // Wall clock in whole seconds (lesson time); the real clock unless a test sets one.
    void SetWallClock(std::function<int64_t()> nowSeconds) { _nowSeconds = std::move(nowSeconds); }
    int64_t NowSeconds() const { return _nowSeconds(); }
    // A wait during which nothing is pumped (Send Calls' 15 s pause); a test may replace it.
    void SetSleep(std::function<void(int ms)> sleep) { _sleep = std::move(sleep); }
    void Sleep(int ms) const { _sleep(ms); }

    // --- progress ------------------------------------------------------------------
    // A sender names what it sends as it starts (an invalid source, as Type
    // and Hear gives, records nothing); EndRun notes when it stopped.
    void BeginRun(const ProgressSource &source);
    void EndRun();
    // Compare Text hands its score here. The first scored comparison after a
    // run becomes a SessionRecord for the sink; without a sink nothing is kept.
    // The aligned score goes beside it; without one it is worked out from the
    // positional result's texts.
    void RecordComparison(const AnswerComparison &result);
    void RecordComparison(const AnswerComparison &result, const AlignedComparison &aligned);
    void SetResultSink(std::function<void(const SessionRecord &)> sink) { _resultSink = std::move(sink); }

    // --- announcements ---------------------------------------------------------------
    // What a screen reader is told as runs start and end; says nothing until
    // the window hands over its announcer (which outlives the session).
    void SetAnnouncer(IAnnouncer &announcer) { _pAnnouncer = &announcer; }
    IAnnouncer &Announcer() const;
    // "Lesson 3 started, 25 words per minute" (", effective 15" when slower),
    // "Words started, ..." and so on for the other senders.
    static QString RunStartText(const ProgressSource &source, int speedWpm, int effWpm);
    static constexpr const char *kStoppedText = "Stopped";
    static constexpr const char *kFinishedText = "Finished";
    // A session made elsewhere (sending practice) goes to the same sink.
    void RecordSession(const SessionRecord &record)
    {
        if (_resultSink)
            _resultSink(record);
    }
    // The texts on screen no longer belong to the last run: a comparison of
    // them records nothing.
    void ForgetRun() { _run = RunInfo{}; }
    // --- material that did not come whole ------------------------------------------
    // Cleared as a run begins (BeginSending).
    enum class FileFault { None, Unopened, CutShort };
    static constexpr const char *kFileCutShortText = "\"%1\" could not be read to its end.";
    void NoteFileUnopened(const QString &path);
    void NoteFileCutShort(const QString &path);
    FileFault LastFileFault() const { return _fileFault; }
    const QString &FileFaultPath() const { return _strFileFaultPath; }

    // Favour Weak Characters: with _bFavourWeak set, lessons draw by these
    // histories (see WeakCharacterWeights); otherwise every pool entry alike.
    void SetCharHistory(std::map<int32_t, CharHistory> history) { _charHistory = std::move(history); }
    const std::map<int32_t, CharHistory> &CharHistoryMap() const { return _charHistory; }
    void OnChFavourWeak() { _bFavourWeak = !_bFavourWeak; }
    // Asked by Start Lesson once the run is admitted and before it begins; it
    // may choose another lesson (Course Mode).
    void SetBeforeLesson(std::function<void()> hook) { _beforeLesson = std::move(hook); }
    bool _bFavourWeak = false;
    // Aligned Scoring: Compare Text marks and scores by AlignedComparison.
    bool _bAlignedScoring = false;

    // --- Hide Sent Text ----------------------------------------------------------
    // While on, a run whose copy is scored (a lesson, Send Words, Send QSO,
    // Send Text File, Send Calls) writes its sent text behind a curtain: the
    // upper pane stays empty until Stop or the run's end shows it. Stored.
    void LoadHideSentText();
    void OnChHideSentText();
    bool _bHideSentText = false;
    // Compare Text shows what the curtain holds before it reads the pane.
    void RevealSentText() { _curtain.Reveal(); }
    bool SentTextHidden() const { return _curtain.IsClosed(); }

    // --- state (names as the practice view has always called them) -------------
    bool _bCompared = true;
    bool _bTypeAndHear = false;
    bool _bSending = false;
    bool _bShowAfterSent = true;
    bool _bWaitBeforeNext = false;
    bool _bKeyEvent = false;
    bool _bBeepOnError = false;
    bool _bSave2File = false;
    bool _bMustStop = false;
    int32_t _iCurrentChar = 0;
    int32_t _KeyPressed = -1;

    // Mirrors of the stored practice parameters.
    int _iSpeed = 25;        // [WPM]
    int _iSpeedEff = 25;     // [WPM]
    int _iToneFrq = 850;     // [Hz]
    int _iLesson = 0;        // index in the lesson list, 0..48
    int _iCharMode = 0;      // 0 KOCH, 1 MFJ
    int _iLessonLength = 5;  // [min]
    // Standard Spacing: PARIS gaps (ElementTiming::Spacing::Standard) for
    // every sender that sends at the practice speed.
    bool _bStandardSpacing = false;
    // Group Length: 0 draws each lesson group's length as the lesson rules
    // do (0..9), 1..10 makes every group that long.
    int _iGroupLength = 0;

private:
    void RunLesson();
    void LessonEndSteps();
    void IdleWait();
    int DrawPoolIndex(const std::vector<int32_t> &pool) const;

    struct RunInfo {
        ProgressSource source;  // invalid: nothing to record
        int64_t startSec = 0;
        int64_t endSec = -1;  // -1: still running
        int speedWpm = 0;
        int effWpm = 0;
        int toneHz = 0;
    };
    RunInfo _run;
    std::function<void(const SessionRecord &)> _resultSink;
    IAnnouncer *_pAnnouncer = nullptr;
    bool _bRunAnnounced = false;  // a start was announced, its end not yet
    bool _bScoredRun = false;     // the run sending now is one whose copy is scored
    std::map<int32_t, CharHistory> _charHistory;
    std::function<void()> _beforeLesson;
    std::function<void()> _outputWhenNone;

    CWTransmitter &_engine;
    const LessonCharSets &_charSets;
    IProfileStore &_store;
    SentTextCurtain _curtain;  // the window's view, as every sender sees it
    IPracticeView &_view;
    IMessageBox &_messages;
    std::function<int64_t()> _nowSeconds;
    std::function<void(int)> _sleep;
    std::function<void()> _idleWait;
    std::deque<int32_t> _typeAndHearKeys;  // released, not yet sent
    bool _bSendingTypedKeys = false;
    bool _bSoundCardLossTold = false;  // in this run
    int _iSendersOnStack = 0;
    FileFault _fileFault = FileFault::None;
    QString _strFileFaultPath;
};
