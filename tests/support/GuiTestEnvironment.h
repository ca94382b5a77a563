#pragma once
// A QApplication for widget tests, created once per test program before the
// first test and destroyed after the last one. Register it from the test file:
//
//     static auto *const gui = ::testing::AddGlobalTestEnvironment(new guitest::GuiTestEnvironment);
//
// It serves the tests of the file that registered it: in a program whose
// selected tests all come from other files it makes no application, and when
// another file's environment has made one already it uses that one.

#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

class QApplication;

namespace guitest {
class GuiTestEnvironment : public ::testing::Environment {
public:
    explicit GuiTestEnvironment(testenv::Where where = testenv::Where::current()) : _file(where.file_name()) {}
    void SetUp() override;
    void TearDown() override;

private:
    const char *_file;
    QApplication *_app = nullptr;
};
}  // namespace guitest
