#pragma once
// The practice behind the main window: the lesson character sets, the output
// engine, the practice session, the output and key choices, and the one table
// of practice commands with the features that fill it.
//
// 1. Construction builds the character sets, the engine (pumping through the
//    view) and the session, which writes the panes through the view.
// 2. Create runs once the view is created: it loads the practice settings,
//    sends the lower pane's key releases to the session, and has every
//    feature install its commands into Commands(). Each feature is a small
//    class that gets only what it works on; a new command goes into the
//    feature it belongs to, or a new feature added to the list in Create.
// 3. The main window offers every command to Commands() first, then to its
//    own table, then to the application.
// 4. Destruction first sets _bMustStop, then ends the features, the session
//    and the engine (closing the sound card, a WAV file, the serial port).

#include "training/CommandTable.h"

#include <QString>
#include <functional>
#include <memory>

class CChildView;
class ConditionsControls;
class CTelvaroApp;
class CWTransmitter;
class DeviceListCommands;
class DlgFistAnalysis;
class IProfileStore;
class KeyInputChoice;
class LessonCharSets;
class LessonCommands;
class MaterialCommands;
class OutputChoice;
class PaneCommands;
class PracticeSession;
class QWidget;
class ProgressCommands;
class Ribbon;
class RibbonParameterControls;
class SendPracticeCommands;
class ScoringControls;
class CopyingControls;
class VolumeControls;
class ListeningFileCommands;
class RecognitionCommands;
class PileupCommands;
class SendingPractice;

class PracticeController {
public:
    // window: the main window (parent of the Progress view, receiver of the
    // progress results); showScore: keeps Compare Text's score line in view.
    PracticeController(CTelvaroApp &app, QWidget &window, CChildView &view, Ribbon &ribbon,
                       std::function<void(const QString &)> showScore,
                       std::function<void(const QString &)> showScoreHint = {});
    ~PracticeController();
    PracticeController(const PracticeController &) = delete;
    PracticeController &operator=(const PracticeController &) = delete;

    void Create();

    CommandTable &Commands() { return _commands; }

    PracticeSession &Session() { return *_pSession; }
    CWTransmitter &Engine() { return *_pEngine; }
    const LessonCharSets &CharSets() const { return *_pCharSets; }
    IProfileStore &Store();
    OutputChoice &Output() { return *_pOutput; }
    KeyInputChoice &KeyInput() { return *_pKeyInput; }

    // The features, for the window's start-up and for tests.
    DeviceListCommands &DeviceLists() { return *_pDeviceLists; }
    ListeningFileCommands &ListeningFiles() { return *_pListening; }
    ProgressCommands &Progress() { return *_pProgress; }
    RecognitionCommands &Recognition() { return *_pRecognition; }
    PileupCommands &Pileup() { return *_pPileup; }
    SendingPractice &SendPractice();
    // The analysis of the last sending practice, while it is shown.
    DlgFistAnalysis *FistDialog() const;

private:
    CTelvaroApp &_app;
    QWidget &_window;
    std::function<void(const QString &)> _showScore;
    std::function<void(const QString &)> _showScoreHint;
    CChildView &_view;
    Ribbon &_ribbon;

    std::unique_ptr<LessonCharSets> _pCharSets;
    std::unique_ptr<CWTransmitter> _pEngine;
    std::unique_ptr<PracticeSession> _pSession;
    std::unique_ptr<OutputChoice> _pOutput;
    std::unique_ptr<KeyInputChoice> _pKeyInput;

    CommandTable _commands;
    std::unique_ptr<LessonCommands> _pLesson;
    std::unique_ptr<PaneCommands> _pPanes;
    std::unique_ptr<DeviceListCommands> _pDeviceLists;
    std::unique_ptr<RibbonParameterControls> _pParameters;
    std::unique_ptr<MaterialCommands> _pMaterial;
    std::unique_ptr<ProgressCommands> _pProgress;
    std::unique_ptr<ConditionsControls> _pConditions;
    std::unique_ptr<SendPracticeCommands> _pSendPractice;
    std::unique_ptr<ScoringControls> _pScoring;
    std::unique_ptr<CopyingControls> _pCopying;
    std::unique_ptr<VolumeControls> _pVolume;
    std::unique_ptr<ListeningFileCommands> _pListening;
    std::unique_ptr<RecognitionCommands> _pRecognition;
    std::unique_ptr<PileupCommands> _pPileup;
};
