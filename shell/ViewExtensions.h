#pragma once
// Where the other parts of the window add their commands to the practice
// view: the practice parameter controls, Compare Text and Lesson Details, the
// word and QSO menus and the senders. Called once from CChildView::Create,
// after the practice settings are loaded; each part adds its line here.
//
// A part installs its commands with CChildView::AddCommand (one id) or
// AddCommandRange (menu sub-items), reaches the ribbon's controls through
// view.GetRibbon().FindAll<RibbonComboBox>(id) and friends, and the practice
// state through view.Session(). An AddCommand without an update keeps the
// enabling rule the view already has for that id.

class CChildView;

namespace viewextensions {
void Install(CChildView &view);
}
