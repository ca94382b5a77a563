/*
 * Gives screen readers their own accessible interfaces for ribbon widgets. Install hands Factory
 * to Qt, which then calls it for objects that need an interface; Factory chooses by widget type
 * together with the kRibbonControl property or the widget's place in a RibbonPanel, and returns
 * null to leave an object to Qt's defaults. The interfaces add no state of their own and read the
 * widget when they are asked. Actions that open or click something are queued on the widget, so
 * the caller gets control back before a menu or command runs.
 */
#include "shell/ribbon/RibbonAccessible.h"

#include "shell/ribbon/RibbonComboBox.h"
#include "shell/ribbon/RibbonElement.h"
#include "shell/ribbon/RibbonPanel.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QMetaObject>
#include <QPointer>
#include <QStackedWidget>
#include <QToolButton>
#include <algorithm>

namespace {
// The panel whose collapsed button this is, or null.
RibbonPanel *PanelOfCollapsedButton(const QObject *button)
{
    // Having a panel as parent is not enough, since another tool button could have the same one;
    // the pointer must be the one the panel itself reports. A button without a parent ends as null
    // too, because qobject_cast passes null through.
    auto *panel = qobject_cast<RibbonPanel *>(button->parent());
    return panel && panel->CollapsedButton() == button ? panel : nullptr;
}

// The panel whose popup this is, or null.
RibbonPanel *PanelOfPopup(const QObject *popup)
{
    // Goes by the QObject parent, which a widget keeps even when it is shown as a window of its
    // own.
    auto *panel = qobject_cast<RibbonPanel *>(popup->parent());
    return panel && panel->Popup() == popup ? panel : nullptr;
}

// A ribbon list: the selected item is its value and its text.
class ComboAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit ComboAccessible(QComboBox *combo) : QAccessibleWidget(combo, QAccessible::ComboBox) {}

    // The cast holds because the constructor takes nothing but a QComboBox.
    QComboBox *Combo() const { return static_cast<QComboBox *>(widget()); }
    QString Value() const
    {
        // Without an edit box, index -1 (nothing selected) gives an empty value. With one, the
        // typed text counts even when it matches no item.
        return Combo()->isEditable() || Combo()->currentIndex() >= 0 ? Combo()->currentText() : QString();
    }

    void *interface_cast(QAccessible::InterfaceType t) override
    {
        // The text interface is the second base class, so the pointer has to be converted to that
        // base before it becomes a void pointer; a plain this would point at the wrong part of the
        // object.
        if (t == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface *>(this);
        return QAccessibleWidget::interface_cast(t);
    }

    // The list of items and, in a list with an edit box, the edit box, as
    // Qt's own combo box gives them.
    int childCount() const override { return Combo()->lineEdit() ? 2 : 1; }
    QAccessibleInterface *child(int index) const override
    {
        // The positions are fixed: 0 is the item view, 1 the edit box. childCount and indexOfChild
        // must keep to the same numbering.
        if (index == 0)
            return QAccessible::queryAccessibleInterface(Combo()->view());
        if (index == 1 && Combo()->lineEdit())
            return QAccessible::queryAccessibleInterface(Combo()->lineEdit());
        return nullptr;
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        if (!child)
            return -1;
        // Compares the widgets behind the interfaces, not the interface pointers.
        if (child->object() == Combo()->view())
            return 0;
        return Combo()->lineEdit() && child->object() == Combo()->lineEdit() ? 1 : -1;
    }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value)
            return Value();
        return QAccessibleWidget::text(t);
    }
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.expandable = true;
        // The view is visible just while the list is dropped down.
        s.expanded = Combo()->view()->isVisible();
        return s;
    }
    QStringList actionNames() const override
    {
        // doAction handles the two names in front itself; those the base class adds are passed
        // back to it.
        return QStringList{showMenuAction(), pressAction()} + QAccessibleWidget::actionNames();
    }
    void doAction(const QString &name) override
    {
        if (name == showMenuAction() || name == pressAction()) {
            // The list may be destroyed before the queued call runs, hence the guarded pointer.
            QPointer<QComboBox> combo(Combo());
            QMetaObject::invokeMethod(
                combo,
                [combo] {
                    if (combo)
                        combo->showPopup();
                },
                Qt::QueuedConnection);
            return;
        }
        QAccessibleWidget::doAction(name);
    }

    // --- text: the value, read only ---------------------------------------------------
    void selection(int, int *start, int *end) const override { *start = *end = 0; }
    // The caret stays at 0 and nothing can be selected, so the setters do nothing: the value can
    // be read through this interface but not changed.
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    QString text(int startOffset, int endOffset) const override
    {
        const QString v = Value();
        // The start is clamped first because it is the lower bound for the end. With the value
        // "25", (0, -1) gives "25", (1, 9) gives "5", and (5, 3) becomes (2, 2) and gives an empty
        // string.
        startOffset = std::clamp(startOffset, 0, int(v.size()));
        endOffset = endOffset < 0 ? int(v.size()) : std::clamp(endOffset, startOffset, int(v.size()));
        return v.mid(startOffset, endOffset - startOffset);
    }
    int characterCount() const override { return int(Value().size()); }
    // No character positions are offered: the rectangle is empty and -1 means no character at that
    // point.
    QRect characterRect(int) const override { return QRect(); }
    int offsetAtPoint(const QPoint &) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    // Reports no formatting, over an empty range at the offset asked for.
    QString attributes(int offset, int *startOffset, int *endOffset) const override
    {
        *startOffset = *endOffset = offset;
        return QString();
    }
};

// A button of the ribbon: Press and Toggle click it; with a menu, or a
// collapsed panel's popup, that is its child.
class ButtonAccessible : public QAccessibleWidget {
public:
    explicit ButtonAccessible(QToolButton *button)
        : QAccessibleWidget(button, button->menu() ? QAccessible::ButtonMenu : QAccessible::Button)
    {
    }

    QToolButton *Button() const { return static_cast<QToolButton *>(widget()); }
    // The menu, or the popup of a collapsed panel; null for a plain button.
    QWidget *Popup() const
    {
        // A menu goes before a panel's popup, so the child, the state and the actions all speak of
        // the same widget.
        if (Button()->menu())
            return Button()->menu();
        const RibbonPanel *panel = PanelOfCollapsedButton(Button());
        return panel ? panel->Popup() : nullptr;
    }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name) {
            // An accessible name wins. Otherwise the shown text is used without mnemonic marks and
            // with line breaks as blanks: "Send\n&File" is read as "Send File".
            const QString name = QAccessibleWidget::text(t);
            return name.isEmpty()
                       ? QString(Button()->text()).remove(QLatin1Char('&')).replace(QLatin1Char('\n'), QLatin1Char(' '))
                       : name;
        }
        return QAccessibleWidget::text(t);
    }
    // Worked out on each call, because a button can get its menu after this interface was created,
    // and the role given to the constructor would then be out of date.
    QAccessible::Role role() const override { return Button()->menu() ? QAccessible::ButtonMenu : QAccessible::Button; }
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        if (Button()->isCheckable()) {
            s.checkable = true;
            s.checked = Button()->isChecked();
        }
        if (QWidget *popup = Popup()) {
            // These two hold while the popup is hidden as well; only the expanded flag follows its
            // visibility.
            s.hasPopup = true;
            s.expandable = true;
            s.expanded = popup->isVisible();
        }
        if (Button()->isDown())
            s.pressed = true;
        return s;
    }
    int childCount() const override { return Popup() ? 1 : 0; }
    QAccessibleInterface *child(int index) const override
    {
        QWidget *popup = Popup();
        return index == 0 && popup ? QAccessible::queryAccessibleInterface(popup) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        return child && Popup() && child->object() == Popup() ? 0 : -1;
    }
    QStringList actionNames() const override
    {
        QStringList names;
        // Toggle is offered only where there is no popup, since using a button with a popup opens
        // it. Press is offered for every button.
        if (Popup())
            names << showMenuAction();
        else if (Button()->isCheckable())
            names << toggleAction();
        names << pressAction();
        return names + QAccessibleWidget::actionNames();
    }
    void doAction(const QString &name) override
    {
        if (name == pressAction() || name == toggleAction() || name == showMenuAction()) {
            // Later, from the event loop: a menu runs its own loop, a command may run a lesson.
            QPointer<QToolButton> button(Button());
            QMetaObject::invokeMethod(
                button,
                [button] {
                    // The button may have been destroyed or disabled between the request and this
                    // call.
                    if (!button || !button->isEnabled())
                        return;
                    // click() does not open a menu, so that case needs showMenu(), which returns
                    // only after the menu has closed. A collapsed panel's button has no menu and
                    // is clicked, even when the action asked for was to show the menu.
                    if (button->menu())
                        button->showMenu();
                    else
                        button->click();
                },
                Qt::QueuedConnection);
            return;
        }
        QAccessibleWidget::doAction(name);
    }
    QStringList keyBindingsForAction(const QString &name) const override
    {
        // RibbonElement is a base class beside QToolButton, so the cast goes across the hierarchy
        // and needs dynamic_cast. It gives null for a tool button that is no ribbon element, such
        // as one known only by its panel; no key is reported then.
        const auto *element = dynamic_cast<const RibbonElement *>(Button());
        if (element && !element->ShortcutText().isEmpty() && (name == pressAction() || name == toggleAction()))
            return {element->ShortcutText()};
        return {};
    }
};

// A collapsed panel's popup: a pane named as the panel, whose parent is the
// button that opens it.
class PanelPopupAccessible : public QAccessibleWidget {
public:
    explicit PanelPopupAccessible(QWidget *popup) : QAccessibleWidget(popup, QAccessible::Pane) {}

    QAccessibleInterface *parent() const override
    {
        // The counterpart of ButtonAccessible::child: going down to the popup and up again ends at
        // the same button.
        if (const RibbonPanel *panel = PanelOfPopup(widget()))
            return QAccessible::queryAccessibleInterface(panel->CollapsedButton());
        return QAccessibleWidget::parent();
    }
};

// The class name Qt passes is ignored; casts and the property decide. An interface returned from
// here belongs to Qt, which deletes it.
QAccessibleInterface *Factory(const QString &, QObject *object)
{
    if (!object || !object->isWidgetType())
        return nullptr;
    // The categories' stack is layout, not a place: a screen reader passes over it
    // instead of saying "layered pane" on the way into every control.
    if (auto *stack = qobject_cast<QStackedWidget *>(object)) {
        if (stack->property(ribbonaccessible::kRibbonControl).toBool())
            return new QAccessibleWidget(stack, QAccessible::Client);
        return nullptr;
    }
    if (auto *button = qobject_cast<QToolButton *>(object)) {
        // A collapsed panel's button is recognised through its panel, so it needs no mark.
        if (button->property(ribbonaccessible::kRibbonControl).toBool() || PanelOfCollapsedButton(button))
            return new ButtonAccessible(button);
        return nullptr;
    }
    // The static_cast relies on the isWidgetType check at the top.
    if (PanelOfPopup(object))
        return new PanelPopupAccessible(static_cast<QWidget *>(object));
    if (auto *combo = qobject_cast<QComboBox *>(object)) {
        if (combo->property(ribbonaccessible::kRibbonControl).toBool())
            return new ComboAccessible(combo);
    }
    return nullptr;
}
}  // namespace

namespace ribbonaccessible {
void Install()
{
    // The static's initialiser runs once, so further calls do not install the factory a second
    // time.
    static const bool installed = [] {
        QAccessible::installFactory(&Factory);
        return true;
    }();
    (void)installed;
}
}  // namespace ribbonaccessible
