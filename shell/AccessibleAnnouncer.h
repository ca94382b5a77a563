#pragma once
// The window's announcer: a screen reader speaks each announcement without
// the keyboard focus moving.
//
// 1. The announcer is an invisible widget in the status bar whose accessible
//    role is Notification. Each announcement becomes its accessible name, and
//    the widget is hidden and shown again: on AT-SPI that is the
//    "object:state-changed:showing" event of a notification, whose name
//    Orca (43 and later) speaks wherever the focus is.
// 2. The same text in a row is announced again (a second "Stopped" is news).
// 3. The last announcements are kept (Said) for the window's tests.

#include "training/IAnnouncer.h"

#include <QStringList>
#include <QWidget>

class AccessibleAnnouncer : public QWidget, public IAnnouncer {
    Q_OBJECT
public:
    explicit AccessibleAnnouncer(QWidget *parent);

    void Announce(const QString &text) override;
    const QStringList &Said() const { return _said; }

private:
    QStringList _said;
};
