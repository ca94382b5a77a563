// The surroundings of every test process, set before anything else runs in it:
//
// 1. CTest runs each test on its own, as `<program> --gtest_filter=<Suite.Case>`.
//    Before the first constructor of the program, this reads that filter from
//    the command line and gives the process a home of its own,
//    <build>/test-home/<program>/<Suite.Case> (created here; ./test empties
//    them before each run), so tests running side by side never share
//    settings, progress files or Qt's test-mode folders. A run by hand gets a
//    home of its own too, never the real one.
// 2. It sets what every test expects: Qt's offscreen platform (a real-display
//    test switches to its private X server), the source folder for sample
//    material, and the sanitizers' options, which programs the tests start
//    (telvaro-cw, telvaro) inherit.
// 3. The sanitizers read their options for this process itself from the
//    __*_default_options hooks below; the environment, where set, still wins.
//    The leak checker's suppressions of every test program are here too.
//
// Linked into every test program as an object, so it holds even for a
// program with a main of its own.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#ifndef TELVARO_TEST_HOME_ROOT
#error "TELVARO_TEST_HOME_ROOT names the folder of the tests' homes"
#endif
#ifndef TELVARO_SOURCE_DIR_PATH
#error "TELVARO_SOURCE_DIR_PATH names the source folder"
#endif

#define TELVARO_TSAN_DEFAULTS                                                                                          \
    "halt_on_error=1 second_deadlock_stack=1 suppressions=" TELVARO_SOURCE_DIR_PATH "/tests/tsan.supp"

extern "C" const char *__asan_default_options()
{
    return "detect_leaks=1";
}
extern "C" const char *__ubsan_default_options()
{
    return "print_stacktrace=1";
}
extern "C" const char *__tsan_default_options()
{
    return TELVARO_TSAN_DEFAULTS;
}
// Leaks of libraries below Qt, not ours, that end with the process:
// - Qt's xcb platform and its accessibility bridge talk to D-Bus (the
//   real-display tests); libdbus keeps one buffer to the end of the process.
// - fontconfig keeps two blocks of its configuration parse (made in expat's
//   callbacks) where the leak checker cannot follow them; they show in a
//   process that runs a single widget test.
extern "C" const char *__lsan_default_suppressions()
{
    return "leak:libdbus-1.so\n"
           "leak:libfontconfig.so\n";
}

namespace {
std::vector<std::string> CommandLine()
{
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    const std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::string> args;
    std::string::size_type start = 0;
    while (start < all.size()) {
        const std::string::size_type end = all.find('\0', start);
        args.push_back(all.substr(start, end - start));
        start = end == std::string::npos ? all.size() : end + 1;
    }
    return args;
}

// A folder name for a filter: Suite.Case as it is; parameter separators and
// wildcards become '_'; a very long one is cut and told apart by its hash.
std::string FolderFor(std::string filter)
{
    for (char &c : filter)
        if (c == '/' || c == '*' || c == '?' || c == ':' || c == ' ')
            c = '_';
    if (filter.size() > 120)
        filter = filter.substr(0, 100) + "_" + std::to_string(std::hash<std::string>{}(filter));
    return filter;
}

__attribute__((constructor(101))) void PrepareTestProcess()
{
    const std::vector<std::string> args = CommandLine();
    std::error_code failed;
    // The program's own name, also when it runs itself again as /proc/self/exe.
    const std::string program = std::filesystem::read_symlink("/proc/self/exe", failed).filename().string();
    std::string selection = "all";
    const std::string flag = "--gtest_filter=";
    for (const std::string &arg : args) {
        if (arg.compare(0, flag.size(), flag) == 0)
            selection = FolderFor(arg.substr(flag.size()));
        if (arg == "--gtest_list_tests") {
            selection = "list";
            break;
        }
    }
    const std::filesystem::path home =
        std::filesystem::path(TELVARO_TEST_HOME_ROOT) / (program.empty() ? "test" : program) / selection;
    std::filesystem::create_directories(home, failed);
    ::setenv("HOME", home.c_str(), 1);

    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ::setenv("TELVARO_SOURCE_DIR", TELVARO_SOURCE_DIR_PATH, 1);
    ::setenv("ASAN_OPTIONS", __asan_default_options(), 0);
    ::setenv("UBSAN_OPTIONS", __ubsan_default_options(), 0);
    ::setenv("TSAN_OPTIONS", __tsan_default_options(), 0);
}
}  // namespace
