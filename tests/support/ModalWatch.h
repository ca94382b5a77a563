#pragma once
// Waits for the next modal dialog while the code under test runs its event
// loop, hands it to the test, and makes sure a dialog never hangs the test:
//
// 1. Every 10 ms it looks at QApplication::activeModalWidget(); the first
//    modal widget the handler accepts (returns true for) counts as seen.
// 2. Whatever modal widget is still open timeoutMs after the start - the
//    dialog the handler did not close, or one it did not accept - is
//    rejected, so the dialog's exec() returns and the test goes on to fail on
//    Handled() instead of waiting for CTest's timeout.
// 3. The watch stops when it is destroyed, so it never touches a later test.

#include <QElapsedTimer>
#include <QTimer>
#include <functional>

class QWidget;

class ModalWatch {
public:
    explicit ModalWatch(std::function<bool(QWidget *)> handler, int timeoutMs = 5000);
    ~ModalWatch();
    ModalWatch(const ModalWatch &) = delete;
    ModalWatch &operator=(const ModalWatch &) = delete;

    bool Handled() const { return _bHandled; }
    bool TimedOut() const { return _bTimedOut; }

private:
    void Poll();

    std::function<bool(QWidget *)> _handler;
    int _timeoutMs;
    QElapsedTimer _clock;
    QTimer _timer;
    bool _bHandled = false;
    bool _bTimedOut = false;
};
