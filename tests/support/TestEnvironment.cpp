/*
 * Switches Qt's standard paths to test mode and answers questions about the current test selection
 * from GoogleTest's registry. GoogleTest sets should_run() only when the run begins, so ask from
 * an environment's SetUp or later; before that, nothing counts as selected.
 */
#include "support/TestEnvironment.h"

#include <QStandardPaths>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <set>
#include <string>

namespace testenv {
void EnterTestMode()
{
    QStandardPaths::setTestModeEnabled(true);
}

QString SourceDir()
{
    const char *dir = std::getenv("TELVARO_SOURCE_DIR");
    return dir ? QString::fromLocal8Bit(dir) : QString();
}
namespace {
template <typename Each>
void ForEachSelected(Each each)
{
    const ::testing::UnitTest &unit = *::testing::UnitTest::GetInstance();
    for (int i = 0; i < unit.total_test_suite_count(); ++i) {
        const ::testing::TestSuite &suite = *unit.GetTestSuite(i);
        for (int j = 0; j < suite.total_test_count(); ++j)
            if (suite.GetTestInfo(j)->should_run())
                each(*suite.GetTestInfo(j));
    }
}
}  // namespace

bool RunsTestsOf(const char *file)
{
    bool runs = false;
    // Compares the text, since equal paths from two source files may differ in address.
    ForEachSelected([&](const ::testing::TestInfo &test) { runs = runs || std::strcmp(test.file(), file) == 0; });
    return runs;
}

int SelectedFileCount()
{
    std::set<std::string> files;
    // The set drops duplicates: three selected tests from two files give 2.
    ForEachSelected([&](const ::testing::TestInfo &test) { files.insert(test.file()); });
    return static_cast<int>(files.size());
}
}  // namespace testenv
