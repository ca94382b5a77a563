#pragma once
// The controls the practice parameter rules read and fill: drop-down lists
// and edit boxes, found by their command id.
//
// 1. Count(id) is how many controls carry the id; the rules visit them in
//    that order, by their index 0..Count(id)-1.
// 2. A list has items in insertion order and at most one selection; selecting
//    never sends a command. An edit box has a text, as typed or as set.
//
// The window implements it over the ribbon; tests keep plain lists.

#include <QString>

class IParameterControls {
public:
    virtual ~IParameterControls() = default;

    virtual int Count(int id) const = 0;

    // Lists.
    // The selected index, or -1 when nothing is selected.
    virtual int CurSel(int id, int index) const = 0;
    virtual QString SelectedText(int id, int index) const = 0;
    virtual void RemoveAllItems(int id, int index) = 0;
    virtual void AddItem(int id, int index, const QString &text) = 0;
    // Selects by index (-1: no selection).
    virtual void SelectItem(int id, int index, int item) = 0;
    // Selects the first item with exactly that text; none: no selection, and
    // the list shows the text itself (a speed between the list's steps).
    virtual void SelectItem(int id, int index, const QString &text) = 0;

    // Edit boxes.
    virtual QString EditText(int id, int index) const = 0;
    virtual void SetEditText(int id, int index, const QString &text) = 0;
};
