#pragma once
// The practice parameter controls as plain lists and edit boxes, laid out as
// the ribbon has them: the Speed list with 15..90, empty Effective Speed and
// Lesson No lists, Char Mode with KOCH and MFJ, the Tone Frequency and
// Lesson Length edit boxes, the Exact Speed boxes and the Group Length list
// (Random, 1..10). AddControl adds a second control of an id. A list asked
// to select a text it does not hold keeps that text as the one it shows.

#include "training/CommandIds.h"
#include "training/IParameterControls.h"

#include <QStringList>
#include <map>
#include <vector>

class FakeParameterControls : public IParameterControls {
public:
    struct Control {
        QStringList items;
        int selected = -1;
        QString text;   // edit boxes
        QString shown;  // lists: the text shown without a selection
    };

    FakeParameterControls()
    {
        QStringList speeds;
        for (int wpm = 15; wpm <= 90; wpm += 5)
            speeds << QString::number(wpm);
        AddControl(cmd::ID_CB_SPEED, speeds);
        AddControl(cmd::ID_CB_EFFECTIVESPEED);
        AddControl(cmd::ID_SP_TONEFRQ);
        AddControl(cmd::ID_CB_LESSONS);
        AddControl(cmd::ID_CB_CHARMODE, {QStringLiteral("KOCH"), QStringLiteral("MFJ")});
        AddControl(cmd::ID_LESSONLENGTH_TIME);
        AddControl(cmd::ID_SP_EXACTSPEED);
        AddControl(cmd::ID_SP_EXACTSPEEDEFF);
        QStringList lengths{QStringLiteral("Random")};
        for (int n = 1; n <= 10; ++n)
            lengths << QString::number(n);
        AddControl(cmd::ID_CB_GROUPLENGTH, lengths);
    }

    Control &AddControl(int id, const QStringList &items = {})
    {
        _controls[id].push_back(Control{items, -1, QString(), QString()});
        return _controls[id].back();
    }
    Control &At(int id, int index = 0) { return _controls.at(id).at(static_cast<std::size_t>(index)); }
    // The learner's choice: selects the item with that text (none: -1).
    void Choose(int id, const QString &text, int index = 0) { SelectItem(id, index, text); }

    int Count(int id) const override
    {
        auto it = _controls.find(id);
        return it == _controls.end() ? 0 : static_cast<int>(it->second.size());
    }
    int CurSel(int id, int index) const override { return Get(id, index).selected; }
    QString SelectedText(int id, int index) const override
    {
        const Control &c = Get(id, index);
        return c.selected >= 0 ? c.items.value(c.selected) : QString();
    }
    void RemoveAllItems(int id, int index) override
    {
        At(id, index).items.clear();
        At(id, index).selected = -1;
    }
    void AddItem(int id, int index, const QString &text) override { At(id, index).items << text; }
    void SelectItem(int id, int index, int item) override
    {
        Control &c = At(id, index);
        c.selected = item >= 0 && item < c.items.size() ? item : -1;
    }
    void SelectItem(int id, int index, const QString &text) override
    {
        Control &c = At(id, index);
        c.selected = int(c.items.indexOf(text));
        c.shown = c.selected < 0 ? text : QString();
    }
    QString EditText(int id, int index) const override { return Get(id, index).text; }
    void SetEditText(int id, int index, const QString &text) override { At(id, index).text = text; }

private:
    const Control &Get(int id, int index) const { return _controls.at(id).at(static_cast<std::size_t>(index)); }

    std::map<int, std::vector<Control>> _controls;
};
