#pragma once
// Shared set-up for every test program: Qt's test mode for standard paths, so
// that no test touches the learner's real settings or Documents folder.

#include <QString>

namespace testenv {
// Calls QStandardPaths::setTestModeEnabled(true) once; safe to call often.
void EnterTestMode();
// The source tree (for sample material), from TELVARO_SOURCE_DIR.
QString SourceDir();
}
