/*
 * Lets the practice rules reach ribbon controls by command id and index, and passes the user's
 * commands back to those rules. Reads and writes go through At, which searches the ribbon afresh
 * on each call, so no control pointer is kept. A missing index, or a control of the other kind,
 * makes a read give -1 or empty text and a write do nothing. Install has to fill the lists before
 * the settings are shown in them.
 */
#include "shell/RibbonParameterControls.h"

#include "shell/ribbon/Ribbon.h"
#include "shell/ribbon/RibbonComboBox.h"
#include "shell/ribbon/RibbonEditBox.h"
#include "training/CommandIds.h"
#include "training/CommandTable.h"
#include "training/PracticeSession.h"

// _rules is declared last in the class, so _ribbon and _session are already bound when the rules
// receive *this.
RibbonParameterControls::RibbonParameterControls(Ribbon &ribbon, PracticeSession &session, IProfileStore &store)
    : _ribbon(ribbon), _session(session), _rules(*this, session, store)
{
}

void RibbonParameterControls::Install(CommandTable &table)
{
    _rules.FillEffSpeedList(_session._iSpeed);
    _rules.FillLessonList();
    for (RibbonComboBox *list : _ribbon.FindAll<RibbonComboBox>(cmd::ID_CB_GROUPLENGTH))
        for (const QString &text : PracticeControls::GroupLengthTexts())
            list->AddItem(text);
    // Comes after the lists are filled, so that a selection made here can find its item.
    _rules.ShowSettings();

    using namespace cmd;
    // The handlers hold references to _rules and _session, so this object must live as long as the
    // table can call them.
    PracticeControls &rules = _rules;
    table.Add(ID_CB_SPEED, [&rules] { rules.OnCbSpeed(); });
    table.Add(ID_CB_EFFECTIVESPEED, [&rules] { rules.OnCbEffectivespeed(); });
    table.Add(ID_SP_TONEFRQ, [&rules] { rules.OnSpTonefrq(); });
    table.Add(ID_CB_LESSONS, [&rules] { rules.OnCbLessons(); });
    table.Add(ID_CB_CHARMODE, [&rules] { rules.OnCbCharmode(); });
    table.Add(ID_LESSONLENGTH_TIME, [&rules] { rules.OnLessonlengthTime(); });
    table.Add(ID_SP_EXACTSPEED, [&rules] { rules.OnSpExactSpeed(); });
    table.Add(ID_SP_EXACTSPEEDEFF, [&rules] { rules.OnSpExactSpeedEff(); });
    table.Add(ID_CB_GROUPLENGTH, [&rules] { rules.OnCbGroupLength(); });
    PracticeSession &session = _session;
    table.Add(
        ID_CH_STANDARDSPACING, [&rules] { rules.OnChStandardSpacing(); },
        [&session](CommandTable::State &s) { s.checked = session._bStandardSpacing; });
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
    // Lists and edit boxes share one numbering. With a list, an edit box and a list under one id,
    // Count gives 3 and index 1 is the edit box; asking for it as a RibbonComboBox gives null.
    const std::vector<RibbonElement *> all = Controls(ribbon, id);
    // Tested while still signed: -1 cast to size_t would become a huge index.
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
    // The selection is tried first. If it succeeds the separate shown text is cleared; otherwise
    // the text itself is shown, so a value that is not among the items still appears.
    if (RibbonComboBox *list = At<RibbonComboBox>(_ribbon, id, index))
        list->SetShownText(list->SelectItem(text) ? QString() : text);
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
