// Telvaro: the Morse code trainer's window.
#include "shell/CTelvaroApp.h"
#include "shell/QtMessageBox.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication qapp(argc, argv);
    // Declared before app, so it is destroyed after it: the platform handed to the app carries the
    // address of this object.
    QtMessageBox messages;
    AppPlatform platform;
    platform.messages = &messages;
    CTelvaroApp app(std::move(platform));
    if (!app.InitInstance())
        return 1;
    return app.ExitInstance(QApplication::exec());
}
