#include "material/ui/MaterialCommands.h"

#include "material/ui/KestFileDialog.h"
#include "shell/CChildView.h"
#include "shell/CommandIds.h"
#include "shell/Ribbon.h"
#include "shell/RibbonButton.h"
#include "training/PracticeSession.h"

MaterialCommands::MaterialCommands(CChildView &view)
    : QObject(&view),
      _view(view),
      _words(view.Session(), _lists),
      _qsos(view.Session(), _lists),
      _textFile(view.Session(), [this] { return ChooseTextFile(); }),
      _calls(view.Session()),
      _typeAndHear(view.Session())
{
}

MaterialCommands *MaterialCommands::Install(CChildView &view)
{
    auto *material = new MaterialCommands(view);
    PracticeSession &session = view.Session();
    material->_lists.Scan();
    material->AddFileItems(cmd::ID_ACTIONS_SENDWORDS, material->_lists._arrWordFiles);
    material->AddFileItems(cmd::ID_ACTIONS_SENDQSO, material->_lists._arrQsoFiles);

    auto idle = [&session](int, CommandState &state) { state.enabled = session.StartCommandsEnabled(); };
    auto words = [material](int id) { material->_words.OnSendWordsRange(id); };
    auto qsos = [material](int id) { material->_qsos.OnSendQsoRange(id); };
    view.AddCommandRange(cmd::ID_WORDFILE_FIRST, cmd::ID_WORDFILE_LAST, words, idle);
    view.AddCommandRange(cmd::ID_WORDFILE_MORE_FIRST, cmd::ID_WORDFILE_MORE_LAST, words, idle);
    view.AddCommandRange(cmd::ID_QSOFILE_FIRST, cmd::ID_QSOFILE_LAST, qsos, idle);
    view.AddCommandRange(cmd::ID_QSOFILE_MORE_FIRST, cmd::ID_QSOFILE_MORE_LAST, qsos, idle);

    view.AddCommand(cmd::ID_ACTIONS_SENDTEXTFILE, [material] { material->_textFile.OnActionsSendtextfile(); });
    view.AddCommand(cmd::ID_BT_SEND_CALLS, [material] { material->_calls.OnBtSendCalls(); });
    view.AddCommand(cmd::ID_TYPEHEAR, [material] { material->_typeAndHear.OnTypehear(); });
    return material;
}

void MaterialCommands::AddFileItems(int buttonId, const QVector<PracticeFileLists::WORDSQSOsFILENAMES> &files)
{
    for (RibbonButton *button : _view.GetRibbon().FindAll<RibbonButton>(buttonId))
        for (const auto &file : files)
            button->AddSubItem(int(file.iCommand), file.strFileName);
}

std::optional<QString> MaterialCommands::ChooseTextFile()
{
    KestFileDialog dialog(QString::fromLatin1(kTextFileFilter), &_view);
    if (dialog.Show() != 1)
        return std::nullopt;
    return dialog.FileName;
}
