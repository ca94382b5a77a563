#pragma once
// A labelled ribbon drop-down list, optionally with an edit box.
//
// 1. Choosing an item with the mouse or the keyboard sends the command; the
//    list operations below never send one.
// 2. The list may have no selection at all (index -1). It then shows the
//    text given to SetShownText (a value the list does not hold), in the
//    list's own colour, or nothing.
// 3. A list may learn the rest of its items only when it is first used
//    (SetRestOnFirstUse): it holds the leading items and the selection until
//    the learner focuses, clicks, scrolls or keys into it, or its popup
//    opens, or the items are asked for (GetCount, GetItem, selecting by text
//    or by an index not yet held). The rest is then appended once, so the
//    indices and the selection stay as they were.

#include "shell/ribbon/RibbonElement.h"

#include <QWidget>

#include <functional>

class QComboBox;
class QLabel;

class RibbonComboBox : public QWidget, public RibbonElement {
    Q_OBJECT
public:
    RibbonComboBox(int id, const QString &text, int widthPx, bool hasEditBox, QWidget *parent = nullptr);

    QWidget *Widget() override { return this; }
    void ApplyState(const CommandState &state) override;
    bool IsEnabled() const override { return isEnabled(); }

    void RemoveAllItems();
    void AddItem(const QString &text);
    int GetCount() const;
    QString GetItem(int index) const;
    // Selects an item without sending the command; an index outside the list
    // leaves no selection.
    void SelectItem(int index);
    // Selects the first item with that text; none found: no selection.
    bool SelectItem(const QString &text, Qt::CaseSensitivity cs = Qt::CaseSensitive);
    int GetCurSel() const;
    // Items after those held, made when the list is first used (see 3.
    // above); a later RemoveAllItems or another call drops a pending one.
    void SetRestOnFirstUse(std::function<QStringList()> rest);
    // The text shown while nothing is selected (empty: none).
    void SetShownText(const QString &text);
    QString ShownText() const;
    // The selected item's text; empty when nothing is selected.
    QString GetSelectedText() const;
    // The text of the edit box (lists with an edit box), else the selection's.
    QString GetEditText() const;

    int WidthPx() const { return _iWidthPx; }
    bool HasEditBox() const { return _bHasEditBox; }
    QComboBox *Control() const { return _pCombo; }
    QLabel *Label() const { return _pLabel; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    class List;
    void SyncListSelection();
    // Appends the pending rest of the items, once.
    void CompleteItems() const;

    QLabel *_pLabel;
    QComboBox *_pCombo;
    int _iWidthPx;
    bool _bHasEditBox;
    mutable std::function<QStringList()> _fnRest;
};
