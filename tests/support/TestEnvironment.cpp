/*
 * Switches Qt's standard paths to test locations and finds the source tree through the
 * environment.
 */
#include "support/TestEnvironment.h"

#include <QStandardPaths>
#include <cstdlib>

namespace testenv {
void EnterTestMode()
{
    QStandardPaths::setTestModeEnabled(true);
}

QString SourceDir()
{
    const char *dir = std::getenv("TELVARO_SOURCE_DIR");
    // A null string when the variable is unset.
    return dir ? QString::fromLocal8Bit(dir) : QString();
}
}  // namespace testenv
