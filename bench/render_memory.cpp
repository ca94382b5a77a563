// Peak memory of telvaro-cw while rendering a 10-minute text to a WAV file,
// and while sending a single 10 MB line from standard input. Measured as the
// child's maximum resident set size (wait4). The target is at most 50 MB.

#if defined(__linux__)
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {
// Runs the tool with stdin from inputPath (or /dev/null); returns its peak RSS in KiB, or -1.
long RunMeasured(const std::string &tool, const std::vector<std::string> &args, const std::string &inputPath)
{
    const pid_t pid = fork();
    if (pid < 0)
        return -1;
    if (pid == 0) {
        const int fd = open(inputPath.empty() ? "/dev/null" : inputPath.c_str(), O_RDONLY);
        if (fd >= 0)
            dup2(fd, 0);
        std::vector<char *> argv;
        argv.push_back(const_cast<char *>(tool.c_str()));
        for (const std::string &a : args)
            argv.push_back(const_cast<char *>(a.c_str()));
        argv.push_back(nullptr);
        execv(tool.c_str(), argv.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    return usage.ru_maxrss;
}
}  // namespace

int main()
{
    const std::string tool = (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "telvaro-cw").string();
    QTemporaryDir dir;
    if (!dir.isValid() || !std::filesystem::exists(tool)) {
        std::fprintf(stderr, "telvaro-cw or a temporary folder is missing\n");
        return 1;
    }

    // About 3 s per word at 25 WPM: 210 words last a little over 10 minutes.
    const std::string textPath = dir.filePath(QStringLiteral("ten-minutes.txt")).toStdString();
    {
        QFile text(QString::fromStdString(textPath));
        text.open(QIODevice::WriteOnly);
        for (int i = 0; i < 21; ++i)
            text.write("PARIS PARIS PARIS PARIS PARIS\nPARIS PARIS PARIS PARIS PARIS\n");
    }
    const std::string wav = dir.filePath(QStringLiteral("ten-minutes.wav")).toStdString();
    const long textKiB = RunMeasured(tool, {"--wpm", "25", "--rate", "44100", textPath, "--wav", wav}, "");
    const double audioSeconds = static_cast<double>(std::filesystem::file_size(wav) - 46) / (44100.0 * 4);

    const std::string linePath = dir.filePath(QStringLiteral("long-line.txt")).toStdString();
    {
        QFile line(QString::fromStdString(linePath));
        line.open(QIODevice::WriteOnly);
        line.write("E");
        line.write(QByteArray(10 * 1024 * 1024, '#'));
        line.write("E");
    }
    const std::string lineWav = dir.filePath(QStringLiteral("long-line.wav")).toStdString();
    const long lineKiB = RunMeasured(tool, {"--wav", lineWav}, linePath);

    if (textKiB < 0 || lineKiB < 0) {
        std::fprintf(stderr, "telvaro-cw failed\n");
        return 1;
    }
    std::printf("peak memory, %.1f s text rendered to WAV: %.1f MB (target <= 50 MB: %s)\n", audioSeconds,
                textKiB / 1024.0, textKiB <= 50 * 1024 ? "met" : "NOT met");
    std::printf("peak memory, one 10 MB line from standard input: %.1f MB\n", lineKiB / 1024.0);
    return 0;
}
#else
#include <cstdio>
int main()
{
    std::puts("render_memory: peak memory is measured on Linux only");
    return 0;
}
#endif
