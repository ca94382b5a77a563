#pragma once
// The window's style: Fusion, with the ribbon's faces drawn in the colours of
// the look in effect.
//
// 1. The ribbon, its category pages and the page stack are filled with the
//    look's ribbon colour; each panel is drawn as a rounded box (panel face,
//    panel edge) one pixel inside its rectangle. The box is drawn by a style
//    sheet kept on one hidden stand-in widget, so it looks exactly as the
//    sheet draws it, while the panels and their many controls are drawn by
//    Fusion alone and never pay for a sheet of their own.
// 2. Labels, check boxes and tool buttons inside a panel (or its popup) take
//    the look's panel text colour, and a paler one when disabled (ColourPanelText,
//    also done for each such widget as it is polished).
// 3. The tab row and the status bar keep small style sheets of their own
//    (VisualManager), so only their few widgets are drawn through a sheet.
// 4. A spin box asks for one pixel less height than Fusion gives it, the
//    height spin boxes have always had in the program's windows.

#include "styles/VisualManager.h"

#include <QProxyStyle>
#include <memory>

class LookStyle : public QProxyStyle {
    Q_OBJECT
public:
    explicit LookStyle(QStyle *base);
    ~LookStyle() override;

    void SetScheme(const VisualManager::Scheme &scheme);
    // Gives every panel label, check box and tool button under root its colours.
    void ColourPanelText(QWidget *root) const;

    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget = nullptr) const override;
    QSize sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &contentsSize,
                           const QWidget *widget = nullptr) const override;
    void polish(QWidget *widget) override;
    using QProxyStyle::polish;

private:
    void ColourOne(QWidget *widget) const;

    VisualManager::Scheme _scheme;
    bool _bHasScheme = false;
    std::unique_ptr<QWidget> _pPanelStandIn;  // holds the panel box's sheet, never shown
};
