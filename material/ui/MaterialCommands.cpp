/*
 * Ties the practice material's senders to the window's menu and command table. Install scans the
 * folders first, since both the menu items and their numbers come from the lists, and then
 * registers the number ranges through which a picked item reaches its sender. Only the text-file
 * sender asks for its file when it runs, through a callback to ChooseTextFile.
 */
#include "material/ui/MaterialCommands.h"

#include "material/ui/KestFileDialog.h"
#include "training/CommandIds.h"
#include "training/CommandTable.h"
#include "training/PracticeSession.h"

#include <QWidget>

// _lists is declared ahead of _words and _qsos, so it is already constructed when they receive it;
// keep that order. The callback captures this, so the object must stay at its address.
MaterialCommands::MaterialCommands(PracticeSession &session, QWidget *dialogParent)
    : _session(session), _pDialogParent(dialogParent), _words(session, _lists), _qsos(session, _lists),
      _textFile(session, [this] { return ChooseTextFile(); }), _calls(session), _typeAndHear(session)
{
}

void MaterialCommands::Install(CommandTable &table, const AddMenuItem &addMenuItem)
{
    using namespace cmd;
    ScanFiles();
    for (const PracticeFileLists::WORDSQSOsFILENAMES &file : std::as_const(_lists._arrWordFiles))
        addMenuItem(ID_ACTIONS_SENDWORDS, int(file.iCommand), file.strFileName);
    for (const PracticeFileLists::WORDSQSOsFILENAMES &file : std::as_const(_lists._arrQsoFiles))
        addMenuItem(ID_ACTIONS_SENDQSO, int(file.iCommand), file.strFileName);

    PracticeSession &s = _session;
    // Asked again whenever the table checks a command, not once here. It refers to the session
    // itself, so it stays valid after Install returns, as long as the session lives.
    const auto idle = [&s] { return s.StartCommandsEnabled(); };
    const auto words = [this](int id) { OnSendWordsRange(id); };
    const auto qsos = [this](int id) { OnSendQsoRange(id); };
    table.AddRange(ID_WORDFILE_FIRST, ID_WORDFILE_LAST, words, CommandTable::RangeEnabledWhen(idle));
    table.AddRange(ID_WORDFILE_MORE_FIRST, ID_WORDFILE_MORE_LAST, words, CommandTable::RangeEnabledWhen(idle));
    table.AddRange(ID_QSOFILE_FIRST, ID_QSOFILE_LAST, qsos, CommandTable::RangeEnabledWhen(idle));
    table.AddRange(ID_QSOFILE_MORE_FIRST, ID_QSOFILE_MORE_LAST, qsos, CommandTable::RangeEnabledWhen(idle));

    // The two buttons only open their file items.
    table.Add(ID_ACTIONS_SENDWORDS, {}, CommandTable::EnabledWhen(idle));
    table.Add(ID_ACTIONS_SENDQSO, {}, CommandTable::EnabledWhen(idle));
    table.Add(
        ID_ACTIONS_SENDTEXTFILE, [this] { OnActionsSendtextfile(); }, CommandTable::EnabledWhen(idle));
    table.Add(
        ID_BT_SEND_CALLS, [this] { OnBtSendCalls(); }, CommandTable::EnabledWhen(idle));
    table.Add(
        ID_TYPEHEAR, [this] { OnTypehear(); }, CommandTable::EnabledWhen(idle));
}

std::optional<QString> MaterialCommands::ChooseTextFile()
{
    KestFileDialog dialog(QString::fromLatin1(kTextFileFilter), _pDialogParent);
    // An empty optional tells the sender that nothing was chosen.
    if (dialog.Show() != 1)
        return std::nullopt;
    return dialog.FileName;
}
