#pragma once
// Benchmarks that play through the audio server run themselves again inside
// the private PulseAudio server of scripts/pulse-env.sh (found in a folder
// above the program), so that they measure the same null sink as the tests.
// FindSink finds that sink among a sound device's list.

#include "engine/IAudioDevice.h"

#include <QDir>
#include <QFileInfo>
#include <QString>
#include <cstdio>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace benchsupport {

// Runs this program again, with `argument` when one is given, inside a private
// server; the exit status of that run, or 1 when there is no server to start.
inline int RunInsidePrivateServer(const char *argument)
{
    const QString self = QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
    QDir dir(QFileInfo(self).absolutePath());
    QString script;
    for (int up = 0; up < 5 && script.isEmpty(); ++up) {
        if (QFileInfo::exists(dir.filePath(QStringLiteral("scripts/pulse-env.sh"))))
            script = dir.filePath(QStringLiteral("scripts/pulse-env.sh"));
        if (!dir.cdUp())
            break;
    }
    const std::string program = self.toStdString();
    if (script.isEmpty()) {
        std::fprintf(stderr,
                     "No audio server to measure: run inside scripts/pulse-env.sh, e.g.\n"
                     "  bash -c 'source scripts/pulse-env.sh; pulse_start; %s; pulse_stop'\n",
                     program.c_str());
        return 1;
    }
    const std::string path = script.toStdString();
    const char *command = "source \"$1\"; pulse_start; trap pulse_stop EXIT; "
                          "[ \"${TELVARO_PULSE:-}\" = 1 ] || exit 1; \"$2\" \"${@:3}\"";
    std::fflush(stdout);
    const pid_t child = fork();
    if (child == 0) {
        execl("/bin/bash", "bash", "-c", command, "bash", path.c_str(), program.c_str(), argument,
              static_cast<char *>(nullptr));
        _exit(127);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

// The private server's null sink, by the name sound devices list it under.
constexpr const char *kSinkDescription = "Telvaro_Null_Sink";

// The null sink's index in the device's list; -1 when it is not there.
inline int FindSink(IAudioDevice &device)
{
    for (int i = 0; i < device.DeviceCount(); ++i)
        if (device.DeviceName(i).startsWith(QLatin1String(kSinkDescription)))
            return i;
    return -1;
}

}  // namespace benchsupport
