#pragma once
// Shared set-up for every test program: Qt's test mode for standard paths, so
// that no test touches the learner's real settings or Documents folder.

#include <QString>
#include <source_location>

namespace testenv {
// Calls QStandardPaths::setTestModeEnabled(true) once; safe to call often.
void EnterTestMode();
// The source tree (for sample material), from TELVARO_SOURCE_DIR.
QString SourceDir();

// A test program holds the tests of a whole folder, and each test file sets
// up what its tests need (an application, a private display) as a global
// environment. An environment registered from one file serves only that
// file's tests: these tell whether any selected test comes from `file`, and
// how many files the selected tests come from (CTest runs one test per
// process, so that is one file).
bool RunsTestsOf(const char *file);
int SelectedFileCount();
using Where = std::source_location;
}  // namespace testenv
