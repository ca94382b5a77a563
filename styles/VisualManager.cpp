/*
 * Turns a look's scheme name into colours and puts them on the whole application. Apply settles
 * the name, fetches its Scheme and hands it to the LookStyle, the application palette and the
 * sheets of the tab row and status bar. The other functions only compute a palette, colour or
 * sheet from a Scheme and change nothing, while Apply also records the current name and the last
 * Office 2007 name for later calls.
 */
#include "styles/VisualManager.h"

#include "styles/LookStyle.h"

#include <QApplication>
#include <QHash>
#include <QStatusBar>
#include <QStyleFactory>
#include <QWidget>

namespace {
// The colour strings must follow the member order of Scheme, since the values are passed by
// position; two swapped strings would still compile.
VisualManager::Scheme Make(const char *name, const char *window, const char *tabRow, const char *ribbon,
                           const char *panel, const char *panelEdge, const char *text, const char *accent,
                           const char *accentText, const char *base)
{
    return {QString::fromLatin1(name), QColor(window), QColor(tabRow), QColor(ribbon),     QColor(panel),
            QColor(panelEdge),         QColor(text),   QColor(accent), QColor(accentText), QColor(base)};
}
}  // namespace

VisualManager::Scheme VisualManager::SchemeFor(const QString &name)
{
    // The order of the rows matters: the fallback below picks row 6, counted from 0, which is
    // "office2007-blue". A row inserted above it would change the fallback.
    static const Scheme schemes[] = {
        Make("classic", "#d4d0c8", "#d4d0c8", "#d4d0c8", "#d4d0c8", "#808080", "#000000", "#0a246a", "#ffffff",
             "#ffffff"),
        Make("officexp", "#f6f5f2", "#ece9d8", "#f6f5f2", "#ffffff", "#a0a0a0", "#000000", "#b6bdd2", "#000000",
             "#ffffff"),
        Make("winxp", "#ece9d8", "#3a6ea5", "#ece9d8", "#f4f3ee", "#aca899", "#000000", "#316ac5", "#ffffff",
             "#ffffff"),
        Make("office2003", "#e3effe", "#9ebef5", "#c4daf9", "#dde9fd", "#6f9dd9", "#0c2663", "#f9c66e", "#000000",
             "#ffffff"),
        Make("vs2005", "#f5f4ee", "#dcd9c9", "#eeede5", "#fbfaf5", "#a7a6aa", "#000000", "#c1d2ee", "#000000",
             "#ffffff"),
        Make("vs2008", "#e9ecee", "#bcc7d8", "#dfe3ea", "#f0f2f5", "#8e9bb1", "#000000", "#ffe7a2", "#000000",
             "#ffffff"),
        Make("office2007-blue", "#d4e3f5", "#bfdbff", "#dbe6f4", "#c7d9f0", "#8db2e3", "#15428b", "#ffd35c", "#15428b",
             "#ffffff"),
        Make("office2007-black", "#535353", "#2f2f2f", "#5f5f5f", "#4b4b4b", "#1a1a1a", "#f0f0f0", "#f29536", "#000000",
             "#3c3c3c"),
        Make("office2007-silver", "#e8ebef", "#d0d4dd", "#e4e7eb", "#f1f2f5", "#a6abb4", "#3b3b3b", "#ffd35c",
             "#000000", "#ffffff"),
        Make("office2007-aqua", "#d7edf0", "#a7d8dc", "#cde9ec", "#e2f3f5", "#6fb5bd", "#0b4d55", "#ffc05c", "#000000",
             "#ffffff"),
        Make("windows7", "#f0f4f9", "#dfe9f5", "#f5f8fc", "#ffffff", "#b9c9da", "#1e395b", "#2a5ea8", "#ffffff",
             "#ffffff"),
        Make("office365", "#f3f3f3", "#2b579a", "#f3f3f3", "#fafafa", "#d6d6d6", "#262626", "#2b579a", "#ffffff",
             "#ffffff"),
    };
    for (const Scheme &s : schemes)
        if (s.name == name)
            return s;
    return schemes[6];
}

// Setting a role without a group sets it for active, inactive and disabled alike, so the two
// Disabled overrides have to come after the general colours.
QPalette VisualManager::PaletteFor(const Scheme &s)
{
    QPalette p;
    p.setColor(QPalette::Window, s.window);
    p.setColor(QPalette::WindowText, s.text);
    p.setColor(QPalette::Base, s.base);
    p.setColor(QPalette::AlternateBase, s.panel);
    // Field text follows the field's own background and not the scheme's text: the black scheme's
    // base #3c3c3c has lightness 60 and gets light text, a white base gets black.
    p.setColor(QPalette::Text, s.base.lightness() < 128 ? QColor("#f0f0f0") : QColor("#000000"));
    p.setColor(QPalette::Button, s.panel);
    p.setColor(QPalette::ButtonText, s.text);
    p.setColor(QPalette::Highlight, s.accent);
    p.setColor(QPalette::HighlightedText, s.accentText);
    p.setColor(QPalette::ToolTipBase, QColor("#ffffe1"));
    p.setColor(QPalette::ToolTipText, QColor("#000000"));
    p.setColor(QPalette::Disabled, QPalette::WindowText,
               s.text.lightness() < 128 ? QColor("#8a8a8a") : QColor("#9a9a9a"));
    p.setColor(QPalette::Disabled, QPalette::ButtonText,
               s.text.lightness() < 128 ? QColor("#8a8a8a") : QColor("#9a9a9a"));
    return p;
}

namespace {
// Averages each channel with integer division, dropping any half, and gives an opaque colour
// whatever the alpha of a and b.
QColor HalfWay(const QColor &a, const QColor &b)
{
    return QColor((a.red() + b.red()) / 2, (a.green() + b.green()) / 2, (a.blue() + b.blue()) / 2);
}
}  // namespace

// For "office2007-blue", text (21, 66, 139) on panel (199, 217, 240) gives (110, 141, 189).
QColor VisualManager::PanelDisabledText(const Scheme &s)
{
    // A disabled control's text: half way from the text to its background.
    return HalfWay(s.text, s.panel);
}

QString VisualManager::PanelSheetFor(const Scheme &s)
{
    return QStringLiteral("#RibbonPanel { background: %1; border: 1px solid %2; border-radius: 3px; margin: 1px; }")
        .arg(s.panel.name(), s.panelEdge.name());
}

QString VisualManager::TabRowSheetFor(const Scheme &s)
{
    // The row may be dark while the rest of the scheme is light, so its text is chosen from the
    // row's own lightness: "office365" has a row of about 98 and gets white, "office2007-blue" one
    // of about 223 and keeps the scheme's text.
    const QColor tabText = s.tabRow.lightness() < 110 ? QColor("#ffffff") : s.text;
    const QColor tabDisabled = HalfWay(tabText, s.tabRow);
    // The tab row's buttons are drawn by this sheet in every state, so no
    // state falls back to the platform's light face under the row's light text.
    const QColor tabHot = s.tabRow.lightness() < 110 ? s.tabRow.lighter(135) : s.tabRow.darker(112);
    // A stronger step than for hovering, in the same direction, so that a pressed button stands
    // out from one merely under the pointer.
    const QColor tabDown = s.tabRow.lightness() < 110 ? s.tabRow.lighter(165) : s.tabRow.darker(125);
    // The ten arguments fill %1 to %10 by position, so a new colour must be added in step with its
    // marker. The application button's rules name two ids and therefore outrank the general tool
    // button rules: its accent background stays when it is hovered or pressed. Its rounded corners
    // depend on a "windows7" property with the value false.
    return QStringLiteral(
               "#RibbonTabRow { background: %1; }"
               "#RibbonTabRow QToolButton { color: %2; background: transparent; border: 1px solid transparent;"
               " border-radius: 2px; padding: 1px 3px; }"
               "#RibbonTabRow QToolButton:hover { background: %3; }"
               "#RibbonTabRow QToolButton:pressed, #RibbonTabRow QToolButton:open { background: %4; }"
               "#RibbonTabRow QToolButton:disabled { color: %5; }"
               "#RibbonTabs::tab { background: transparent; color: %2; padding: 4px 14px; border: none; }"
               "#RibbonTabs::tab:selected { background: %6; color: %7; border: 1px solid %8; border-bottom: none;"
               " border-top-left-radius: 3px; border-top-right-radius: 3px; }"
               "#RibbonTabRow #RibbonApplicationButton { background: %9; color: %10; border: none; font-weight: bold; padding: 3px; }"
               "#RibbonTabRow #RibbonApplicationButton[windows7=\"false\"] { border-radius: 10px; }"
               "#RibbonTabRow #RibbonApplicationButton::menu-indicator { image: none; }")
        .arg(s.tabRow.name(), tabText.name(), tabHot.name(), tabDown.name(), tabDisabled.name(), s.ribbon.name(),
             s.text.name(), s.panelEdge.name(), s.accent.name(), s.accentText.name());
}

QString VisualManager::StatusBarSheetFor(const Scheme &s)
{
    return QStringLiteral("QStatusBar { background: %1; color: %2; border-top: 1px solid %3; }"
                          "QStatusBar QLabel { color: %2; padding: 0 6px; }")
        .arg(s.window.name(), s.text.name(), s.panelEdge.name());
}

void VisualManager::Apply(const QString &schemeName, QWidget *mainWindow)
{
    QString name = schemeName;
    // An empty name brings back the last Office 2007 scheme: after "office2007-silver" and then
    // "windows7", an empty name gives silver again.
    if (name.isEmpty())
        name = _strOffice2007;
    else if (name.startsWith(QStringLiteral("office2007")))
        _strOffice2007 = name;
    // Holds the name as asked for, even when SchemeFor does not know it and falls back to blue.
    _strCurrent = name;
    const Scheme scheme = SchemeFor(name);
    auto *style = qobject_cast<LookStyle *>(QApplication::style());
    // The style is created once and reused for later looks. The proxy owns the Fusion style given
    // to it, and the application takes ownership of the proxy.
    if (!style) {
        style = new LookStyle(QStyleFactory::create(QStringLiteral("Fusion")));
        QApplication::setStyle(style);
    }
    // Has to precede ColourPanelText, which reads the scheme stored here. Widgets polished by the
    // setStyle call above were left uncoloured, as a new LookStyle has no scheme yet.
    style->SetScheme(scheme);
    QApplication::setPalette(PaletteFor(scheme));
    // Without a window the style and the palette still change for the whole application.
    if (!mainWindow)
        return;
    // Runs after setPalette so that the roles it does not touch come from the new palette. The
    // roles it sets belong to each widget and would otherwise keep the previous look's colours.
    style->ColourPanelText(mainWindow);
    if (auto *tabRow = mainWindow->findChild<QWidget *>(QStringLiteral("RibbonTabRow"))) {
        // A new sheet polishes the row afresh, and the fonts it then settles
        // on differ from those of the first one: the row keeps the fonts it
        // was first drawn with, whatever the look.
        QHash<QWidget *, QFont> fonts;
        // An empty sheet means the row is being styled for the first time, so there are no earlier
        // fonts to keep and the new sheet's fonts stand.
        const bool restyled = !tabRow->styleSheet().isEmpty();
        if (restyled) {
            fonts.insert(tabRow, tabRow->font());
            for (QWidget *w : tabRow->findChildren<QWidget *>())
                fonts.insert(w, w->font());
        }
        tabRow->setStyleSheet(TabRowSheetFor(scheme));
        // Only a font that really changed is set again, which spares the other widgets a needless
        // font change and layout.
        for (auto it = fonts.cbegin(); it != fonts.cend(); ++it)
            if (it.key()->font() != it.value())
                it.key()->setFont(it.value());
    }
    if (auto *status = mainWindow->findChild<QStatusBar *>())
        status->setStyleSheet(StatusBarSheetFor(scheme));
    // The ribbon's faces are painted from the scheme inside LookStyle, and storing a new scheme
    // there does not itself ask for a repaint.
    mainWindow->update();
}
