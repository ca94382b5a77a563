#pragma once
// Where the other parts of the window add their commands to the practice
// view: the practice parameter controls, Compare Text and Lesson Details, the
// word and QSO menus and the senders. Called once from CChildView::Create,
// after the practice settings are loaded; each part adds its line here.

class CChildView;

namespace viewextensions {
void Install(CChildView &view);
}
