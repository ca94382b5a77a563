/*
 * Turns the table of command rows into ribbon elements. Build walks the table once for each place
 * outside the panels, and FillPanel walks it again for each panel, picking the rows that name it.
 * NewElement creates the control for a row's kind, and Dressed adds tooltip, function key and
 * picture. Elements are appended as they are met, so the order of the rows and of the calls in
 * Build is the order on screen.
 */
#include "shell/RibbonDefinition.h"

#include "shell/RibbonIcons.h"
#include "shell/ribbon/Ribbon.h"
#include "shell/ribbon/RibbonButton.h"
#include "shell/ribbon/RibbonCheckBox.h"
#include "shell/ribbon/RibbonComboBox.h"
#include "shell/ribbon/RibbonEditBox.h"
#include "shell/ribbon/RibbonMenuItem.h"
#include "shell/ribbon/RibbonPanel.h"
#include "styles/LookCatalogue.h"
#include "training/RibbonCommands.h"

#include <QToolButton>
#include <cstring>
#include <type_traits>

namespace ribbondefinition {
namespace {
using ribboncommands::Command;
using ribboncommands::Kind;
using RowPlace = ribboncommands::Place;

QString Text(const char *text)
{
    return QString::fromUtf8(text);
}

// Gives an element its tooltip, function key and picture.
template <class T>
T *Dressed(T *element, const Command &row, const QString &webHost)
{
    QString description = Text(row.description);
    // Only texts with a placeholder go through arg(), which would print a warning for the others.
    if (description.contains(QLatin1String("%1")))
        description = description.arg(webHost);
    if (*row.title || !description.isEmpty())
        element->SetToolTip(Text(row.title), description);
    if (*row.shortcut)
        element->SetShortcutText(Text(row.shortcut));
    // Decided at compile time, because only buttons and menu items are known to have setIcon;
    // check boxes, lists and edit boxes skip the row's picture.
    if constexpr (std::is_base_of_v<RibbonButton, T> || std::is_base_of_v<RibbonMenuItem, T>)
        element->setIcon(ribbonicons::ForKey(row.icon));
    return element;
}

// The element of a panel's row.
RibbonElement *NewElement(const Command &row, const QString &webHost)
{
    switch (row.kind) {
    case Kind::Button: {
        // The last argument is true for both large places and false only for Small.
        auto *button = new RibbonButton(row.id, Text(row.text), row.place != RowPlace::Small);
        button->SetRepeatable(row.repeatable);
        return Dressed(button, row, webHost);
    }
    case Kind::CheckBox: return Dressed(new RibbonCheckBox(row.id, Text(row.text)), row, webHost);
    case Kind::List: {
        auto *list = new RibbonComboBox(row.id, Text(row.text), row.widthPx, row.editable);
        for (const char *item : row.items)
            list->AddItem(Text(item));
        return Dressed(list, row, webHost);
    }
    case Kind::Edit:
        return Dressed(
            new RibbonEditBox(row.id, Text(row.text), row.widthPx, row.minValue, row.maxValue, row.initialValue), row,
            webHost);
    }
    // Reached only by a kind outside the four cases above; a new Kind needs its own case.
    return nullptr;
}

Ribbon::Place PlaceInPanel(RowPlace place)
{
    switch (place) {
    case RowPlace::Large: return Ribbon::Place::Large;
    case RowPlace::AlwaysLarge: return Ribbon::Place::AlwaysLarge;
    default: return Ribbon::Place::Small;
    }
}

// Adds to one panel the rows that carry its name. The match is by text, so renaming a panel means
// renaming it in its rows too.
void FillPanel(Ribbon &r, RibbonPanel *panel, const QString &webHost)
{
    for (const Command &row : ribboncommands::Commands()) {
        if (!ribboncommands::InPanel(row.place) || Text(row.panel) != panel->Name())
            continue;
        // Separator and new column must come before the element, since both act on what is added
        // next.
        if (row.separatorBefore)
            panel->AddSeparator();
        if (row.newColumn)
            panel->StartColumn();
        r.AddToPanel(panel, NewElement(row, webHost), PlaceInPanel(row.place));
    }
}

// Every row of a place outside the panels, in row order.
template <class Make>
void ForEachRowAt(RowPlace place, Make make)
{
    for (const Command &row : ribboncommands::Commands())
        if (row.place == place)
            make(row);
}

// "F7" as Qt::Key_F7.
int FunctionKeyOf(const char *name)
{
    // "F7" gives 7 and so Qt::Key_F1 + 6, which is Qt::Key_F7. "F0", "F36" or a name without a
    // number gives 0, meaning no key.
    const int number = QString::fromLatin1(name).mid(1).toInt();
    return name[0] == 'F' && number >= 1 && number <= 35 ? Qt::Key_F1 + number - 1 : 0;
}
}  // namespace

const std::vector<FunctionKey> &FunctionKeys()
{
    // Built on the first call and kept. Each entry points at its row's shortcut text instead of
    // copying it, so the rows must stay in place.
    static const std::vector<FunctionKey> keys = [] {
        std::vector<FunctionKey> found;
        for (const Command &row : ribboncommands::Commands())
            if (*row.shortcut)
                found.push_back({row.id, FunctionKeyOf(row.shortcut), row.shortcut});
        return found;
    }();
    return keys;
}

// Expects an empty ribbon, as everything is appended and nothing is cleared first.
void Build(Ribbon &r, const QString &webHost)
{
    r.SetApplicationIcon(ribbonicons::ApplicationIcon());

    // Application button: the "File" menu.
    ForEachRowAt(RowPlace::Menu,
                 [&](const Command &row) { Dressed(r.AddApplicationMenuItem(row.id, Text(row.text)), row, webHost); });
    // Placed between the two loops so that the recent files follow the menu's rows and precede its
    // bottom entries.
    r.AddRecentDocuments(QStringLiteral("Recent Documents"), 300);
    ForEachRowAt(RowPlace::MenuBottom,
                 [&](const Command &row) { Dressed(r.AddApplicationExit(row.id, Text(row.text)), row, webHost); });
    ForEachRowAt(RowPlace::QuickAccess,
                 [&](const Command &row) { Dressed(r.AddQuickAccessButton(row.id, Text(row.text)), row, webHost); });

    // The categories and their panels.
    for (const ribboncommands::Category &category : ribboncommands::Categories()) {
        // The index ties the panels below to this category.
        const int index = r.AddCategory(Text(category.name), Text(category.keyTip));
        for (const ribboncommands::Panel &content : ribboncommands::Panels()) {
            // Compares the characters, since two equal names in different tables need not share an
            // address.
            if (std::strcmp(content.category, category.name) != 0)
                continue;
            RibbonPanel *panel = r.AddPanel(index, Text(content.name), content.justified, Text(content.keyTip));
            panel->SetImage(ribbonicons::ForKey(content.icon));
            FillPanel(r, panel, webHost);
        }
    }

    // Tab row, right: the Style menu, then Help and About.
    QToolButton *style = r.AddTabMenu(QStringLiteral("Style"), QStringLiteral("S"));
    // These entries come from the catalogue of looks, not from the command rows.
    for (int id : looks::StyleMenuIds())
        r.AddTabMenuItem(style, id, looks::Text(id));
    ForEachRowAt(RowPlace::TabRow, [&](const Command &row) {
        Dressed(r.AddTabButton(row.id, Text(row.text), Text(row.keyTip)), row, webHost);
    });
}
}  // namespace ribbondefinition
