/*
 * Polls by timer from inside the event loop, including the nested one a dialog's exec() runs, and
 * offers the open modal widget to the handler until it accepts one.
 */
#include "support/ModalWatch.h"

#include <QApplication>
#include <QDialog>
#include <QWidget>

ModalWatch::ModalWatch(std::function<bool(QWidget *)> handler, int timeoutMs)
    : _handler(std::move(handler)), _timeoutMs(timeoutMs)
{
    _clock.start();
    QObject::connect(&_timer, &QTimer::timeout, [this] { Poll(); });
    _timer.start(10);
}

ModalWatch::~ModalWatch()
{
    _timer.stop();
}

void ModalWatch::Poll()
{
    QWidget *modal = QApplication::activeModalWidget();
    if (modal && !_bHandled && _handler(modal)) {
        // The timer runs on after acceptance, so a widget left open still meets the deadline.
        _bHandled = true;
        return;
    }
    if (_clock.elapsed() < _timeoutMs)
        return;
    if (modal) {
        _bTimedOut = true;
        if (auto *dialog = qobject_cast<QDialog *>(modal))
            dialog->reject();
        else
            modal->close();
        return;
    }
    if (!_bHandled)
        _bTimedOut = true;
    _timer.stop();
}
