#pragma once
// One category of the ribbon: its panels side by side, fitted to the width.
//
// 1. Every resize chooses each panel's mode afresh: with room for all, every
//    panel is large; short of room, panels shrink from the right end, first
//    their large buttons turn small (rightmost panel first), then whole
//    panels collapse (rightmost first). A collapse that freed more than was
//    missing gives the room back: every panel that then fits shows its
//    controls again (leftmost first), so a panel collapses only when it does
//    not fit. Widening grows them back the same way.
// 2. The choice (ChooseModes) works on measured widths only, so it is tested
//    without a window.
// 3. The category is as high as its tallest panel in any mode, so shrinking
//    never changes the ribbon's height.

#include "shell/ribbon/RibbonPanel.h"

#include <QWidget>
#include <array>
#include <vector>

class RibbonCategory : public QWidget {
    Q_OBJECT
public:
    using Mode = RibbonPanel::Mode;
    // A panel's width in each mode, indexed by Mode.
    using Widths = std::array<int, RibbonPanel::kModeCount>;

    RibbonCategory(const QString &name, const QString &keyTip, QWidget *parent = nullptr);

    QString Name() const { return _strName; }
    QString KeyTip() const { return _strKeyTip; }
    RibbonPanel *AddPanel(const QString &name, bool justified);
    const std::vector<RibbonPanel *> &Panels() const { return _arrPanels; }

    // Chooses every panel's mode for widthPx and places the panels.
    void Arrange(int widthPx);
    // The width that shows every panel large.
    int FullWidth() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // The modes that fit availablePx: shrinking steps taken from the right end
    // (buttons first, then whole panels), then every panel grown back that fits.
    static std::vector<Mode> ChooseModes(const std::vector<Widths> &widths, int availablePx);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    // A control whose size changed (a look, a new sub-item) fits the panels again.
    bool event(QEvent *event) override;

private:
    int Height() const;

    QString _strName;
    QString _strKeyTip;
    std::vector<RibbonPanel *> _arrPanels;
};
