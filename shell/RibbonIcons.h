#pragma once
// The ribbon's pictures, drawn with QPainter so the program ships no bitmaps:
// one simple symbol per picture key, at 16 and 32 pixels, with a greyed,
// faint form that a disabled control shows. Dark strokes carry a pale rim, so
// a picture reads on the dark looks' panels as on the light ones. The command
// rows and the panels (training/RibbonCommands) name their pictures by key.

#include <QIcon>
#include <string_view>

namespace ribbonicons {
// The picture of a key; an empty icon for "" or a key without a painter.
QIcon ForKey(std::string_view key);
// The picture of a command's row; an empty icon for commands without one.
QIcon ForCommand(int id);
// The picture of a collapsed panel, by the panel's name.
QIcon ForPanel(const QString &panelName);
// The program's own mark (a key and a dash-dot), used for the window and the
// application button.
QIcon ApplicationIcon();
}  // namespace ribbonicons
