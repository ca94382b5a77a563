#pragma once
// Draws the program in one of its looks: a palette for every widget and a
// style sheet for the ribbon, the panes' frames and the status bar.
//
// 1. Each scheme is a small set of colours (window, ribbon, tab row, panels,
//    accent, text); the style sheet is built from them.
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
        QColor window;     // dialogs, status bar
        QColor tabRow;     // the row with the application button and the tabs
        QColor ribbon;     // the category's background
        QColor panel;      // panel faces
        QColor panelEdge;
        QColor text;
        QColor accent;     // application button, hot items
        QColor accentText;
        QColor base;       // text fields
    };

    // Sets the palette of the application and the style sheet of the main
    // window; an empty scheme name means the last Office 2007 scheme.
    void Apply(const QString &schemeName, QWidget *mainWindow);

    QString CurrentScheme() const { return _strCurrent; }
    static Scheme SchemeFor(const QString &name);
    static QPalette PaletteFor(const Scheme &scheme);
    static QString StyleSheetFor(const Scheme &scheme);

private:
    QString _strCurrent;
    QString _strOffice2007 = QStringLiteral("office2007-blue");
};
