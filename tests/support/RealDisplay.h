#pragma once
// A private X server for real-window tests: Xvfb on a free display with
// openbox managing it, DISPLAY and Qt's xcb platform set for the application
// that opens next. The tools are installed by scripts/deps.sh; a machine
// without them fails here instead of skipping.

#include "support/TestEnvironment.h"

#include <QString>
#include <QStringList>
#include <gtest/gtest.h>
#include <sys/types.h>

namespace realdisplay {
// Starts a program with these arguments; 0 when it could not start.
pid_t Spawn(const QString &program, const QStringList &args);
// Ends a spawned program and waits for it.
void End(pid_t &pid);
// Runs a program to its end; true when it exited with 0.
bool RunsToSuccess(const QString &program, const QStringList &args);
// Runs xdotool with these commands while the application goes on running (a
// dialog or a lesson they start runs inside this wait), then lets settleMs
// pass for the last events to arrive; true when xdotool ended well.
bool Xdo(const QStringList &commands, int timeoutMs = 20000, int settleMs = 200);

class RealDisplay : public ::testing::Environment {
public:
    // screen as Xvfb takes it: width x height x depth. The display serves the
    // tests of the file that registered it (see testenv::RunsTestsOf); tests
    // of several files that each want a display of their own cannot share
    // one process, and are told so.
    explicit RealDisplay(QString screen = QStringLiteral("1280x900x24"),
                         testenv::Where where = testenv::Where::current())
        : _strScreen(std::move(screen)), _file(where.file_name())
    {
    }
    void SetUp() override;
    void TearDown() override;

private:
    QString _strScreen;
    const char *_file;
    pid_t _xvfb = 0;
    pid_t _wm = 0;
};
}  // namespace realdisplay
