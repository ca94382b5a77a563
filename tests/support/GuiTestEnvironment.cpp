/*
 * Creates the QApplication only when this file's tests run and none exists yet, so TearDown
 * deletes only its own.
 */
#include "support/GuiTestEnvironment.h"

#include "support/TestEnvironment.h"

#include <QApplication>

namespace guitest {
namespace {
// QApplication keeps referring to these, so they must outlive it.
int argc = 1;
char arg0[] = "telvaro-test";
char *argv[] = {arg0, nullptr};
}  // namespace

void GuiTestEnvironment::SetUp()
{
    if (!testenv::RunsTestsOf(_file) || QCoreApplication::instance())
        return;
    testenv::EnterTestMode();
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    _app = new QApplication(argc, argv);
}

void GuiTestEnvironment::TearDown()
{
    delete _app;
    _app = nullptr;
}
}  // namespace guitest
