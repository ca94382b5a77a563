/*
 * Wraps a QComboBox and its label as one ribbon element. Commands leave only through the activated
 * signal, which Qt emits for a user's choice. The list operations block the combo's signals, so
 * they must call SyncListSelection themselves. Items still pending sit in _fnRest until
 * CompleteItems appends them; the event filter, the popup and the queries that need the whole list
 * all call it first.
 */
#include "shell/ribbon/RibbonComboBox.h"

#include "shell/ribbon/RibbonAccessible.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <utility>

// The drop-down itself: its popup, however it is opened, shows every item.
class RibbonComboBox::List : public QComboBox {
public:
    explicit List(RibbonComboBox &owner) : QComboBox(&owner), _owner(owner) {}
    void showPopup() override
    {
        // Must come before the base call, which sizes and fills the popup from the items present
        // at that moment.
        _owner.CompleteItems();
        QComboBox::showPopup();
    }

private:
    RibbonComboBox &_owner;
};

RibbonComboBox::RibbonComboBox(int id, const QString &text, int widthPx, bool hasEditBox, QWidget *parent)
    : QWidget(parent), RibbonElement(id, text, Kind::ComboBox), _iWidthPx(widthPx), _bHasEditBox(hasEditBox)
{
    setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 1, 2, 1);
    layout->setSpacing(6);
    _pLabel = new QLabel(text, this);
    _pCombo = new List(*this);
    _pCombo->setProperty(ribbonaccessible::kRibbonControl, true);
    _pCombo->setEditable(hasEditBox);
    _pCombo->installEventFilter(this);
    // The edit exists only once setEditable has run, and it receives its own key and mouse events,
    // so filtering the combo alone would miss them.
    if (QLineEdit *edit = _pCombo->lineEdit())
        edit->installEventFilter(this);
    // Reached with Tab, never kept by a click: the learner's copy goes to the lower pane.
    _pCombo->setFocusPolicy(Qt::TabFocus);
    // Otherwise Enter on unknown text would add that text to the list.
    _pCombo->setInsertPolicy(QComboBox::NoInsert);
    _pCombo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    _pCombo->setFixedWidth(widthPx + 28);  // the arrow comes on top of the text width
    _pLabel->setBuddy(_pCombo);
    layout->addWidget(_pLabel);
    layout->addStretch(1);
    layout->addWidget(_pCombo);

    // The ampersand marks the mnemonic letter and is not part of the spoken name.
    const QString name = QString(text).remove(QLatin1Char('&'));
    setAccessibleName(name);
    _pCombo->setAccessibleName(name);
    setObjectName(QStringLiteral("RibbonComboBox_%1").arg(id));
    // activated also comes when the item already selected is chosen again, so the command is
    // repeated then.
    connect(_pCombo, &QComboBox::activated, this, [this] { SendCommand(Id()); });
    // The list's selection follows the selected item, so a screen reader that
    // reads the selected entry of the list reads the value.
    connect(_pCombo, &QComboBox::currentIndexChanged, this, [this] { SyncListSelection(); });
}

void RibbonComboBox::SetRestOnFirstUse(std::function<QStringList()> rest)
{
    _fnRest = std::move(rest);
}

void RibbonComboBox::CompleteItems() const
{
    if (!_fnRest)
        return;
    // The member is emptied before the function runs, so a query made during the fill finds
    // nothing pending and cannot start it again. With three items held and index 1 selected, two
    // more become indices 3 and 4 and index 1 stays selected.
    const QStringList rest = std::exchange(_fnRest, nullptr)();
    auto *self = const_cast<RibbonComboBox *>(this);
    for (const QString &text : rest)
        self->AddItem(text);
}

// The fill happens before the control handles the event, so a Down key on the last held item
// already finds the next one. The event itself is passed on.
bool RibbonComboBox::eventFilter(QObject *watched, QEvent *event)
{
    if (_fnRest) {
        switch (event->type()) {
        case QEvent::FocusIn:
        case QEvent::KeyPress:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::ContextMenu: CompleteItems(); break;
        default: break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void RibbonComboBox::SyncListSelection()
{
    QAbstractItemView *list = _pCombo->view();
    if (!list || !list->selectionModel())
        return;
    const QModelIndex current = _pCombo->model()->index(_pCombo->currentIndex(), _pCombo->modelColumn());
    // With no selection the index is -1 and the model index invalid; the view's old selection then
    // has to be cleared explicitly.
    if (current.isValid())
        list->selectionModel()->setCurrentIndex(current, QItemSelectionModel::ClearAndSelect);
    else
        list->selectionModel()->clearSelection();
}

void RibbonComboBox::ApplyState(const CommandState &state)
{
    setEnabled(state.enabled);
}

void RibbonComboBox::RemoveAllItems()
{
    // Dropped first, or the old list's remaining items would later be appended to the new one.
    _fnRest = nullptr;
    const QSignalBlocker block(_pCombo);
    _pCombo->clear();
    _pCombo->setCurrentIndex(-1);
}

void RibbonComboBox::AddItem(const QString &text)
{
    // The add may move the current index to 0 and back; blocked, this does not reach listeners as
    // a change of selection.
    const QSignalBlocker block(_pCombo);
    const int selected = _pCombo->currentIndex();
    _pCombo->addItem(text);
    // QComboBox selects the first item added to an empty list; the ribbon's lists do not.
    _pCombo->setCurrentIndex(selected);
    if (selected < 0 && _bHasEditBox)
        _pCombo->setEditText(QString());
    SyncListSelection();
}

int RibbonComboBox::GetCount() const
{
    CompleteItems();
    return _pCombo->count();
}

QString RibbonComboBox::GetItem(int index) const
{
    CompleteItems();
    return (index >= 0 && index < _pCombo->count()) ? _pCombo->itemText(index) : QString();
}

void RibbonComboBox::SelectItem(int index)
{
    // An index among the held items, or a negative one, leaves the rest pending. With three held,
    // index 5 fills the list before the range is checked.
    if (index >= _pCombo->count())
        CompleteItems();
    const QSignalBlocker block(_pCombo);
    _pCombo->setCurrentIndex(index >= 0 && index < _pCombo->count() ? index : -1);
    if (_pCombo->currentIndex() < 0 && _bHasEditBox)
        _pCombo->setEditText(QString());
    SyncListSelection();
}

bool RibbonComboBox::SelectItem(const QString &text, Qt::CaseSensitivity cs)
{
    // The match may be among the items still pending, so the search needs them all.
    CompleteItems();
    for (int i = 0; i < _pCombo->count(); ++i) {
        if (_pCombo->itemText(i).compare(text, cs) == 0) {
            SelectItem(i);
            return true;
        }
    }
    SelectItem(-1);
    return false;
}

void RibbonComboBox::SetShownText(const QString &text)
{
    // The placeholder is drawn in the placeholder colour; a value in effect
    // is drawn as any other.
    QPalette palette = _pCombo->palette();
    palette.setColor(QPalette::PlaceholderText, palette.color(QPalette::ButtonText));
    _pCombo->setPalette(palette);
    _pCombo->setPlaceholderText(text);
    // A screen reader gets the shown value through the description.
    _pCombo->setAccessibleDescription(text);
}

QString RibbonComboBox::ShownText() const
{
    // The placeholder stays stored while an item is selected and shows again once the selection is
    // cleared.
    return _pCombo->currentIndex() < 0 ? _pCombo->placeholderText() : _pCombo->currentText();
}

int RibbonComboBox::GetCurSel() const
{
    // No fill is needed: pending items go after the held ones and cannot shift this index.
    return _pCombo->currentIndex();
}

QString RibbonComboBox::GetSelectedText() const
{
    const int index = _pCombo->currentIndex();
    return index >= 0 ? _pCombo->itemText(index) : QString();
}

QString RibbonComboBox::GetEditText() const
{
    // With an edit box the text may match no item at all.
    return _bHasEditBox ? _pCombo->currentText() : GetSelectedText();
}
