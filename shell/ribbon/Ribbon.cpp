#include "shell/ribbon/Ribbon.h"

#include "shell/ribbon/RibbonButton.h"
#include "shell/ribbon/RibbonElement.h"
#include "shell/RibbonIcons.h"
#include "shell/ribbon/RibbonMenuItem.h"
#include "shell/ribbon/RibbonPanel.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QScrollArea>
#include <QStackedWidget>
#include <QStyle>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidgetAction>

Ribbon::Ribbon(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Ribbon"));
    setAccessibleName(QStringLiteral("Ribbon"));
    setAttribute(Qt::WA_StyledBackground, true);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    QFont compact = font();
    if (compact.pointSizeF() > 8.5)
        compact.setPointSizeF(compact.pointSizeF() - 1.0);
    setFont(compact);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    auto *topRow = new QWidget(this);
    topRow->setObjectName(QStringLiteral("RibbonTabRow"));
    topRow->setAttribute(Qt::WA_StyledBackground, true);
    _pTopRow = new QHBoxLayout(topRow);
    _pTopRow->setContentsMargins(0, 0, 4, 0);
    _pTopRow->setSpacing(2);

    _pAppButton = new QToolButton(topRow);
    _pAppButton->setObjectName(QStringLiteral("RibbonApplicationButton"));
    _pAppButton->setText(ApplicationButtonDefaultText());
    _pAppButton->setAccessibleName(QStringLiteral("File"));
    _pAppButton->setToolButtonStyle(Qt::ToolButtonTextOnly);
    _pAppButton->setPopupMode(QToolButton::InstantPopup);
    _pAppButton->setFixedSize(_appButtonSize.width(), 26);
    _pAppMenu = new QMenu(_pAppButton);
    _pAppMenu->setObjectName(QStringLiteral("RibbonApplicationMenu"));
    _pAppMenu->setAccessibleName(QStringLiteral("File"));
    _pAppMenu->setToolTipsVisible(true);
    _pAppButton->setMenu(_pAppMenu);
    _pTopRow->addWidget(_pAppButton);
    AddKeyTip(QStringLiteral("F"), _pAppButton, [this] {
        _pAppMenu->popup(_pAppButton->mapToGlobal(QPoint(0, _pAppButton->height())));
    });

    _pQuickAccess = new QHBoxLayout;
    _pQuickAccess->setSpacing(0);
    _pTopRow->addLayout(_pQuickAccess);
    _pTopRow->addSpacing(8);

    _pTabs = new QTabBar(topRow);
    _pTabs->setObjectName(QStringLiteral("RibbonTabs"));
    _pTabs->setAccessibleName(QStringLiteral("Categories"));
    _pTabs->setDrawBase(false);
    _pTabs->setExpanding(false);
    _pTopRow->addWidget(_pTabs, 0, Qt::AlignBottom);
    _pTopRow->addStretch(1);
    _pRightTabs = new QHBoxLayout;
    _pRightTabs->setSpacing(0);
    _pTopRow->addLayout(_pRightTabs);
    outer->addWidget(topRow);

    _pCategories = new QStackedWidget(this);
    _pCategories->setObjectName(QStringLiteral("RibbonCategories"));
    outer->addWidget(_pCategories);
    connect(_pTabs, &QTabBar::currentChanged, _pCategories, &QStackedWidget::setCurrentIndex);

    qApp->installEventFilter(this);
}

Ribbon::~Ribbon()
{
    qApp->removeEventFilter(this);
}

RibbonMenuItem *Ribbon::AddApplicationMenuItem(int id, const QString &text)
{
    auto *item = new RibbonMenuItem(id, text, _pAppMenu);
    item->setIcon(ribbonicons::ForCommand(id));
    _pAppMenu->addAction(item);
    Register(item);
    return item;
}

RibbonMenuItem *Ribbon::AddApplicationExit(int id, const QString &text)
{
    _pAppMenu->addSeparator();
    return AddApplicationMenuItem(id, text);
}

QAction *Ribbon::AddRecentDocuments(const QString &text, int widthPx)
{
    auto *label = new QLabel(text);
    label->setObjectName(QStringLiteral("RibbonRecentDocuments"));
    label->setMinimumWidth(widthPx);
    label->setEnabled(false);
    label->setAccessibleName(text);
    label->setContentsMargins(8, 4, 8, 4);
    auto *action = new QWidgetAction(_pAppMenu);
    action->setDefaultWidget(label);
    action->setText(text);
    action->setEnabled(false);
    _pAppMenu->addSeparator();
    _pAppMenu->addAction(action);
    return action;
}

RibbonButton *Ribbon::AddQuickAccessButton(int id, const QString &text)
{
    auto *button = new RibbonButton(id, text, false);
    button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    _pQuickAccess->addWidget(button);
    Register(button);
    return button;
}

QToolButton *Ribbon::NewTabRowButton(const QString &name)
{
    auto *button = new QToolButton;
    button->setAutoRaise(true);
    button->setAccessibleName(name);
    button->setFocusPolicy(Qt::TabFocus);
    _pRightTabs->addWidget(button);
    return button;
}

QToolButton *Ribbon::AddTabMenu(const QString &text, const QString &keyTip)
{
    QToolButton *button = NewTabRowButton(text);
    button->setObjectName(QStringLiteral("RibbonTabMenu_%1").arg(text));
    button->setText(text);
    button->setPopupMode(QToolButton::InstantPopup);
    auto *menu = new QMenu(button);
    menu->setAccessibleName(text);
    menu->setToolTipsVisible(true);
    button->setMenu(menu);
    AddKeyTip(keyTip, button, [button, menu] {
        menu->popup(button->mapToGlobal(QPoint(0, button->height())));
    });
    return button;
}

RibbonMenuItem *Ribbon::AddTabMenuItem(QToolButton *menuButton, int id, const QString &text)
{
    auto *item = new RibbonMenuItem(id, text, menuButton->menu());
    item->setCheckable(true);
    menuButton->menu()->addAction(item);
    Register(item);
    return item;
}

RibbonButton *Ribbon::AddTabButton(int id, const QString &name, const QString &keyTip)
{
    auto *button = new RibbonButton(id, name, false);
    button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    _pRightTabs->addWidget(button);
    Register(button);
    if (!keyTip.isEmpty())
        AddKeyTip(keyTip, button, [this, id] { SendCommand(id); });
    return button;
}

int Ribbon::AddCategory(const QString &name, const QString &keyTip)
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("RibbonCategory"));
    page->setAccessibleName(name);
    page->setAttribute(Qt::WA_StyledBackground, true);
    auto *layout = new QHBoxLayout(page);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(0);
    layout->addStretch(1);
    _arrCategoryLayouts.push_back(layout);
    // A window narrower than the category scrolls it rather than squeezing the panels.
    auto *scroller = new QScrollArea;
    scroller->setObjectName(QStringLiteral("RibbonCategoryScroller"));
    scroller->setWidget(page);
    scroller->setWidgetResizable(true);
    scroller->setFrameShape(QFrame::NoFrame);
    scroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroller->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroller->installEventFilter(this);
    _pCategories->addWidget(scroller);
    _arrScrollers.push_back(scroller);
    const int index = _pTabs->addTab(name);
    _pTabs->setAccessibleTabName(index, name);
    AddKeyTip(keyTip, _pTabs, [this, index, page] {
        _pTabs->setCurrentIndex(index);
        for (QWidget *w : page->findChildren<QWidget *>()) {
            if ((w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && w->isVisibleTo(page)) {
                w->setFocus(Qt::ShortcutFocusReason);
                break;
            }
        }
    });
    return index;
}

RibbonPanel *Ribbon::AddPanel(int category, const QString &name, bool justified)
{
    QHBoxLayout *layout = _arrCategoryLayouts.at(category);
    auto *panel = new RibbonPanel(name, justified);
    layout->insertWidget(layout->count() - 1, panel);  // before the closing stretch
    return panel;
}

void Ribbon::AddToPanel(RibbonPanel *panel, RibbonElement *element, bool large)
{
    if (large)
        panel->AddLarge(element->Widget());
    else
        panel->AddSmall(element->Widget());
    Register(element);
}

void Ribbon::Register(RibbonElement *element)
{
    element->AttachTo(this);
    _arrElements.push_back(element);
}

bool Ribbon::HasId(const RibbonElement *e, int id)
{
    return e->Id() == id;
}

std::vector<RibbonElement *> Ribbon::GetElementsByID(int id) const
{
    std::vector<RibbonElement *> found;
    for (RibbonElement *e : _arrElements)
        if (e->Id() == id)
            found.push_back(e);
    return found;
}

void Ribbon::SendCommand(int id)
{
    emit commandTriggered(id);
}

void Ribbon::UpdateCommandStates(const std::function<bool(int, CommandState &)> &query)
{
    for (RibbonElement *e : _arrElements) {
        CommandState state;
        if (!query(e->Id(), state))
            state = CommandState{false, false, false};
        e->ApplyState(state);
    }
}

void Ribbon::RecalcLayout()
{
    FitCategoryHeights();
    if (layout())
        layout()->activate();
    updateGeometry();
    repaint();
}

void Ribbon::SetWindows7Look(bool on)
{
    _bWindows7Look = on;
    _pAppButton->setProperty("windows7", on);
    _pAppButton->style()->unpolish(_pAppButton);
    _pAppButton->style()->polish(_pAppButton);
}

void Ribbon::SetApplicationButtonImage(bool withImage)
{
    _bAppButtonImage = withImage;
    _pAppButton->setIcon(withImage ? ribbonicons::ApplicationIcon() : QIcon());
    _pAppButton->setIconSize(QSize(16, 16));
    _pAppButton->setToolButtonStyle(withImage ? Qt::ToolButtonTextBesideIcon : Qt::ToolButtonTextOnly);
}

void Ribbon::SetApplicationButtonText(const QString &text)
{
    _pAppButton->setText(text);
}

void Ribbon::SetApplicationButtonSize(QSize size)
{
    _appButtonSize = size;
    _pAppButton->setFixedWidth(size.width());
}

void Ribbon::AddKeyTip(const QString &letter, QWidget *target, std::function<void()> run)
{
    if (letter.isEmpty())
        return;
    _arrKeyTips.push_back(KeyTip{letter.toUpper(), target, std::move(run), nullptr});
}

QStringList Ribbon::KeyTips() const
{
    QStringList letters;
    for (const KeyTip &tip : _arrKeyTips)
        letters << tip.letter;
    return letters;
}

void Ribbon::ShowKeyTips(bool show)
{
    _bKeyTipsShown = show;
    for (KeyTip &tip : _arrKeyTips) {
        if (!show) {
            delete tip.badge;
            continue;
        }
        if (!tip.target)
            continue;
        auto *badge = new QLabel(tip.letter, window());
        badge->setObjectName(QStringLiteral("RibbonKeyTip"));
        badge->setStyleSheet(QStringLiteral(
            "background:#fffbe0; color:#202020; border:1px solid #707070; padding:0 3px; font-weight:bold;"));
        badge->adjustSize();
        const QPoint bottom = tip.target->mapTo(window(), QPoint(tip.target->width() / 2, tip.target->height()));
        badge->move(bottom - QPoint(badge->width() / 2, badge->height() / 2));
        badge->show();
        badge->raise();
        tip.badge = badge;
    }
}

bool Ribbon::HandleKeyTip(QChar letter)
{
    const QString key = QString(letter).toUpper();
    for (const KeyTip &tip : _arrKeyTips) {
        if (tip.letter == key) {
            ShowKeyTips(false);
            tip.run();
            return true;
        }
    }
    return false;
}

int Ribbon::PreferredWidth() const
{
    int width = 0;
    for (QScrollArea *scroller : _arrScrollers)
        width = std::max(width, scroller->widget()->sizeHint().width());
    return width;
}

void Ribbon::FitCategoryHeights()
{
    for (QScrollArea *scroller : _arrScrollers) {
        QWidget *page = scroller->widget();
        const bool scrolls = page->minimumSizeHint().width() > scroller->width();
        const int bar = scrolls ? scroller->style()->pixelMetric(QStyle::PM_ScrollBarExtent) : 0;
        scroller->setFixedHeight(page->sizeHint().height() + bar);
    }
}

bool Ribbon::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Resize && qobject_cast<QScrollArea *>(watched)) {
        FitCategoryHeights();
        return false;
    }
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
        return QWidget::eventFilter(watched, event);
    auto *w = qobject_cast<QWidget *>(watched);
    auto *key = static_cast<QKeyEvent *>(event);
    // The release may reach a dialog the key tip opened; it goes nowhere.
    if (w && event->type() == QEvent::KeyRelease && _iSwallowRelease != 0 && key->key() == _iSwallowRelease) {
        if (!key->isAutoRepeat())
            _iSwallowRelease = 0;
        return true;
    }
    if (!w || w->window() != window() || !isVisible())
        return QWidget::eventFilter(watched, event);
    if (_keyTipsAllowed && !_keyTipsAllowed()) {
        _bAltPending = false;
        if (_bKeyTipsShown)
            ShowKeyTips(false);
        return false;
    }

    if (event->type() == QEvent::KeyPress) {
        if (key->key() == Qt::Key_Alt && (key->modifiers() & ~Qt::AltModifier) == Qt::NoModifier) {
            _bAltPending = !key->isAutoRepeat();
            return false;
        }
        _bAltPending = false;
        if (_bKeyTipsShown) {
            const QString text = key->text();
            ShowKeyTips(false);
            _iSwallowRelease = key->key();
            if (!text.isEmpty() && text.at(0).isLetter())
                HandleKeyTip(text.at(0));
            return true;
        }
        if (key->modifiers() == Qt::AltModifier && key->key() >= Qt::Key_A && key->key() <= Qt::Key_Z) {
            _iSwallowRelease = key->key();
            if (HandleKeyTip(QChar(key->key())))
                return true;
            _iSwallowRelease = 0;
            return false;
        }
        return false;
    }
    if (key->key() == Qt::Key_Alt && _bAltPending) {
        _bAltPending = false;
        ShowKeyTips(!_bKeyTipsShown);
        return true;
    }
    return false;
}
