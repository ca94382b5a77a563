/*
 * Registers the pane commands with the command table and carries them out on the view's two panes.
 * Clearing first passes the session's question about uncompared text, comparing is handed to
 * CompareText along with the score and hint callbacks, and the font commands go straight to the
 * view.
 */
#include "shell/PaneCommands.h"

#include "shell/CChildView.h"
#include "shell/PaneEdit.h"
#include "training/CommandIds.h"
#include "training/CommandTable.h"
#include "training/PracticeSession.h"
#include "training/ui/CompareText.h"

PaneCommands::PaneCommands(CChildView &view, PracticeSession &session, IMessageBox &messages,
                           std::function<void(const QString &)> showScore,
                           std::function<void(const QString &)> showHint)
    : _view(view), _session(session), _messages(messages), _showScore(std::move(showScore)),
      _showHint(std::move(showHint))
{
}

void PaneCommands::Install(CommandTable &table)
{
    using namespace cmd;
    PracticeSession &s = _session;
    table.Add(
        ID_BT_CLS, [this] { OnBtCls(); }, CommandTable::EnabledWhen([&s] { return s.StartCommandsEnabled(); }));
    table.Add(ID_ACTIONS_COMPARETEXT, [this] { OnActionsComparetext(); });
    table.Add(ID_BT_FONT_INCREASE, [this] { _view.OnBtFontIncrease(); });
    table.Add(ID_BT_DECREASE_FONTS, [this] { _view.OnBtDecreaseFonts(); });
}

void PaneCommands::OnBtCls()
{
    // OnBtCls is public, so it can be called without the table's enabled test and repeats it here.
    // A refusal returns before either pane or the character index has changed.
    if (!_session.StartCommandsEnabled() || !_session.ConfirmUncompared())
        return;
    _view.SetLowerText(QString());
    _view.UpperPane()->clear();
    _session._iCurrentChar = 0;
}

void PaneCommands::OnActionsComparetext()
{
    CompareText::OnActionsComparetext(_session, *_view.UpperPane(), *_view.LowerPane(), _messages, _showScore,
                                      _showHint);
}
