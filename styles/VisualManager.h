#pragma once
// Draws the program in one of its looks: a palette for every widget, the
// ribbon's faces drawn by the window's style (LookStyle) and small style
// sheets for the ribbon's tab row and the status bar.
//
// 1. Each scheme is a small set of colours (window, ribbon, tab row, panels,
//    accent, text); the style's colours and the sheets are made from them.
// 2. The Office 2007 schemes remember the last one chosen, so the fallback
//    look can keep "the style as it was".

#include <QColor>
#include <QPalette>
#include <QString>

class QWidget;

class VisualManager {
public:
    struct Scheme {
        QString name;
        QColor window;  // dialogs, status bar
        QColor tabRow;  // the row with the application button and the tabs
        QColor ribbon;  // the category's background
        QColor panel;   // panel faces
        QColor panelEdge;
        QColor text;
        QColor accent;  // application button, hot items
        QColor accentText;
        QColor base;  // text fields
    };

    // Sets the palette of the application, the style's colours and the sheets
    // of the main window's tab row and status bar; an empty scheme name means
    // the last Office 2007 scheme.
    void Apply(const QString &schemeName, QWidget *mainWindow);

    QString CurrentScheme() const { return _strCurrent; }
    static Scheme SchemeFor(const QString &name);
    static QPalette PaletteFor(const Scheme &scheme);
    static QString TabRowSheetFor(const Scheme &scheme);
    static QString StatusBarSheetFor(const Scheme &scheme);
    // The panel's rounded box, as LookStyle draws it.
    static QString PanelSheetFor(const Scheme &scheme);
    static QColor PanelDisabledText(const Scheme &scheme);

private:
    QString _strCurrent;
    QString _strOffice2007 = QStringLiteral("office2007-blue");
};
