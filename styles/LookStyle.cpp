/*
 * Draws the ribbon's backgrounds from a stored colour scheme and passes other drawing on to the
 * base style. SetScheme must come first: until then drawPrimitive and polish behave like the base
 * style and ColourPanelText does nothing. Widgets are recognised by object name, so renaming a
 * ribbon widget silently drops its colours. Text colours go into each widget's palette, so a new
 * scheme reaches existing widgets only through another ColourPanelText call.
 */
#include "styles/LookStyle.h"

#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QLabel>
#include <QPainter>
#include <QStyleOption>
#include <QToolButton>

namespace {
const QLatin1String kRibbon("Ribbon"), kCategories("RibbonCategories"), kCategory("RibbonCategory"),
    kPanel("RibbonPanel");

// The search starts at the parent, so a panel does not count as inside itself. A popup's widgets
// qualify only while their parent chain leads back to a panel.
bool InPanel(const QWidget *widget)
{
    for (const QWidget *w = widget->parentWidget(); w; w = w->parentWidget())
        if (w->objectName() == kPanel)
            return true;
    return false;
}

bool TakesPanelText(const QWidget *widget)
{
    return (qobject_cast<const QLabel *>(widget) || qobject_cast<const QCheckBox *>(widget) ||
            qobject_cast<const QToolButton *>(widget)) &&
           InPanel(widget);
}
}  // namespace

LookStyle::LookStyle(QStyle *base) : QProxyStyle(base) {}

LookStyle::~LookStyle() = default;

void LookStyle::SetScheme(const VisualManager::Scheme &scheme)
{
    _scheme = scheme;
    _bHasScheme = true;
    if (!_pPanelStandIn) {
        _pPanelStandIn = std::make_unique<QWidget>();
        _pPanelStandIn->setObjectName(kPanel);
        _pPanelStandIn->setAttribute(Qt::WA_DontShowOnScreen, true);
    }
    _pPanelStandIn->setStyleSheet(VisualManager::PanelSheetFor(scheme));
    // A widget that is never shown would not be polished on its own, so the sheet is made to take
    // effect here.
    _pPanelStandIn->ensurePolished();
}

void LookStyle::drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                              const QWidget *widget) const
{
    if (element == PE_Widget && widget && _bHasScheme) {
        const QString name = widget->objectName();
        if (name == kRibbon || name == kCategories || name == kCategory) {
            painter->fillRect(option->rect, _scheme.ribbon);
            return;
        }
        if (name == kPanel && _pPanelStandIn) {
            QStyleOption standIn(*option);
            _pPanelStandIn->style()->drawPrimitive(PE_Widget, &standIn, painter, _pPanelStandIn.get());
            return;
        }
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

QSize LookStyle::sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &contentsSize,
                                  const QWidget *widget) const
{
    QSize size = QProxyStyle::sizeFromContents(type, option, contentsSize, widget);
    // Only the height changes: a base size of 60 by 24 becomes 60 by 23. A null widget fails the
    // cast and keeps the base size.
    if (type == CT_SpinBox && qobject_cast<const QAbstractSpinBox *>(widget))
        size.rheight() -= 1;
    return size;
}

void LookStyle::polish(QWidget *widget)
{
    QProxyStyle::polish(widget);
    if (_bHasScheme && TakesPanelText(widget))
        ColourOne(widget);
}

// Searches all levels below root but leaves root itself out.
void LookStyle::ColourPanelText(QWidget *root) const
{
    if (!_bHasScheme || !root)
        return;
    for (QWidget *widget : root->findChildren<QWidget *>())
        if (TakesPanelText(widget))
            ColourOne(widget);
}

void LookStyle::ColourOne(QWidget *widget) const
{
    // The roles a style sheet's text colour sets: the text of buttons, of the
    // window and of fields, the widget's own foreground, and a half-opaque
    // placeholder.
    QPalette palette = widget->palette();
    auto colour = [&](QPalette::ColorGroup group, const QColor &text) {
        for (QPalette::ColorRole role :
             {QPalette::ButtonText, widget->foregroundRole(), QPalette::WindowText, QPalette::Text})
            palette.setColor(group, role, text);
        // Adding 1 rounds the half up: alpha 255 becomes 128.
        QColor placeholder = text;
        placeholder.setAlpha((text.alpha() + 1) / 2);
        palette.setColor(group, QPalette::PlaceholderText, placeholder);
    };
    colour(QPalette::Active, _scheme.text);
    colour(QPalette::Inactive, _scheme.text);
    colour(QPalette::Disabled, VisualManager::PanelDisabledText(_scheme));
    widget->setPalette(palette);
}
