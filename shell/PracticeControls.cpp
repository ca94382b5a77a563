/*
 * Carries six practice settings between the ribbon, the session and the profile store.
 * ShowSettings goes from the session to the controls; the On handlers go from the controls to the
 * session and the store. Controls are always found by command id, since more than one ribbon
 * element may carry the same id. The speed and the effective speed are tied together: a new speed
 * resets the effective one and refills its list.
 */
#include "shell/PracticeControls.h"

#include "shell/CChildView.h"
#include "shell/CTelvaroApp.h"
#include "shell/CommandIds.h"
#include "shell/PaneEdit.h"
#include "shell/Ribbon.h"
#include "shell/RibbonComboBox.h"
#include "shell/RibbonEditBox.h"
#include "training/EffSpeedTable.h"
#include "training/IProfileStore.h"
#include "training/LessonCharSets.h"
#include "training/PracticeSession.h"
#include "training/PracticeSettings.h"
#include "training/ui/CompareText.h"
#include "training/ui/LessonPropertiesDialog.h"

using namespace settingskeys;

PracticeControls::PracticeControls(Ribbon &ribbon, PracticeSession &session, IProfileStore &store)
    : _ribbon(ribbon), _session(session), _store(store)
{
}

// The six handlers share ownership of the controls, so the object lives as long as those commands
// even if the caller drops the returned pointer. The ribbon, session and store are held by
// reference and must outlive the commands.
std::shared_ptr<PracticeControls> PracticeControls::Install(CChildView &view)
{
    auto controls = std::make_shared<PracticeControls>(view.GetRibbon(), view.Session(), view.Store());
    // The lists are filled before ShowSettings, which can select only entries that are already
    // there.
    controls->FillEffSpeedList(view.Session()._iSpeed);
    controls->FillLessonList();
    controls->ShowSettings();

    using namespace cmd;
    view.AddCommand(ID_CB_SPEED, [controls] { controls->OnCbSpeed(); });
    view.AddCommand(ID_CB_EFFECTIVESPEED, [controls] { controls->OnCbEffectivespeed(); });
    view.AddCommand(ID_SP_TONEFRQ, [controls] { controls->OnSpTonefrq(); });
    view.AddCommand(ID_CB_LESSONS, [controls] { controls->OnCbLessons(); });
    view.AddCommand(ID_CB_CHARMODE, [controls] { controls->OnCbCharmode(); });
    view.AddCommand(ID_LESSONLENGTH_TIME, [controls] { controls->OnLessonlengthTime(); });

    CChildView *v = &view;
    // The panes and the session are looked up when the command runs, not when it is added.
    view.AddCommand(ID_ACTIONS_COMPARETEXT, [v] {
        CompareText::OnActionsComparetext(v->Session(), *v->UpperPane(), *v->LowerPane(), v->App().Messages());
    });
    view.AddCommand(ID_BT_LESSON_DETAILS, [v] {
        LessonPropertiesDialog::OnBtLessonDetails(v->Session()._iLesson, v->Session()._iCharMode, v->CharSets(), v);
    });
    return controls;
}

// Replaces the entries, because the choices depend on the speed. The selection goes with the old
// entries, so the caller has to select again.
void PracticeControls::FillEffSpeedList(int speedWpm)
{
    const QStringList texts = EffSpeedTable::ListTexts(speedWpm);
    for (RibbonComboBox *list : _ribbon.FindAll<RibbonComboBox>(cmd::ID_CB_EFFECTIVESPEED)) {
        list->RemoveAllItems();
        for (const QString &text : texts)
            list->AddItem(text);
    }
}

// Appends without clearing, so it is meant to run once for a ribbon; a second call would list each
// lesson twice.
void PracticeControls::FillLessonList()
{
    const QStringList texts = LessonCharSets::LessonTexts();
    for (RibbonComboBox *list : _ribbon.FindAll<RibbonComboBox>(cmd::ID_CB_LESSONS)) {
        for (const QString &text : texts)
            list->AddItem(text);
    }
}

// The two speeds are selected by their text, for example 20 as "20", while the lesson and the
// character mode are selected by position, as the session keeps those two as list indexes.
void PracticeControls::ShowSettings()
{
    for (RibbonComboBox *list : _ribbon.FindAll<RibbonComboBox>(cmd::ID_CB_SPEED))
        list->SelectItem(QString::number(_session._iSpeed));
    for (RibbonComboBox *list : _ribbon.FindAll<RibbonComboBox>(cmd::ID_CB_EFFECTIVESPEED))
        list->SelectItem(QString::number(_session._iSpeedEff));
    for (RibbonComboBox *list : _ribbon.FindAll<RibbonComboBox>(cmd::ID_CB_LESSONS))
        list->SelectItem(_session._iLesson);
    for (RibbonComboBox *list : _ribbon.FindAll<RibbonComboBox>(cmd::ID_CB_CHARMODE))
        list->SelectItem(_session._iCharMode);
    for (RibbonEditBox *edit : _ribbon.FindAll<RibbonEditBox>(cmd::ID_SP_TONEFRQ))
        edit->SetEditText(QString::number(_session._iToneFrq));
    for (RibbonEditBox *edit : _ribbon.FindAll<RibbonEditBox>(cmd::ID_LESSONLENGTH_TIME))
        edit->SetEditText(QString::number(_session._iLessonLength));
}

// Choosing 25 sets both speed and effective speed to 25, writes both, refills the effective list
// for 25 and selects 25 in it.
void PracticeControls::OnCbSpeed()
{
    bool chosen = false;
    for (RibbonComboBox *list : _ribbon.FindAll<RibbonComboBox>(cmd::ID_CB_SPEED)) {
        // A negative index means nothing is selected in this list. If that holds for every list,
        // the settings and the effective list stay as they were.
        if (list->GetCurSel() < 0)
            continue;
        _session._iSpeed = EffSpeedTable::ParseLeadingInt(list->GetSelectedText());
        _store.WriteProfileInt(Settings, Speed, _session._iSpeed);
        _session._iSpeedEff = _session._iSpeed;
        _store.WriteProfileInt(Settings, SpeedEff, _session._iSpeedEff);
        chosen = true;
    }
    if (!chosen)
        return;
    // Done once after the loop, with the speed of the last list that had a selection.
    FillEffSpeedList(_session._iSpeed);
    for (RibbonComboBox *list : _ribbon.FindAll<RibbonComboBox>(cmd::ID_CB_EFFECTIVESPEED))
        list->SelectItem(QString::number(_session._iSpeedEff));
}

void PracticeControls::OnCbEffectivespeed()
{
    for (RibbonComboBox *list : _ribbon.FindAll<RibbonComboBox>(cmd::ID_CB_EFFECTIVESPEED)) {
        // Without a selection there is no text to parse, and the earlier value must stay.
        if (list->GetCurSel() < 0)
            continue;
        _session._iSpeedEff = EffSpeedTable::ParseLeadingInt(list->GetSelectedText());
        _store.WriteProfileInt(Settings, SpeedEff, _session._iSpeedEff);
    }
}

void PracticeControls::OnSpTonefrq()
{
    // An edit box has no selection to test, so its text is always parsed and stored; with several
    // boxes the last one visited decides.
    for (RibbonEditBox *edit : _ribbon.FindAll<RibbonEditBox>(cmd::ID_SP_TONEFRQ)) {
        _session._iToneFrq = EffSpeedTable::ParseLeadingInt(edit->GetEditText());
        _store.WriteProfileInt(Settings, ToneFrq, _session._iToneFrq);
    }
}

void PracticeControls::OnCbLessons()
{
    for (RibbonComboBox *list : _ribbon.FindAll<RibbonComboBox>(cmd::ID_CB_LESSONS)) {
        const int index = list->GetCurSel();
        if (index < 0)
            continue;
        // Stored as the list index counted from 0: the first entry is 0, and the progress view is
        // given this value plus 1.
        _session._iLesson = index;
        _store.WriteProfileInt(Settings, Lesson, _session._iLesson);
    }
}

void PracticeControls::OnCbCharmode()
{
    for (RibbonComboBox *list : _ribbon.FindAll<RibbonComboBox>(cmd::ID_CB_CHARMODE)) {
        const int index = list->GetCurSel();
        // Skips a list with nothing selected, so that a negative index never reaches the session
        // or the store.
        if (index < 0)
            continue;
        _store.WriteProfileInt(Settings, CharSequenceMode, index);
        _session._iCharMode = index;
    }
}

void PracticeControls::OnLessonlengthTime()
{
    // Works like the tone frequency: every box is read, and the last one visited decides.
    for (RibbonEditBox *edit : _ribbon.FindAll<RibbonEditBox>(cmd::ID_LESSONLENGTH_TIME)) {
        _session._iLessonLength = EffSpeedTable::ParseLeadingInt(edit->GetEditText());
        _store.WriteProfileInt(Settings, LessonLength, _session._iLessonLength);
    }
}
