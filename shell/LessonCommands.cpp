/*
 * Connects the lesson commands to the practice session and keeps no state of its own. Check marks
 * and enabling are worked out from the session whenever the table asks, so they follow changes
 * made elsewhere.
 */
#include "shell/LessonCommands.h"

#include "training/CommandIds.h"
#include "training/CommandTable.h"
#include "training/LessonCharSets.h"
#include "training/PracticeSession.h"
#include "training/ui/LessonPropertiesDialog.h"

LessonCommands::LessonCommands(PracticeSession &session, QWidget *dialogParent)
    : _session(session), _pDialogParent(dialogParent)
{
}

void LessonCommands::Install(CommandTable &table)
{
    using namespace cmd;
    using State = CommandTable::State;
    // The lambdas capture the session object through this reference, not a local copy, so they
    // stay valid after Install returns. The session must outlive the table's use of them.
    PracticeSession &s = _session;
    table.Add(
        ID_ACTIONS_STARTCW, [&s] { s.OnActionsStartcw(); },
        CommandTable::EnabledWhen([&s] { return s.StartCommandsEnabled(); }));
    table.Add(ID_ACTIONS_STOPCW, [&s] { s.OnActionsStopcw(); });
    table.Add(
        ID_CH_PRESHOW, [&s] { s.OnChPreshow(); }, [&s](State &state) { state.checked = s._bShowAfterSent; });
    table.Add(
        ID_CH_WAITBEFORENEXT, [&s] { s.OnChWaitbeforenext(); },
        [&s](State &state) { state.checked = s._bWaitBeforeNext; });
    table.Add(
        ID_CH_BEEPONERROR, [&s] { s.OnChBeeponerror(); }, [&s](State &state) { state.checked = s._bBeepOnError; });
    table.Add(
        ID_CH_SAVE2FILE, [&s] { s.OnChSave2file(); }, [&s](State &state) { state.checked = s._bSave2File; });
    table.Add(
        ID_BT_LESSON_DETAILS, [this] { OnBtLessonDetails(); }, CommandTable::EnabledWhen([&s] {
            // _iLesson counts from zero: with 40 regular lessons, indexes 0 to 39 would pass and
            // 40, the first special one, would not.
            return s.StartCommandsEnabled() && s._iLesson <= LessonCharSets::RegularLessonCount - 1;
        }));
}

void LessonCommands::OnBtLessonDetails()
{
    LessonPropertiesDialog::OnBtLessonDetails(_session._iLesson, _session._iCharMode, _session.CharSets(),
                                              _pDialogParent);
}
