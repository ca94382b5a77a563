#pragma once
// Where the program's windows open: on the main window's screen, never in a
// corner the window manager picked.
//
// 1. FirstStartGeometry: the main window's first size and place, 90 % of the
//    screen's available width and height, centred on it (never narrower than
//    the ribbon wants where the screen is that wide: then the window is as
//    wide as the screen, and a window manager's thin side borders may lie
//    just beyond it).
// 2. PlaceBeside: a window meant to stay open beside the practice (the
//    Pileup, the Progress view, the Morse tables, a run's summary) goes to
//    the right of the main window where the screen has room for it, else to
//    its left, else over the main window's right side, its top at the top of
//    the main window's panes (below the ribbon) where the height allows;
//    always inside the screen's available area.
// 3. CentreOver: a dialog is centred over the main window, inside the
//    screen's available area.
// 4. A window placed so that grows past the screen's edge later (its content
//    came after it opened) is moved back inside the screen.
// All rectangles are frame rectangles (with the window manager's border).

#include <QRect>

class QWidget;

namespace windowplacement {
QRect FirstStartGeometry(const QRect &available, int preferredWidth);
// frame: the main window's frame; size: the new window's frame size;
// panesTop: the y of the main window's panes (its ribbon's bottom edge).
QRect Beside(const QRect &available, const QRect &frame, const QSize &size, int panesTop);
QRect Centred(const QRect &available, const QRect &frame, const QSize &size);

// Moves window (a top-level window, not yet shown) to its place by main.
void PlaceBeside(QWidget *window, const QWidget *main);
void CentreOver(QWidget *window, const QWidget *main);
}  // namespace windowplacement
