#pragma once
// Make Listening File: opens the listening file dialog on the practice the
// window holds (lesson, speeds, tone, band conditions), one dialog at a time.

#include "engine/ISpeechSynth.h"

#include <QPointer>
#include <functional>
#include <memory>

class CommandTable;
class IProfileStore;
class ListeningFileDialog;
class PracticeSession;
class QWidget;
struct AppPlatform;

class ListeningFileCommands {
public:
    using SpeechFactory = std::function<std::unique_ptr<ISpeechSynth>()>;
    // Speech comes from the factory (espeak-ng by default).
    ListeningFileCommands(PracticeSession &session, IProfileStore &store, const AppPlatform &platform, QWidget &window,
                          SpeechFactory speech = {});
    void Install(CommandTable &table);
    // The open dialog, or nullptr.
    ListeningFileDialog *OpenDialog() const;

private:
    void OnBtListeningFile();

    PracticeSession &_session;
    IProfileStore &_store;
    const AppPlatform &_platform;
    QWidget &_window;
    SpeechFactory _speech;
    QPointer<ListeningFileDialog> _dialog;
};
