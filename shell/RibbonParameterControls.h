#pragma once
// The practice parameter controls as the ribbon carries them: the lists and
// edit boxes found by command id, handed to the practice rules
// (PracticeControls) that live in the core.
//
// Install runs once when the window is created, after the practice settings
// were loaded: it fills and shows the controls and adds the six parameter
// commands to the command table.

#include "training/IParameterControls.h"
#include "training/PracticeControls.h"

class CommandTable;
class IProfileStore;
class PracticeSession;
class Ribbon;

class RibbonParameterControls : public IParameterControls {
public:
    RibbonParameterControls(Ribbon &ribbon, PracticeSession &session, IProfileStore &store);

    void Install(CommandTable &table);
    // See PracticeControls::SelectLesson.
    void SelectLesson(int lessonIndex) { _rules.SelectLesson(lessonIndex); }

    int Count(int id) const override;
    int CurSel(int id, int index) const override;
    QString SelectedText(int id, int index) const override;
    void RemoveAllItems(int id, int index) override;
    void AddItem(int id, int index, const QString &text) override;
    void SelectItem(int id, int index, int item) override;
    void SelectItem(int id, int index, const QString &text) override;
    QString EditText(int id, int index) const override;
    void SetEditText(int id, int index, const QString &text) override;

private:
    Ribbon &_ribbon;
    PracticeSession &_session;
    PracticeControls _rules;
};
