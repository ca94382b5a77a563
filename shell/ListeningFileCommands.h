#pragma once
// Make Listening File: opens the listening file dialog on the practice the
// window holds (lesson, speeds, tone, band conditions), one dialog at a time.

#include "engine/ISpeechSynth.h"

#include <functional>
#include <memory>

class CChildView;
class ListeningFileDialog;

namespace listeningfilecommands {
using SpeechFactory = std::function<std::unique_ptr<ISpeechSynth>()>;
// Installs the command; speech comes from the factory (espeak-ng by default).
void Install(CChildView &view, SpeechFactory speech = {});
// The open dialog, or nullptr.
ListeningFileDialog *OpenDialog(CChildView &view);
}
