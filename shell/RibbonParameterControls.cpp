#include "shell/RibbonParameterControls.h"

#include "shell/CChildView.h"
#include "shell/CMainFrame.h"
#include "shell/CTelvaroApp.h"
#include "shell/PaneEdit.h"
#include "shell/ribbon/Ribbon.h"
#include "shell/ribbon/RibbonComboBox.h"
#include "shell/ribbon/RibbonEditBox.h"
#include "training/CommandIds.h"
#include "training/PracticeControls.h"
#include "training/PracticeSession.h"
#include "training/ui/CompareText.h"
#include "training/ui/LessonPropertiesDialog.h"

#include <memory>

namespace {
struct InstalledControls {
    explicit InstalledControls(CChildView &view)
        : ribbon(view.GetRibbon()), rules(ribbon, view.Session(), view.Store())
    {
    }
    RibbonParameterControls ribbon;
    PracticeControls rules;
};
}  // namespace

void RibbonParameterControls::Install(CChildView &view)
{
    auto controls = std::make_shared<InstalledControls>(view);
    PracticeControls &rules = controls->rules;
    rules.FillEffSpeedList(view.Session()._iSpeed);
    rules.FillLessonList();
    rules.ShowSettings();

    using namespace cmd;
    view.AddCommand(ID_CB_SPEED, [controls] { controls->rules.OnCbSpeed(); });
    view.AddCommand(ID_CB_EFFECTIVESPEED, [controls] { controls->rules.OnCbEffectivespeed(); });
    view.AddCommand(ID_SP_TONEFRQ, [controls] { controls->rules.OnSpTonefrq(); });
    view.AddCommand(ID_CB_LESSONS, [controls] { controls->rules.OnCbLessons(); });
    view.AddCommand(ID_CB_CHARMODE, [controls] { controls->rules.OnCbCharmode(); });
    view.AddCommand(ID_LESSONLENGTH_TIME, [controls] { controls->rules.OnLessonlengthTime(); });

    CChildView *v = &view;
    view.AddCommand(ID_ACTIONS_COMPARETEXT, [v] {
        CompareText::OnActionsComparetext(v->Session(), *v->UpperPane(), *v->LowerPane(), v->App().Messages(),
                                          [v](const QString &score) {
                                              if (CMainFrame *frame = v->App().MainFrame())
                                                  frame->ShowScore(score);
                                          });
    });
    view.AddCommand(ID_BT_LESSON_DETAILS, [v] {
        LessonPropertiesDialog::OnBtLessonDetails(v->Session()._iLesson, v->Session()._iCharMode, v->CharSets(), v);
    });
}

namespace {
// The lists and edit boxes that carry the id, in ribbon order.
std::vector<RibbonElement *> Controls(const Ribbon &ribbon, int id)
{
    std::vector<RibbonElement *> found;
    for (RibbonElement *e : ribbon.FindAll<RibbonElement>(id))
        if (dynamic_cast<RibbonComboBox *>(e) || dynamic_cast<RibbonEditBox *>(e))
            found.push_back(e);
    return found;
}

template <typename T>
T *At(const Ribbon &ribbon, int id, int index)
{
    const std::vector<RibbonElement *> all = Controls(ribbon, id);
    if (index < 0 || index >= static_cast<int>(all.size()))
        return nullptr;
    return dynamic_cast<T *>(all[static_cast<std::size_t>(index)]);
}
}  // namespace

int RibbonParameterControls::Count(int id) const
{
    return static_cast<int>(Controls(_ribbon, id).size());
}

int RibbonParameterControls::CurSel(int id, int index) const
{
    const RibbonComboBox *list = At<RibbonComboBox>(_ribbon, id, index);
    return list ? list->GetCurSel() : -1;
}

QString RibbonParameterControls::SelectedText(int id, int index) const
{
    const RibbonComboBox *list = At<RibbonComboBox>(_ribbon, id, index);
    return list ? list->GetSelectedText() : QString();
}

void RibbonParameterControls::RemoveAllItems(int id, int index)
{
    if (RibbonComboBox *list = At<RibbonComboBox>(_ribbon, id, index))
        list->RemoveAllItems();
}

void RibbonParameterControls::AddItem(int id, int index, const QString &text)
{
    if (RibbonComboBox *list = At<RibbonComboBox>(_ribbon, id, index))
        list->AddItem(text);
}

void RibbonParameterControls::SelectItem(int id, int index, int item)
{
    if (RibbonComboBox *list = At<RibbonComboBox>(_ribbon, id, index))
        list->SelectItem(item);
}

void RibbonParameterControls::SelectItem(int id, int index, const QString &text)
{
    if (RibbonComboBox *list = At<RibbonComboBox>(_ribbon, id, index))
        list->SelectItem(text);
}

QString RibbonParameterControls::EditText(int id, int index) const
{
    const RibbonEditBox *edit = At<RibbonEditBox>(_ribbon, id, index);
    return edit ? edit->GetEditText() : QString();
}

void RibbonParameterControls::SetEditText(int id, int index, const QString &text)
{
    if (RibbonEditBox *edit = At<RibbonEditBox>(_ribbon, id, index))
        edit->SetEditText(text);
}
