/*
 * Lays a ribbon tab's panels in one row and gives each the mode that fits the width, without a
 * QLayout. Arrange measures each panel, passes the plain widths to ChooseModes, then sets the
 * chosen modes and places the panels by hand. Resize, show and layout-request events lead there;
 * AddPanel only stores the panel and announces a new size hint. The hints read the same SizeFor
 * measurements.
 */
#include "shell/ribbon/RibbonCategory.h"

#include <QResizeEvent>
#include <algorithm>

namespace {
constexpr QMargins kCategoryMargins(2, 2, 2, 2);

int WidthOf(const RibbonCategory::Widths &widths, RibbonCategory::Mode mode)
{
    return widths[static_cast<std::size_t>(mode)];
}
}  // namespace

RibbonCategory::RibbonCategory(const QString &name, const QString &keyTip, QWidget *parent)
    : QWidget(parent), _strName(name), _strKeyTip(keyTip)
{
    setObjectName(QStringLiteral("RibbonCategory"));
    setAccessibleName(name);
    setAttribute(Qt::WA_StyledBackground, true);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

// The category owns the panel as its Qt parent; _arrPanels only keeps the order. The panel gets
// its place at the next Arrange, not here.
RibbonPanel *RibbonCategory::AddPanel(const QString &name, bool justified)
{
    auto *panel = new RibbonPanel(name, justified, this);
    _arrPanels.push_back(panel);
    updateGeometry();
    return panel;
}

// For example, widths {100,100,40} and {60,60,50} in 115 px: the total of 160 drops to 150 and
// then 90 as both collapse. The first cannot grow back (150), the second can (100), so the result
// is Collapsed, Large.
std::vector<RibbonCategory::Mode> RibbonCategory::ChooseModes(const std::vector<Widths> &widths, int availablePx)
{
    const std::size_t count = widths.size();
    std::vector<Mode> modes(count, Mode::Large);
    int total = 0;
    for (const Widths &w : widths)
        total += WidthOf(w, Mode::Large);
    // Turning the buttons small, right to left; then collapsing, right to left.
    for (Mode step : {Mode::Small, Mode::Collapsed}) {
        // The index is lowered inside the test, so the body sees count-1 down to 0 and the
        // unsigned counter is never used after wrapping.
        for (std::size_t i = count; i-- > 0 && total > availablePx;) {
            const int now = WidthOf(widths[i], modes[i]);
            const int next = WidthOf(widths[i], step);
            if (next >= now)
                continue;  // nothing gained: the panel stays as it is
            modes[i] = step;
            total += next - now;
        }
    }
    // A collapse may free more than was missing: every panel that fits in
    // what is left shows its controls again (left to right, large where that
    // fits), and then buttons left small grow large where they fit.
    auto grow = [&](std::size_t i, Mode to) {
        // Only the difference is added, so total stays the sum of the chosen widths. A refusal
        // changes nothing.
        const int extra = WidthOf(widths[i], to) - WidthOf(widths[i], modes[i]);
        if (total + extra > availablePx)
            return false;
        modes[i] = to;
        total += extra;
        return true;
    };
    for (std::size_t i = 0; i < count; ++i)
        if (modes[i] == Mode::Collapsed && !grow(i, Mode::Large))
            grow(i, Mode::Small);
    // A separate pass, so room goes to showing collapsed panels before it goes to enlarging
    // buttons.
    for (std::size_t i = 0; i < count; ++i)
        if (modes[i] == Mode::Small)
            grow(i, Mode::Large);
    return modes;
}

void RibbonCategory::Arrange(int widthPx)
{
    // Each panel measured once per mode; the height comes from the same sizes.
    std::vector<Widths> widths;
    widths.reserve(_arrPanels.size());
    int contentHeight = 0;
    for (const RibbonPanel *panel : _arrPanels) {
        const QSize large = panel->SizeFor(Mode::Large);
        // Without switchable buttons both modes are equal, and the equal widths make ChooseModes
        // pass over the small step.
        const QSize small = panel->CanShrinkButtons() ? panel->SizeFor(Mode::Small) : large;
        widths.push_back({large.width(), small.width(), panel->SizeFor(Mode::Collapsed).width()});
        contentHeight = std::max({contentHeight, large.height(), small.height()});
    }
    // This may be less than the panels can shrink to, even negative; the panels then end at their
    // narrowest and the row runs past the edge.
    const int available = widthPx - kCategoryMargins.left() - kCategoryMargins.right();
    const std::vector<Mode> modes = ChooseModes(widths, available);
    int x = kCategoryMargins.left();
    for (std::size_t i = 0; i < _arrPanels.size(); ++i) {
        RibbonPanel *panel = _arrPanels[i];
        panel->SetMode(modes[i]);
        const int width = WidthOf(widths[i], modes[i]);
        panel->setGeometry(x, kCategoryMargins.top(), width, contentHeight);
        x += width;
    }
}

int RibbonCategory::Height() const
{
    int height = 0;
    for (const RibbonPanel *panel : _arrPanels) {
        height = std::max(height, panel->SizeFor(Mode::Large).height());
        if (panel->CanShrinkButtons())
            height = std::max(height, panel->SizeFor(Mode::Small).height());
    }
    return height + kCategoryMargins.top() + kCategoryMargins.bottom();
}

int RibbonCategory::FullWidth() const
{
    int width = kCategoryMargins.left() + kCategoryMargins.right();
    for (const RibbonPanel *panel : _arrPanels)
        width += panel->SizeFor(Mode::Large).width();
    return width;
}

QSize RibbonCategory::sizeHint() const
{
    return {FullWidth(), Height()};
}

QSize RibbonCategory::minimumSizeHint() const
{
    // A collapsed button with a long name can be wider than the controls it hides, so the narrower
    // of the two counts.
    int width = kCategoryMargins.left() + kCategoryMargins.right();
    for (const RibbonPanel *panel : _arrPanels)
        width += std::min(panel->SizeFor(Mode::Collapsed).width(),
                          panel->SizeFor(panel->CanShrinkButtons() ? Mode::Small : Mode::Large).width());
    return {width, Height()};
}

void RibbonCategory::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    Arrange(event->size().width());
}

void RibbonCategory::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    Arrange(width());
}

bool RibbonCategory::event(QEvent *event)
{
    // Hidden, only the new hint is announced; showEvent arranges the panels later.
    if (event->type() == QEvent::LayoutRequest) {
        updateGeometry();
        if (isVisible())
            Arrange(width());
    }
    return QWidget::event(event);
}
