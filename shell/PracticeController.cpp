/*
 * Assembles the practice side of the window in two stages. The constructor builds what the
 * features share: character sets, engine, session, output and key choices. Create then builds the
 * features on top of these and lets them put their handlers into one command table. Callbacks tie
 * the parts together through raw pointers and references, so the order in which members are built
 * and destroyed matters. Accessors to the features are usable only after Create.
 */
#include "shell/PracticeController.h"

#include "engine/CWTransmitter.h"
#include "engine/IAudioDevice.h"
#include "engine/ISerialLine.h"
#include "engine/ISidetone.h"
#include "material/ui/MaterialCommands.h"
#include "shell/CChildView.h"
#include "shell/CTelvaroApp.h"
#include "shell/ConditionsControls.h"
#include "shell/CopyingControls.h"
#include "shell/DeviceListCommands.h"
#include "shell/LessonCommands.h"
#include "shell/ListeningFileCommands.h"
#include "shell/PaneCommands.h"
#include "shell/PileupCommands.h"
#include "shell/PlatformDefaults.h"
#include "shell/ProgressCommands.h"
#include "shell/RecognitionCommands.h"
#include "shell/RibbonParameterControls.h"
#include "shell/ScoringControls.h"
#include "shell/SendPracticeCommands.h"
#include "shell/SpliterCtr.h"
#include "shell/VolumeControls.h"
#include "shell/ribbon/Ribbon.h"
#include "shell/ribbon/RibbonButton.h"
#include "training/ISerialKeyFactory.h"
#include "training/KeyInputChoice.h"
#include "training/LessonCharSets.h"
#include "training/OutputChoice.h"
#include "training/PracticeSession.h"
#include "training/sending/SendingPractice.h"
#include "training/sending/ui/DlgFistAnalysis.h"

#include <QCoreApplication>

// Builds no feature, so every feature pointer is still null when this returns. The window, view
// and ribbon are kept as references and must outlive the controller.
PracticeController::PracticeController(CTelvaroApp &app, QWidget &window, CChildView &view, Ribbon &ribbon,
                                       std::function<void(const QString &)> showScore,
                                       std::function<void(const QString &)> showScoreHint)
    : _app(app), _window(window), _showScore(std::move(showScore)), _showScoreHint(std::move(showScoreHint)),
      _view(view), _ribbon(ribbon)
{
    const AppPlatform &platform = app.Platform();
    _pCharSets = std::make_unique<LessonCharSets>();
    // The message box goes to the engine as a pointer but is dereferenced for the session below,
    // so platform.messages must not be null here.
    _pEngine =
        std::make_unique<CWTransmitter>(platform.makeAudioDevice(), platform.makeSerialLine(), platform.messages);
    _pEngine->SetPumpMessages([&view] { view.PumpMessages(); });
    // Serial keying holds this thread for a whole character: between its
    // edges the window still answers (paint, timers, the accessibility bus).
    // Key presses wait, so a key released while a character is keyed still
    // counts as its answer.
    _pEngine->SetIdleWhileKeying([] { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); });
    _pEngine->SetDocFolder(app._strDocFolder);
    // A failed recording is reported as activity text in the view, with the reason filled in for
    // %1.
    _pEngine->SetRecordingFailed([&view](const QString &why) {
        view.ShowActivity(QStringLiteral("No recording: %1. Sending goes on.").arg(why));
    });
    // The view holds a bare engine pointer through this callback, so it may beep only while this
    // controller lives.
    view.SetDeviceBeep([engine = _pEngine.get()](int hz, int ms) { return engine->Beep(hz, ms); });
    _pSession = std::make_unique<PracticeSession>(*_pEngine, *_pCharSets, app.Store(), view, *platform.messages);
    _pOutput = std::make_unique<OutputChoice>(*_pEngine, app.Store());
    _pKeyInput = std::make_unique<KeyInputChoice>(*_pEngine, app.Store());
}

// Defined here because the unique_ptr members need complete types to delete, and the header only
// declares them forward.
PracticeController::~PracticeController()
{
    // A sender still on the stack ends at its next look; the features go
    // before the session and the engine they work on (members in reverse).
    _pSession->_bMustStop = true;
    // The hook set in Create points at the device lists, which are destroyed before the session.
    // Clearing it keeps the session from calling into a deleted object.
    _pSession->SetOutputWhenNone({});
}

IProfileStore &PracticeController::Store()
{
    return _app.Store();
}

// Call once, after the view has its splitter. All features are built before the first one installs
// its commands.
void PracticeController::Create()
{
    PracticeSession &session = *_pSession;
    IProfileStore &store = _app.Store();
    IMessageBox &messages = _app.Messages();
    // Settings come first, so that features built below find the loaded values in the session.
    session.LoadSettings();
    // With the view as context object, Qt drops this connection when the view is destroyed.
    QObject::connect(_view.Splitter(), &SpliterCtr::lowerPaneKeyReleased, &_view,
                     [&session](int32_t key) { session.OnKeyReleased(key); });

    Ribbon &ribbon = _ribbon;
    _pLesson = std::make_unique<LessonCommands>(session, &_view);
    _pPanes = std::make_unique<PaneCommands>(_view, session, messages, _showScore, _showScoreHint);
    _pDeviceLists = std::make_unique<DeviceListCommands>(ribbon, *_pOutput, *_pKeyInput);
    session.SetOutputWhenNone([lists = _pDeviceLists.get()] { lists->OpenShownDevice(); });
    _pParameters = std::make_unique<RibbonParameterControls>(ribbon, session, store);
    _pMaterial = std::make_unique<MaterialCommands>(session, &_view);
    _pProgress = std::make_unique<ProgressCommands>(session, _view, _window);
    // Must come before the progress feature's Install, which adds the Course Mode command only if
    // the course already exists. The callback looks up _pParameters when it is called, not now.
    _pProgress->EnableCourseMode(store, messages, [this](int lessonIndex) { _pParameters->SelectLesson(lessonIndex); });
    _pConditions = std::make_unique<ConditionsControls>(ribbon, *_pEngine, store);
    _pSendPractice =
        std::make_unique<SendPracticeCommands>(session, *_pKeyInput, platformdefaults::SerialKeys(_app.Platform()),
                                               _app.Platform().makeSidetone(), _view, ribbon, store, messages);
    _pScoring = std::make_unique<ScoringControls>(session, store);
    _pCopying = std::make_unique<CopyingControls>(session);
    _pVolume = std::make_unique<VolumeControls>(ribbon, store);
    _pListening = std::make_unique<ListeningFileCommands>(session, store, _app.Platform(), _window);
    // Recognition and pileup both hold the progress feature by reference, so they are built after
    // it and, being declared later, destroyed before it.
    _pRecognition = std::make_unique<RecognitionCommands>(session, _view, ribbon, store, *_pProgress);
    _pPileup = std::make_unique<PileupCommands>(session, ribbon, store, _window, *_pProgress);
    _pPileup->SetLogFolder(_app._strDocFolder);

    _pLesson->Install(_commands);
    _pPanes->Install(_commands);
    _pDeviceLists->Install(_commands);
    _pParameters->Install(_commands);
    // One button id can occur several times in the ribbon. With two matches, the item is added to
    // both, so the copies stay alike.
    _pMaterial->Install(_commands, [&ribbon](int buttonId, int itemId, const QString &text) {
        for (RibbonButton *button : ribbon.FindAll<RibbonButton>(buttonId))
            button->AddSubItem(itemId, text);
    });
    // If Course Mode is on, this also queues a first read of the progress store.
    _pProgress->Install(_commands);
    _pConditions->Install(_commands);
    _pSendPractice->Install(_commands);
    _pScoring->Install(_commands);
    _pCopying->Install(_commands);
    _pVolume->Install(_commands);
    _pListening->Install(_commands);
    _pRecognition->Install(_commands);
    _pPileup->Install(_commands);
}

// Valid only after Create; unlike FistDialog, it does not check for a missing feature.
SendingPractice &PracticeController::SendPractice()
{
    return _pSendPractice->Practice();
}

// Gives null before Create, so it can be asked at any time.
DlgFistAnalysis *PracticeController::FistDialog() const
{
    return _pSendPractice ? _pSendPractice->FistDialog() : nullptr;
}
