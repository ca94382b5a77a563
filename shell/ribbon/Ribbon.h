#pragma once
// The ribbon: the application button with its "File" menu, the quick access
// toolbar, the tab row (categories, the Style menu, Help and About) and the
// panels of the shown category.
//
// 1. Elements are registered in ribbon order; GetElementsByID returns every
//    element carrying an id in that order (menu sub-items included).
// 2. Using any element emits commandTriggered(id); the main window routes it.
// 3. UpdateCommandStates asks the routing for each element's state; an id
//    that nobody handles is shown disabled.
// 4. Key tips: a tap on Alt shows them, the next letter runs its target;
//    Alt+letter runs it at once. The release of a key that ran a key tip goes
//    nowhere else. While the window says key tips are not allowed (a sender
//    runs) none are shown and no key runs one.
// 5. A category's key tip shows the category and then its panels' key tips;
//    a panel's letter puts the focus on its first control, opening the popup
//    of a collapsed panel first. Any other key hides them and goes on.
// 6. Each category fits its panels to the width (RibbonCategory); nothing
//    scrolls. A command sent from a collapsed panel's popup closes it, except
//    an edit box's (a spin step keeps it open) and a repeatable button's;
//    popupClosed tells the window. Enter in an edit box ends the edit: the
//    popup closes and the keyboard goes back to the window (keyboardLeft).
// 7. The keyboard reaches every control in ribbon order: the tab row from left
//    to right, then the shown category's controls panel by panel (a collapsed
//    panel is its button). A tap on Alt and then an arrow key puts the focus
//    on the shown category's tab; there Left and Right change the category,
//    Down goes to its first control. On a control, Left and Right go to the
//    previous and next control of the category (in a text field they move
//    the caret, and on past its ends), Up goes back to the tabs, Enter presses a button, and Space,
//    Enter or Down opens a collapsed panel with the focus on its first
//    control (in its popup Left and Right go along its controls, Tab goes
//    round them, Escape closes it). Tab and Shift+Tab go round the whole ribbon; the Tab that
//    would come back to where the round began (SetKeyboardRound) leaves the
//    ribbon instead. Escape leaves it at once; keyboardLeft tells the window.

#include "shell/ribbon/CommandState.h"

#include <QIcon>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <vector>

class QLabel;
class QMenu;
class QTabBar;
class QHBoxLayout;
class QStackedWidget;
class QToolButton;
class RibbonButton;
class RibbonCategory;
class RibbonElement;
class RibbonMenuItem;
class RibbonPanel;

class Ribbon : public QWidget {
    Q_OBJECT
public:
    explicit Ribbon(QWidget *parent = nullptr);
    ~Ribbon() override;

    // --- building ---------------------------------------------------------------
    QToolButton *ApplicationButton() const { return _pAppButton; }
    QMenu *ApplicationMenu() const { return _pAppMenu; }
    RibbonMenuItem *AddApplicationMenuItem(int id, const QString &text);
    RibbonMenuItem *AddApplicationExit(int id, const QString &text);
    // The recent documents list: shown, never enabled.
    QAction *AddRecentDocuments(const QString &text, int widthPx);
    RibbonButton *AddQuickAccessButton(int id, const QString &text);
    QToolButton *AddTabMenu(const QString &text, const QString &keyTip);
    RibbonMenuItem *AddTabMenuItem(QToolButton *menuButton, int id, const QString &text);
    RibbonButton *AddTabButton(int id, const QString &name, const QString &keyTip);
    int AddCategory(const QString &name, const QString &keyTip);
    RibbonPanel *AddPanel(int category, const QString &name, bool justified, const QString &keyTip = QString());
    // How a control sits in its panel.
    enum class Place { Small, Large, AlwaysLarge };
    // Places an element's control in a panel and registers the element; a
    // large place takes a button.
    void AddToPanel(RibbonPanel *panel, RibbonElement *element, Place place = Place::Small);

    void Register(RibbonElement *element);

    // --- categories -------------------------------------------------------------
    int CategoryCount() const { return static_cast<int>(_arrCategories.size()); }
    RibbonCategory *Category(int index) const { return _arrCategories.at(static_cast<std::size_t>(index)); }
    // The index of the category with that name, or -1.
    int FindCategory(const QString &name) const;
    QString CategoryName(int index) const;
    int CurrentCategory() const;
    void SetCurrentCategory(int index);
    // Closes every open panel popup.
    void ClosePopups();

    // --- operations -------------------------------------------------------------
    std::vector<RibbonElement *> GetElementsByID(int id) const;
    // Every element in ribbon order, each followed by its sub-elements.
    std::vector<RibbonElement *> Elements() const;
    // The last element of that id and kind, or null.
    template <class T>
    T *FindLast(int id) const
    {
        T *found = nullptr;
        for (RibbonElement *e : Elements())
            if (auto *t = dynamic_cast<T *>(e); t && HasId(e, id))
                found = t;
        return found;
    }
    template <class T>
    std::vector<T *> FindAll(int id) const
    {
        std::vector<T *> found;
        for (RibbonElement *e : Elements())
            if (auto *t = dynamic_cast<T *>(e); t && HasId(e, id))
                found.push_back(t);
        return found;
    }

    void SendCommand(int id);
    // query(id, state) fills state and answers whether anybody handles the id.
    void UpdateCommandStates(const std::function<bool(int, CommandState &)> &query);
    // The width that shows every panel of the widest category large.
    int PreferredWidth() const;
    // Lays the ribbon out again and repaints it before returning.
    void RecalcLayout();

    // --- looks ------------------------------------------------------------------
    void SetWindows7Look(bool on);
    bool IsWindows7Look() const { return _bWindows7Look; }
    // The picture the application button shows when it has one.
    void SetApplicationIcon(const QIcon &icon) { _appIcon = icon; }
    void SetApplicationButtonImage(bool withImage);
    void SetApplicationButtonText(const QString &text);
    void SetApplicationButtonSize(QSize size);
    static QString ApplicationButtonDefaultText() { return QStringLiteral("File"); }
    bool ApplicationButtonHasImage() const { return _bAppButtonImage; }
    QSize ApplicationButtonSize() const { return _appButtonSize; }

    // --- key tips ---------------------------------------------------------------
    void ShowKeyTips(bool show);
    void SetKeyTipsAllowed(std::function<bool()> allowed) { _keyTipsAllowed = std::move(allowed); }
    bool KeyTipsShown() const { return _bKeyTipsShown || !_arrPanelKeyTips.empty(); }
    // Runs the target of a key tip letter; false when no key tip has it.
    bool HandleKeyTip(QChar letter);
    QStringList KeyTips() const;
    // The letters of a category's panels, in panel order.
    QStringList PanelKeyTips(int category) const;

    QTabBar *Tabs() const { return _pTabs; }

    // --- the keyboard -----------------------------------------------------------------
    // Every control the keyboard reaches, in ribbon order (enabled and shown ones).
    std::vector<QWidget *> KeyboardOrder() const;
    // Tab goes round the ribbon from entry; the Tab that would reach entry
    // again leaves the ribbon instead (no entry shown: the Tab after the last
    // control).
    void SetKeyboardRound(std::function<QWidget *()> entry) { _keyboardEntry = std::move(entry); }
    // Puts the focus on the shown category's tab.
    void FocusTabs();

signals:
    void commandTriggered(int id);
    // The shown category changed (by a click on its tab or a key tip).
    void categoryChanged(int index);
    // A collapsed panel's popup closed: the keyboard is the window's again.
    void popupClosed();
    // Escape (or the end of the Tab round) left the ribbon.
    void keyboardLeft();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct KeyTip {
        QString letter;
        QPointer<QWidget> target;
        std::function<void()> run;
        QPointer<QLabel> badge;
        int tab = -1;  // a category's tip sits under its own tab
    };
    static bool HasId(const RibbonElement *e, int id);
    void AddKeyTip(const QString &letter, QWidget *target, std::function<void()> run, int tab = -1);
    void ShowBadges(std::vector<KeyTip> &tips);
    static void HideBadges(const std::vector<KeyTip> &tips);
    void ShowPanelKeyTips(int category);
    void ElementUsed(const RibbonElement *element, int id);
    std::vector<QWidget *> TabRowStops() const;
    std::vector<QWidget *> CategoryStops() const;
    // Moves the focus for a navigation key; false when the key is not one.
    bool Navigate(QWidget *focus, const QKeyEvent *key);
    void LeaveKeyboard();
    QToolButton *NewTabRowButton(const QString &name);
    static void ForgetHoverAfterMenu(QToolButton *button, QMenu *menu);

    QToolButton *_pAppButton = nullptr;
    QMenu *_pAppMenu = nullptr;
    QHBoxLayout *_pTopRow = nullptr;
    QHBoxLayout *_pQuickAccess = nullptr;
    QHBoxLayout *_pRightTabs = nullptr;
    QTabBar *_pTabs = nullptr;
    QStackedWidget *_pCategories = nullptr;
    std::vector<RibbonCategory *> _arrCategories;
    std::vector<RibbonElement *> _arrElements;
    std::vector<KeyTip> _arrKeyTips;
    std::vector<KeyTip> _arrPanelKeyTips;  // the shown category's panels, while shown
    QIcon _appIcon;
    bool _bWindows7Look = false;
    bool _bAppButtonImage = false;
    QSize _appButtonSize{56, 45};
    bool _bKeyTipsShown = false;
    bool _bAltPending = false;
    std::function<bool()> _keyTipsAllowed;
    int _iSwallowRelease = 0;  // key whose press ran a key tip; its release is dropped
    QWidget *_pTopRowWidget = nullptr;
    std::function<QWidget *()> _keyboardEntry;
};
