/*
 * Carries values between the practice controls, the session's mirrors and the stored settings. A
 * handler reads its controls by command id and index, turns the text or list position into a
 * number, and puts it in both the mirror and the store. Where several controls share an id they
 * are visited in index order, so the last one with a usable value decides what remains. The speed
 * handlers also refill or reselect the dependent controls, and the lists have to be filled before
 * a value can be selected in them.
 */
#include "training/PracticeControls.h"

#include "training/CommandIds.h"
#include "training/EffSpeedTable.h"
#include "training/IParameterControls.h"
#include "training/IProfileStore.h"
#include "training/LeadingNumber.h"
#include "training/LessonCharSets.h"
#include "training/PracticeSession.h"
#include "training/PracticeSettings.h"

#include <algorithm>

using namespace settingskeys;

// Only references are kept, so the controls, the session and the store must outlive this object.
PracticeControls::PracticeControls(IParameterControls &controls, PracticeSession &session, IProfileStore &store)
    : _controls(controls), _session(session), _store(store)
{
}

// The old entries go first because this runs again at each new speed. The lists are left without a
// chosen entry, so callers follow it with ShowSpeeds or ShowSettings.
void PracticeControls::FillEffSpeedList(int speedWpm)
{
    const QStringList texts = EffSpeedTable::ListTexts(speedWpm);
    for (int i = 0; i < _controls.Count(cmd::ID_CB_EFFECTIVESPEED); ++i) {
        _controls.RemoveAllItems(cmd::ID_CB_EFFECTIVESPEED, i);
        for (const QString &text : texts)
            _controls.AddItem(cmd::ID_CB_EFFECTIVESPEED, i, text);
    }
}

// Nothing is removed first, unlike in FillEffSpeedList, so a second call would add the lesson
// texts again.
void PracticeControls::FillLessonList()
{
    const QStringList texts = LessonCharSets::LessonTexts();
    for (int i = 0; i < _controls.Count(cmd::ID_CB_LESSONS); ++i) {
        for (const QString &text : texts)
            _controls.AddItem(cmd::ID_CB_LESSONS, i, text);
    }
}

QStringList PracticeControls::GroupLengthTexts()
{
    // "Random" takes position 0, which makes every later position equal to its group length:
    // position 5 is "5".
    QStringList texts{QStringLiteral("Random")};
    for (int n = 1; n <= settingsdefaults::GroupLengthMax; ++n)
        texts << QString::number(n);
    return texts;
}

// Reads the mirrors only and stores nothing. The lists are selected by text because their
// positions are not speeds.
void PracticeControls::ShowSpeeds()
{
    using namespace cmd;
    for (int i = 0; i < _controls.Count(ID_CB_SPEED); ++i)
        _controls.SelectItem(ID_CB_SPEED, i, QString::number(_session._iSpeed));
    for (int i = 0; i < _controls.Count(ID_CB_EFFECTIVESPEED); ++i)
        _controls.SelectItem(ID_CB_EFFECTIVESPEED, i, QString::number(_session._iSpeedEff));
    for (int i = 0; i < _controls.Count(ID_SP_EXACTSPEED); ++i)
        _controls.SetEditText(ID_SP_EXACTSPEED, i, QString::number(_session._iSpeed));
    for (int i = 0; i < _controls.Count(ID_SP_EXACTSPEEDEFF); ++i)
        _controls.SetEditText(ID_SP_EXACTSPEEDEFF, i, QString::number(_session._iSpeedEff));
}

void PracticeControls::ShowSettings()
{
    using namespace cmd;
    ShowSpeeds();
    // Group length, lesson and character order are selected by position, since their mirrors hold
    // list indexes.
    for (int i = 0; i < _controls.Count(ID_CB_GROUPLENGTH); ++i)
        _controls.SelectItem(ID_CB_GROUPLENGTH, i, _session._iGroupLength);
    for (int i = 0; i < _controls.Count(ID_CB_LESSONS); ++i)
        _controls.SelectItem(ID_CB_LESSONS, i, _session._iLesson);
    for (int i = 0; i < _controls.Count(ID_CB_CHARMODE); ++i)
        _controls.SelectItem(ID_CB_CHARMODE, i, _session._iCharMode);
    for (int i = 0; i < _controls.Count(ID_SP_TONEFRQ); ++i)
        _controls.SetEditText(ID_SP_TONEFRQ, i, QString::number(_session._iToneFrq));
    for (int i = 0; i < _controls.Count(ID_LESSONLENGTH_TIME); ++i)
        _controls.SetEditText(ID_LESSONLENGTH_TIME, i, QString::number(_session._iLessonLength));
}

void PracticeControls::OnCbSpeed()
{
    bool chosen = false;
    for (int i = 0; i < _controls.Count(cmd::ID_CB_SPEED); ++i) {
        // Without this test a list with nothing chosen could be parsed as speed 0 and stored.
        if (_controls.CurSel(cmd::ID_CB_SPEED, i) < 0)
            continue;
        _session._iSpeed = LeadingNumber::Parse(_controls.SelectedText(cmd::ID_CB_SPEED, i));
        _store.WriteProfileInt(Settings, Speed, _session._iSpeed);
        // The effective speed is stored along with the speed, so a restart does not bring back one
        // that belonged to the old speed.
        _session._iSpeedEff = _session._iSpeed;
        _store.WriteProfileInt(Settings, SpeedEff, _session._iSpeedEff);
        chosen = true;
    }
    if (!chosen)
        return;
    // The refill has to come before ShowSpeeds, which selects the effective speed among the new
    // entries.
    FillEffSpeedList(_session._iSpeed);
    ShowSpeeds();
}

void PracticeControls::OnCbEffectivespeed()
{
    for (int i = 0; i < _controls.Count(cmd::ID_CB_EFFECTIVESPEED); ++i) {
        if (_controls.CurSel(cmd::ID_CB_EFFECTIVESPEED, i) < 0)
            continue;
        _session._iSpeedEff = LeadingNumber::Parse(_controls.SelectedText(cmd::ID_CB_EFFECTIVESPEED, i));
        _store.WriteProfileInt(Settings, SpeedEff, _session._iSpeedEff);
        // The speed itself has not moved, so no list is refilled and only the effective-speed
        // boxes follow.
        for (int b = 0; b < _controls.Count(cmd::ID_SP_EXACTSPEEDEFF); ++b)
            _controls.SetEditText(cmd::ID_SP_EXACTSPEEDEFF, b, QString::number(_session._iSpeedEff));
    }
}

void PracticeControls::OnSpTonefrq()
{
    for (int i = 0; i < _controls.Count(cmd::ID_SP_TONEFRQ); ++i) {
        // A typed tone outside the spin range is brought into it, and the
        // box shows the tone used.
        const QString typed = _controls.EditText(cmd::ID_SP_TONEFRQ, i);
        // Text without a number parses as 0 and so ends up at the lower limit, 600 Hz.
        _session._iToneFrq = practicesettings::UsableToneHz(LeadingNumber::Parse(typed));
        // The box is rewritten only when its text differs from the tone used: " 700 " stays, while
        // "700 Hz" becomes "700".
        if (typed.trimmed() != QString::number(_session._iToneFrq))
            _controls.SetEditText(cmd::ID_SP_TONEFRQ, i, QString::number(_session._iToneFrq));
        _store.WriteProfileInt(Settings, ToneFrq, _session._iToneFrq);
    }
}

void PracticeControls::OnCbLessons()
{
    for (int i = 0; i < _controls.Count(cmd::ID_CB_LESSONS); ++i) {
        const int selected = _controls.CurSel(cmd::ID_CB_LESSONS, i);
        if (selected < 0)
            continue;
        // The list position is the lesson index itself, because FillLessonList adds the texts in
        // index order.
        _session._iLesson = selected;
        _store.WriteProfileInt(Settings, Lesson, _session._iLesson);
    }
}

// The index is stored unchecked, so the caller must pass 0 to 48; for any other value Pool is
// empty and the run ends.
void PracticeControls::SelectLesson(int lessonIndex)
{
    _session._iLesson = lessonIndex;
    _store.WriteProfileInt(Settings, Lesson, lessonIndex);
    for (int i = 0; i < _controls.Count(cmd::ID_CB_LESSONS); ++i)
        _controls.SelectItem(cmd::ID_CB_LESSONS, i, lessonIndex);
}

void PracticeControls::OnCbCharmode()
{
    for (int i = 0; i < _controls.Count(cmd::ID_CB_CHARMODE); ++i) {
        const int selected = _controls.CurSel(cmd::ID_CB_CHARMODE, i);
        if (selected < 0)
            continue;
        // The position is handed to Pool as the mode, so MFJ has to be entry 1 of the list.
        _store.WriteProfileInt(Settings, CharSequenceMode, selected);
        _session._iCharMode = selected;
    }
}

void PracticeControls::OnLessonlengthTime()
{
    for (int i = 0; i < _controls.Count(cmd::ID_LESSONLENGTH_TIME); ++i) {
        // The length is in minutes. Text without a number gives 0, which RunLesson takes as time
        // already up; a shorter length set during a run is compared with the time already elapsed.
        _session._iLessonLength = LeadingNumber::Parse(_controls.EditText(cmd::ID_LESSONLENGTH_TIME, i));
        _store.WriteProfileInt(Settings, LessonLength, _session._iLessonLength);
    }
}

void PracticeControls::OnSpExactSpeed()
{
    bool changed = false;
    for (int i = 0; i < _controls.Count(cmd::ID_SP_EXACTSPEED); ++i) {
        // Find rather than Parse, so that an empty box can be told from a typed 0: the first is
        // skipped, the second is raised to the minimum.
        const std::optional<int> typed = LeadingNumber::Find(_controls.EditText(cmd::ID_SP_EXACTSPEED, i));
        if (!typed)
            continue;
        _session._iSpeed = std::clamp(*typed, settingsdefaults::SpeedMinWpm, settingsdefaults::SpeedMaxWpm);
        // With an effective speed of 15, a typed 12 lowers it to 12, while a typed 25 leaves it at
        // 15.
        _session._iSpeedEff = std::min(_session._iSpeedEff, _session._iSpeed);
        changed = true;
    }
    // Both settings are written once, after all boxes are read, and the list is refilled before
    // ShowSpeeds selects in it.
    if (changed) {
        _store.WriteProfileInt(Settings, Speed, _session._iSpeed);
        _store.WriteProfileInt(Settings, SpeedEff, _session._iSpeedEff);
        FillEffSpeedList(_session._iSpeed);
    }
    ShowSpeeds();  // a box without a number shows the speed again
}

void PracticeControls::OnSpExactSpeedEff()
{
    bool changed = false;
    for (int i = 0; i < _controls.Count(cmd::ID_SP_EXACTSPEEDEFF); ++i) {
        const std::optional<int> typed = LeadingNumber::Find(_controls.EditText(cmd::ID_SP_EXACTSPEEDEFF, i));
        if (!typed)
            continue;
        // The upper bound is at least 1 because std::clamp needs its limits in order, even if the
        // speed is 0. At speed 20, a typed 30 becomes 20 and a typed 0 becomes 1.
        _session._iSpeedEff = std::clamp(*typed, settingsdefaults::SpeedEffMinWpm, std::max(1, _session._iSpeed));
        changed = true;
    }
    if (changed)
        _store.WriteProfileInt(Settings, SpeedEff, _session._iSpeedEff);
    // Runs even when nothing changed, so that a box without a number shows the current value
    // again.
    ShowSpeeds();
}

void PracticeControls::OnChStandardSpacing()
{
    // The control is not read; the mirror itself is flipped, so the settings must be loaded before
    // the first click.
    _session._bStandardSpacing = !_session._bStandardSpacing;
    _store.WriteProfileInt(Settings, StandardSpacing, _session._bStandardSpacing ? 1 : 0);
}

void PracticeControls::OnCbGroupLength()
{
    for (int i = 0; i < _controls.Count(cmd::ID_CB_GROUPLENGTH); ++i) {
        const int selected = _controls.CurSel(cmd::ID_CB_GROUPLENGTH, i);
        if (selected < 0)
            continue;
        // Position 0 makes RunLesson draw a length for each group. A change during a run counts
        // from the next group, as the current one keeps the length it began with.
        _session._iGroupLength = practicesettings::UsableGroupLength(selected);
        _store.WriteProfileInt(Settings, GroupLength, _session._iGroupLength);
    }
    // A second pass, so that lists without a selection also show the length that was kept.
    for (int i = 0; i < _controls.Count(cmd::ID_CB_GROUPLENGTH); ++i)
        _controls.SelectItem(cmd::ID_CB_GROUPLENGTH, i, _session._iGroupLength);
}
