#pragma once
// The Recognition panel: the Instant Recognition button, the choice of items,
// the gap and the time limit.
//
// 1. The settings are read when the window is created and written as they
//    change (RecognitionSettings). The Items list holds "Lesson Characters",
//    "Random Callsigns" and "Words: <file>" for every word file found.
// 2. Instant Recognition starts the practice (RecognitionRun) when no
//    sender runs, and stops it when it runs, as Stop does.
// 3. While it runs, the lower pane's keys go to the practice: a key that
//    types a character, Space, Enter and Backspace, each pressed once; auto-
//    repeats are swallowed, modifiers alone and keys with Ctrl, Alt or Meta
//    (shortcuts) go on as usual.
// 4. Every answer is written to the progress store on its thread; a store
//    that does not keep them is said once in the status bar, and practice
//    goes on. The lesson's items are weighted by the answers of the last
//    30 days, read from the store at the first start (which waits a moment
//    for them; the store is not opened for this before) and added to as
//    answers come; that first start waits for them without holding the
//    window.
// 5. At the end the summary is added to the upper pane and shown in a box
//    that does not hold the window.

#include "training/progress/AnswerRecord.h"
#include "training/recognition/RecognitionSettings.h"

#include <QList>
#include <QMessageBox>
#include <QPointer>
#include <QString>
#include <memory>

class CChildView;
class CommandTable;
class IProfileStore;
class IRecognitionItems;
class PracticeSession;
class ProgressCommands;
class QKeyEvent;
class RecognitionRun;
class Ribbon;

class RecognitionCommands {
public:
    static constexpr const char *kLessonItemsText = "Lesson Characters";
    static constexpr const char *kCallItemsText = "Random Callsigns";
    static constexpr const char *kNotKeptText = "Answers are not being kept";
    static constexpr int kHistoryDays = 30;
    // How long the first start waits for those answers to be read.
    static constexpr int kHistoryWaitMs = 3000;

    RecognitionCommands(PracticeSession &session, CChildView &view, Ribbon &ribbon, IProfileStore &store,
                        ProgressCommands &progress);
    ~RecognitionCommands();

    void Install(CommandTable &table);
    void OnBtInstantRecognition();

    bool IsRunning() const;
    // The practice while it runs, else nullptr.
    const RecognitionRun *CurrentRun() const;
    const RecognitionSettings &Settings() const { return _settings; }
    // The recent answers the lesson's items are weighted by, so far.
    const QList<AnswerRecord> &History() const;
    // The summary box of the last run, while it is open.
    QMessageBox *SummaryBox() const { return _summary; }

private:
    struct Shared;
    // Reads the recent answers from the store once, at the first start,
    // and starts the practice when they are in (or after kHistoryWaitMs).
    void ReadHistory();
    void StartRun();
    // The items chosen, or nullptr when their file could not be read.
    std::unique_ptr<IRecognitionItems> MakeItems();
    void FillItemsList();
    void OnCbItems();
    void OnSpValue(int id);
    bool OnKey(QKeyEvent *event);

    PracticeSession &_session;
    CChildView &_view;
    Ribbon &_ribbon;
    IProfileStore &_store;
    ProgressCommands &_progress;
    RecognitionSettings _settings;
    QList<QString> _wordFileNames;
    std::shared_ptr<Shared> _shared;
    QPointer<QMessageBox> _summary;
};
