#include "shell/AccessibleAnnouncer.h"

#include <QAccessible>
#include <QAccessibleWidget>

namespace {
constexpr int kKeptAnnouncements = 50;

class NotificationAccessible : public QAccessibleWidget {
public:
    explicit NotificationAccessible(QWidget *w) : QAccessibleWidget(w, QAccessible::Notification) {}
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.focusable = false;
        return s;
    }
};

QAccessibleInterface *Factory(const QString &, QObject *object)
{
    if (auto *announcer = qobject_cast<AccessibleAnnouncer *>(object))
        return new NotificationAccessible(announcer);
    return nullptr;
}
}  // namespace

AccessibleAnnouncer::AccessibleAnnouncer(QWidget *parent) : QWidget(parent)
{
    static const bool installed = [] {
        QAccessible::installFactory(&Factory);
        return true;
    }();
    (void)installed;
    setObjectName(QStringLiteral("Announcer"));
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Takes no room and paints nothing; only a screen reader notices it.
    setGeometry(0, 0, 1, 1);
}

void AccessibleAnnouncer::Announce(const QString &text)
{
    _said.push_back(text);
    if (_said.size() > kKeptAnnouncements)
        _said.removeFirst();
    setAccessibleName(text);
    if (!parentWidget() || !parentWidget()->isVisible())
        return;
    hide();
    show();
}
