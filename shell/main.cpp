// Telvaro: the Morse code trainer's window.
//
// 1. --help (-h) and --version (-V) print to standard output and end the
//    program with 0 before anything of the window exists, so they work
//    without a display and never start a second window beside a running one.
// 2. Any other argument is left to the window, which starts as without one.
#include "shell/CTelvaroApp.h"
#include "shell/QtMessageBox.h"

#include <QApplication>
#include <cstdio>
#include <cstring>

#ifndef TELVARO_VERSION
#define TELVARO_VERSION "unknown"
#endif

namespace {
const char kHelp[] = "Usage: telvaro [--help] [--version]\n"
                     "A trainer for receiving Morse code (CW): it sends practice text as Morse\n"
                     "code, the learner types what they hear, and Compare Text scores the copy.\n"
                     "\n"
                     "  -h, --help     print this help and exit\n"
                     "  -V, --version  print the version and exit\n"
                     "\n"
                     "Everything else is chosen in the window and kept in its settings. The\n"
                     "practice files are read from the current directory. telvaro-cw sends the\n"
                     "same practice from the command line; telvaro(1) is the manual.\n";

// The answer to --help or --version, or nullptr when the window is to start.
const char *InfoAnswer(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0)
            return kHelp;
        if (std::strcmp(argv[i], "--version") == 0 || std::strcmp(argv[i], "-V") == 0)
            return "telvaro " TELVARO_VERSION "\n";
    }
    return nullptr;
}
}  // namespace

int main(int argc, char **argv)
{
    if (const char *answer = InfoAnswer(argc, argv)) {
        std::fputs(answer, stdout);
        return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
    }
    QApplication qapp(argc, argv);
    QtMessageBox messages;
    AppPlatform platform;
    platform.messages = &messages;
    CTelvaroApp app(std::move(platform));
    if (!app.InitInstance())
        return 1;
    return app.ExitInstance(QApplication::exec());
}
