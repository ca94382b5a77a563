#pragma once
// The program's ribbon: every element with its command id, text, kind,
// width, range, key tip and tooltip, in ribbon order.

#include <QString>
#include <vector>

class Ribbon;

namespace ribbondefinition {
// Fills an empty ribbon. webHost is the web site's host name, shown in the
// Web Location tooltip.
void Build(Ribbon &ribbon, const QString &webHost);

// The tooltip of a command id as title and description; both empty when the
// id has none.
struct ToolTipText {
    QString title;
    QString description;
};
ToolTipText ToolTipFor(int id, const QString &webHost);

// The function keys of the commands a learner uses every minute (Compare
// Text, Clear Screen, Send Practice, Progress); the window binds them and
// the ribbon's tooltips show them.
struct FunctionKey {
    int id;
    int key;           // a Qt::Key
    const char *name;  // as the tooltip shows it
};
const std::vector<FunctionKey> &FunctionKeys();
}
