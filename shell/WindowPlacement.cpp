#include "shell/WindowPlacement.h"

#include <QEvent>
#include <QGuiApplication>
#include <QMainWindow>
#include <QScreen>
#include <QWidget>
#include <algorithm>

namespace windowplacement {
namespace {
constexpr int kGapPx = 8;

// r moved (not resized, unless larger) so that it lies inside area.
QRect Inside(QRect r, const QRect &area)
{
    r.setWidth(std::min(r.width(), area.width()));
    r.setHeight(std::min(r.height(), area.height()));
    r.moveLeft(std::clamp(r.left(), area.left(), area.right() - r.width() + 1));
    r.moveTop(std::clamp(r.top(), area.top(), area.bottom() - r.height() + 1));
    return r;
}

QRect AvailableFor(const QWidget *main)
{
    const QScreen *screen = main ? main->screen() : nullptr;
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

// The frame size of a window not yet shown: its size plus the border the
// main window's frame has around its own.
QSize FrameSize(const QWidget *window, const QWidget *main)
{
    // A size given before the layout has run grows to what the layout needs.
    QSize size = window->testAttribute(Qt::WA_Resized) ? window->size() : window->sizeHint();
    size = size.expandedTo(window->minimumSizeHint()).expandedTo(window->minimumSize());
    if (main && main->isVisible())
        size += main->frameGeometry().size() - main->geometry().size();
    return size;
}

// Brings a window that grew past the screen's edge (its content came after
// it opened) back inside the screen.
class KeepOnScreen : public QObject {
public:
    static constexpr const char *kName = "keepOnScreen";
    KeepOnScreen(QWidget *window, const QWidget *main) : QObject(window), _window(window), _main(main)
    {
        setObjectName(QString::fromLatin1(kName));
    }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == _window && event->type() == QEvent::Resize && _window->isVisible()) {
            const QRect available = AvailableFor(_main);
            const QRect frame = _window->frameGeometry();
            if (!available.isEmpty() && !available.contains(frame))
                _window->move(_window->pos() + (Inside(frame, available).topLeft() - frame.topLeft()));
        }
        return false;
    }

private:
    QWidget *_window;
    const QWidget *_main;
};

void KeepInside(QWidget *window, const QWidget *main)
{
    if (!window->findChild<QObject *>(QString::fromLatin1(KeepOnScreen::kName), Qt::FindDirectChildrenOnly))
        window->installEventFilter(new KeepOnScreen(window, main));
}

void MoveFrameTo(QWidget *window, const QWidget *main, const QRect &frame)
{
    // The border's top and left parts, as the main window has them.
    QPoint border;
    if (main && main->isVisible())
        border = main->geometry().topLeft() - main->frameGeometry().topLeft();
    window->move(frame.topLeft() + border);
}
}  // namespace

QRect FirstStartGeometry(const QRect &available, int preferredWidth)
{
    QSize size(available.width() * 9 / 10, available.height() * 9 / 10);
    size.setWidth(std::min(available.width(), std::max(size.width(), preferredWidth)));
    QRect r(QPoint(), size);
    r.moveCenter(available.center());
    return Inside(r, available);
}

QRect Beside(const QRect &available, const QRect &frame, const QSize &size, int panesTop)
{
    QRect r(QPoint(), size);
    const int top = frame.top();
    if (available.right() - frame.right() >= size.width() + kGapPx) {
        r.moveTopLeft(QPoint(frame.right() + 1 + kGapPx, top));
    } else if (frame.left() - available.left() >= size.width() + kGapPx) {
        r.moveTopRight(QPoint(frame.left() - 1 - kGapPx, top));
    } else {
        // Over the main window's right side, the ribbon left in sight where
        // the height allows it.
        const int y = frame.bottom() - panesTop >= size.height() + kGapPx ? panesTop + kGapPx
                                                                          : frame.center().y() - size.height() / 2;
        r.moveTopRight(QPoint(frame.right() - 2 * kGapPx, y));
    }
    return Inside(r, available);
}

QRect Centred(const QRect &available, const QRect &frame, const QSize &size)
{
    QRect r(QPoint(), size);
    r.moveCenter(frame.center());
    return Inside(r, available);
}

void PlaceBeside(QWidget *window, const QWidget *main)
{
    if (!window || !main)
        return;
    int panesTop = main->frameGeometry().top();
    if (const auto *frame = qobject_cast<const QMainWindow *>(main); frame && frame->centralWidget())
        panesTop = frame->centralWidget()->mapToGlobal(QPoint(0, 0)).y();
    MoveFrameTo(window, main, Beside(AvailableFor(main), main->frameGeometry(), FrameSize(window, main), panesTop));
    KeepInside(window, main);
}

void CentreOver(QWidget *window, const QWidget *main)
{
    if (!window || !main)
        return;
    MoveFrameTo(window, main, Centred(AvailableFor(main), main->frameGeometry(), FrameSize(window, main)));
    KeepInside(window, main);
}
}  // namespace windowplacement
