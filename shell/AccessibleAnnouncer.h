#pragma once
// The window's announcer: a screen reader speaks each announcement without
// the keyboard focus moving.
//
// 1. Each announcement is a small invisible widget of its own in the status
//    bar, whose accessible role is Notification and whose name is the text.
//    Showing it raises AT-SPI's "object:state-changed:showing" of a
//    notification, which Orca (43 and later) speaks wherever the focus is.
// 2. A widget of its own per announcement: a screen reader reads the name
//    after the event, and by then a shared widget could already say the next
//    announcement. The last kKeptNotices stay; older ones are deleted.
// 3. The same text in a row is announced again (a second "Stopped" is news).
// 4. The last announcements are kept (Said) for the window's tests.

#include "training/IAnnouncer.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <deque>

class QWidget;

class AccessibleAnnouncer : public QObject, public IAnnouncer {
    Q_OBJECT
public:
    static constexpr int kKeptNotices = 16;

    // parent: the widget the notices live in (the status bar).
    explicit AccessibleAnnouncer(QWidget *parent);

    void Announce(const QString &text) override;
    const QStringList &Said() const { return _said; }

private:
    QWidget *_pParent;
    std::deque<QPointer<QWidget>> _notices;
    QStringList _said;
};
