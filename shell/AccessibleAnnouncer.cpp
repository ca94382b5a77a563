/*
 * Keeps a short history of what was said and, while the parent is visible, shows one tiny widget
 * per text for assistive technology to report. A factory registered with QAccessible gives those
 * widgets their notification role.
 */
#include "shell/AccessibleAnnouncer.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QWidget>

namespace {
constexpr int kKeptAnnouncements = 50;

// One announcement: takes no room, paints nothing, takes no focus.
class AnnouncementNotice : public QWidget {
    Q_OBJECT
public:
    explicit AnnouncementNotice(QWidget *parent) : QWidget(parent)
    {
        setFocusPolicy(Qt::NoFocus);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setGeometry(0, 0, 1, 1);
    }
};

class NotificationAccessible : public QAccessibleWidget {
public:
    explicit NotificationAccessible(QWidget *w) : QAccessibleWidget(w, QAccessible::Notification) {}
};

QAccessibleInterface *Factory(const QString &, QObject *object)
{
    // Null for other objects lets Qt go on to its other factories.
    if (auto *notice = qobject_cast<AnnouncementNotice *>(object))
        return new NotificationAccessible(notice);
    return nullptr;
}
}  // namespace

AccessibleAnnouncer::AccessibleAnnouncer(QWidget *parent) : QObject(parent), _pParent(parent)
{
    // The static initialiser runs once, so further announcers don't install the factory again.
    static const bool installed = [] {
        QAccessible::installFactory(&Factory);
        return true;
    }();
    (void)installed;
    setObjectName(QStringLiteral("Announcer"));
}

void AccessibleAnnouncer::Announce(const QString &text)
{
    // Recorded before the visibility test, so a hidden window still fills the history.
    _said.push_back(text);
    if (_said.size() > kKeptAnnouncements)
        _said.removeFirst();
    if (!_pParent || !_pParent->isVisible())
        return;
    // Named before it is shown: the interface exists from then on with its name.
    auto *notice = new AnnouncementNotice(_pParent);
    notice->setAccessibleName(text);
    notice->show();
    _notices.emplace_back(notice);
    while (_notices.size() > static_cast<std::size_t>(kKeptNotices)) {
        // The QPointer is null if the parent already deleted the notice.
        if (QWidget *old = _notices.front())
            old->deleteLater();
        _notices.pop_front();
    }
}

#include "AccessibleAnnouncer.moc"
