#pragma once
// A QApplication for widget tests, created once per test program before the
// first test and destroyed after the last one. Register it from the test file:
//
//     static auto *const gui = ::testing::AddGlobalTestEnvironment(new guitest::GuiTestEnvironment);

#include <gtest/gtest.h>

class QApplication;

namespace guitest {
class GuiTestEnvironment : public ::testing::Environment {
public:
    void SetUp() override;
    void TearDown() override;

private:
    QApplication *_app = nullptr;
};
}
