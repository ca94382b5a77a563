#pragma once
// The commands that work on the two panes: Clear Screen, Compare Text and the
// two font commands.
//
// 1. Clear Screen is enabled while no sender runs; over a text not compared
//    it asks first ("You Havent compared!"), then empties the lower and the
//    upper pane and forgets the character being sent.
// 2. Compare Text scores the lower pane against the upper one; the score line
//    goes to showScore as well (the status bar keeps it), and a hint of the
//    aligned figure to showHint (see CompareText).
// 3. Increase Fonts and Decrease Fonts change the view's shared font by two.

#include <QString>
#include <functional>

class CChildView;
class CommandTable;
class IMessageBox;
class PracticeSession;

class PaneCommands {
public:
    PaneCommands(CChildView &view, PracticeSession &session, IMessageBox &messages,
                 std::function<void(const QString &)> showScore, std::function<void(const QString &)> showHint = {});

    void Install(CommandTable &table);

    void OnBtCls();
    void OnActionsComparetext();

private:
    CChildView &_view;
    PracticeSession &_session;
    IMessageBox &_messages;
    std::function<void(const QString &)> _showScore;
    std::function<void(const QString &)> _showHint;
};
