#include "shell/ListeningFileCommands.h"

#include "engine/EspeakSpeechSynth.h"
#include "material/ui/ListeningFileDialog.h"
#include "shell/CChildView.h"
#include "shell/CTelvaroApp.h"
#include "training/CommandIds.h"
#include "training/ConditionsSettings.h"
#include "training/PracticeSession.h"

#include <QPointer>

namespace listeningfilecommands {
namespace {
const char *const kDialogProperty = "telvaroListeningFileDialog";
}

ListeningFileDialog *OpenDialog(CChildView &view)
{
    return qobject_cast<ListeningFileDialog *>(view.property(kDialogProperty).value<QObject *>());
}

void Install(CChildView &view, SpeechFactory speech)
{
    if (!speech)
        speech = [] { return std::make_unique<EspeakSpeechSynth>(); };
    CChildView *v = &view;
    view.AddCommand(
        cmd::ID_BT_LISTENING_FILE,
        [v, speech] {
            if (ListeningFileDialog *open = OpenDialog(*v)) {
                open->show();
                open->raise();
                open->activateWindow();
                return;
            }
            const PracticeSession &session = v->Session();
            ListeningFileDialog::Start start;
            start.lesson = session._iLesson + 1;
            start.charMode = session._iCharMode;
            start.minutes = session._iLessonLength;
            start.speedWpm = session._iSpeed;
            start.effWpm = session._iSpeedEff;
            start.toneHz = session._iToneFrq;
            start.conditions = ConditionsSettings::Load(v->Store()).ToBand();
            if (v->App().Platform().documentsLocation)
                start.folder = v->App().Platform().documentsLocation();
            auto *dialog = new ListeningFileDialog(start, speech, v->window());
            dialog->setAttribute(Qt::WA_DeleteOnClose);
            v->setProperty(kDialogProperty, QVariant::fromValue<QObject *>(dialog));
            QObject::connect(dialog, &QObject::destroyed, v, [v] { v->setProperty(kDialogProperty, QVariant()); });
            dialog->show();
        },
        [](CommandState &state) { state.enabled = true; });
}
}  // namespace listeningfilecommands
