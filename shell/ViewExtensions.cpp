/*
 * Adds the commands of the window's other parts to the practice view, one Install call for each
 * part. The word and QSO menus are set up here: a scan finds the files, each file becomes a
 * sub-item of its button, and command ranges lead the sub-items' ids back to one MaterialCommands
 * object. The handlers share that object through plain pointers, so it has to live as long as the
 * commands do.
 */
#include "shell/ViewExtensions.h"

#include "material/ui/MaterialCommands.h"
#include "shell/CChildView.h"
#include "shell/ConditionsControls.h"
#include "shell/ribbon/Ribbon.h"
#include "shell/ribbon/RibbonButton.h"
#include "shell/RibbonParameterControls.h"
#include "training/CommandIds.h"
#include "training/PracticeSession.h"
#include "shell/ProgressCommands.h"
#include "shell/ListeningFileCommands.h"

namespace viewextensions {
namespace {
// The word and QSO files as menu items of their buttons, with their commands.
void InstallMaterial(CChildView &view)
{
    auto *material = new MaterialCommands(view.Session(), &view);
    // Scanned before the menus are filled, since addItems reads the lists this call fills.
    material->ScanFiles();
    const auto addItems = [&view](int buttonId, const QVector<PracticeFileLists::WORDSQSOsFILENAMES> &files) {
        // A file's iCommand has to lie in one of the ranges added below for its item to reach a
        // handler.
        for (RibbonButton *button : view.GetRibbon().FindAll<RibbonButton>(buttonId))
            for (const auto &file : files)
                button->AddSubItem(int(file.iCommand), file.strFileName);
    };
    addItems(cmd::ID_ACTIONS_SENDWORDS, material->Lists()._arrWordFiles);
    addItems(cmd::ID_ACTIONS_SENDQSO, material->Lists()._arrQsoFiles);

    PracticeSession &session = view.Session();
    // Shared by all four ranges; the id is ignored, so the files are enabled or disabled together.
    auto idle = [&session](int, CommandState &state) { state.enabled = session.StartCommandsEnabled(); };
    auto words = [material](int id) { material->OnSendWordsRange(id); };
    auto qsos = [material](int id) { material->OnSendQsoRange(id); };
    view.AddCommandRange(cmd::ID_WORDFILE_FIRST, cmd::ID_WORDFILE_LAST, words, idle);
    view.AddCommandRange(cmd::ID_WORDFILE_MORE_FIRST, cmd::ID_WORDFILE_MORE_LAST, words, idle);
    view.AddCommandRange(cmd::ID_QSOFILE_FIRST, cmd::ID_QSOFILE_LAST, qsos, idle);
    view.AddCommandRange(cmd::ID_QSOFILE_MORE_FIRST, cmd::ID_QSOFILE_MORE_LAST, qsos, idle);

    view.AddCommand(cmd::ID_ACTIONS_SENDTEXTFILE, [material] { material->OnActionsSendtextfile(); });
    view.AddCommand(cmd::ID_BT_SEND_CALLS, [material] { material->OnBtSendCalls(); });
    view.AddCommand(cmd::ID_TYPEHEAR, [material] { material->OnTypehear(); });
}
}  // namespace

void Install(CChildView &view)
{
    RibbonParameterControls::Install(view);
    InstallMaterial(view);
    progresscommands::Install(view);
    ConditionsControls::Install(view);
    listeningfilecommands::Install(view);
}
}  // namespace viewextensions
