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

#include "shell/ribbon/CommandState.h"

#include <QPointer>
#include <QWidget>
#include <functional>
#include <vector>

class QLabel;
class QMenu;
class QTabBar;
class QHBoxLayout;
class QScrollArea;
class QStackedWidget;
class QToolButton;
class RibbonButton;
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
    RibbonPanel *AddPanel(int category, const QString &name, bool justified);
    // Places an element's control in a panel and registers the element.
    void AddToPanel(RibbonPanel *panel, RibbonElement *element, bool large = false);

    void Register(RibbonElement *element);

    // --- operations -------------------------------------------------------------
    std::vector<RibbonElement *> GetElementsByID(int id) const;
    const std::vector<RibbonElement *> &Elements() const { return _arrElements; }
    // The last element of that id and kind, or null.
    template <class T>
    T *FindLast(int id) const
    {
        T *found = nullptr;
        for (RibbonElement *e : _arrElements)
            if (auto *t = dynamic_cast<T *>(e); t && HasId(e, id))
                found = t;
        return found;
    }
    template <class T>
    std::vector<T *> FindAll(int id) const
    {
        std::vector<T *> found;
        for (RibbonElement *e : _arrElements)
            if (auto *t = dynamic_cast<T *>(e); t && HasId(e, id))
                found.push_back(t);
        return found;
    }

    void SendCommand(int id);
    // query(id, state) fills state and answers whether anybody handles the id.
    void UpdateCommandStates(const std::function<bool(int, CommandState &)> &query);
    // The width that shows every panel of the widest category unscrolled.
    int PreferredWidth() const;
    // Lays the ribbon out again and repaints it before returning.
    void RecalcLayout();

    // --- looks ------------------------------------------------------------------
    void SetWindows7Look(bool on);
    bool IsWindows7Look() const { return _bWindows7Look; }
    void SetApplicationButtonImage(bool withImage);
    void SetApplicationButtonText(const QString &text);
    void SetApplicationButtonSize(QSize size);
    static QString ApplicationButtonDefaultText() { return QStringLiteral("File"); }
    bool ApplicationButtonHasImage() const { return _bAppButtonImage; }
    QSize ApplicationButtonSize() const { return _appButtonSize; }

    // --- key tips ---------------------------------------------------------------
    void ShowKeyTips(bool show);
    void SetKeyTipsAllowed(std::function<bool()> allowed) { _keyTipsAllowed = std::move(allowed); }
    bool KeyTipsShown() const { return _bKeyTipsShown; }
    // Runs the target of a key tip letter; false when no key tip has it.
    bool HandleKeyTip(QChar letter);
    QStringList KeyTips() const;

    QTabBar *Tabs() const { return _pTabs; }

signals:
    void commandTriggered(int id);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct KeyTip {
        QString letter;
        QPointer<QWidget> target;
        std::function<void()> run;
        QPointer<QLabel> badge;
    };
    static bool HasId(const RibbonElement *e, int id);
    void AddKeyTip(const QString &letter, QWidget *target, std::function<void()> run);
    QToolButton *NewTabRowButton(const QString &name);
    void FitCategoryHeights();

    QToolButton *_pAppButton = nullptr;
    QMenu *_pAppMenu = nullptr;
    QHBoxLayout *_pTopRow = nullptr;
    QHBoxLayout *_pQuickAccess = nullptr;
    QHBoxLayout *_pRightTabs = nullptr;
    QTabBar *_pTabs = nullptr;
    QStackedWidget *_pCategories = nullptr;
    std::vector<QHBoxLayout *> _arrCategoryLayouts;
    std::vector<QScrollArea *> _arrScrollers;
    std::vector<RibbonElement *> _arrElements;
    std::vector<KeyTip> _arrKeyTips;
    bool _bWindows7Look = false;
    bool _bAppButtonImage = false;
    QSize _appButtonSize{56, 45};
    bool _bKeyTipsShown = false;
    bool _bAltPending = false;
    std::function<bool()> _keyTipsAllowed;
    int _iSwallowRelease = 0;  // key whose press ran a key tip; its release is dropped
};
