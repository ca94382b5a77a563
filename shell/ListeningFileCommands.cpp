/*
 * Opens the dialog that makes listening files, prefilled from the current practice settings. The
 * values are copied once into a start record, so later changes in the session do not reach an open
 * dialog. Speech comes from a factory handed to the dialog, not from a synthesizer built here.
 */
#include "shell/ListeningFileCommands.h"

#include "material/ListeningModule.h"
#include "material/ui/ListeningFileDialog.h"
#include "shell/AppPlatform.h"
#include "training/CommandIds.h"
#include "training/CommandTable.h"
#include "training/ConditionsSettings.h"
#include "training/PracticeSession.h"

ListeningFileCommands::ListeningFileCommands(PracticeSession &session, IProfileStore &store,
                                             const AppPlatform &platform, QWidget &window, SpeechFactory speech)
    : _session(session), _store(store), _platform(platform), _window(window), _speech(std::move(speech))
{
    // A factory passed in is kept; this default steps in only for an empty one. It returns null
    // when the module is not available.
    if (!_speech)
        _speech = []() -> std::unique_ptr<ISpeechSynth> {
            // The speech comes with the encoders, loaded at the first file made.
            QString problem;
            const ListeningModule::Api *api = ListeningModule::Get(problem);
            return api ? api->makeSpeech() : nullptr;
        };
}

void ListeningFileCommands::Install(CommandTable &table)
{
    table.Add(cmd::ID_BT_LISTENING_FILE, [this] { OnBtListeningFile(); });
}

ListeningFileDialog *ListeningFileCommands::OpenDialog() const
{
    return _dialog.data();
}

void ListeningFileCommands::OnBtListeningFile()
{
    // An open dialog is brought to the front as it stands, keeping what was entered there.
    if (_dialog) {
        _dialog->show();
        _dialog->raise();
        _dialog->activateWindow();
        return;
    }
    ListeningFileDialog::Start start;
    // The session counts lessons from zero and the dialog from one, so index 4 becomes lesson 5.
    start.lesson = _session._iLesson + 1;
    start.charMode = _session._iCharMode;
    start.minutes = _session._iLessonLength;
    start.speedWpm = _session._iSpeed;
    start.effWpm = _session._iSpeedEff;
    start.toneHz = _session._iToneFrq;
    start.standardSpacing = _session._bStandardSpacing;
    // Read from the store, which is up to date because ConditionsControls writes each change at
    // once.
    start.conditions = ConditionsSettings::Load(_store).ToBand();
    if (_platform.documentsLocation)
        start.folder = _platform.documentsLocation();
    auto *dialog = new ListeningFileDialog(start, _speech, &_window);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    _dialog = dialog;
    dialog->show();
}
