#pragma once
// The program's ribbon, built from the command rows (training/RibbonCommands):
// the application menu, the quick access toolbar, the categories with their
// panels and controls, the Style menu and the tab row's buttons, each element
// with its text, layout, tooltip, function key and picture, in ribbon order.

#include <QString>
#include <vector>

class Ribbon;

namespace ribbondefinition {
// Fills an empty ribbon. webHost is the web site's host name, shown in the
// Web Location tooltip.
void Build(Ribbon &ribbon, const QString &webHost);

// The function keys of the commands a learner uses every minute (Compare
// Text, Clear Screen, Send Practice, Progress), from their rows; the window
// binds them and the ribbon's tooltips show them.
struct FunctionKey {
    int id;
    int key;           // a Qt::Key
    const char *name;  // as the tooltip shows it
};
const std::vector<FunctionKey> &FunctionKeys();
}  // namespace ribbondefinition
