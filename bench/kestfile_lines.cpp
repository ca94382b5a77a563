// How fast KestFile reads practice text: ReadAnsiLine and ReadOemLine over a
// generated 8 MiB file of 40-character lines, and ReadAnsiLine over 8 MiB
// without a line end (split into MaxAnsiLineBytes pieces). One read(2) per
// byte is what the file object does; this shows what that costs.

#include "material/KestFile.h"

#include <QFile>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>

using KEST_CLASS::KestFile;

namespace {
template <typename Read>
void Measure(const char *what, const QString &path, qint64 bytes, Read read)
{
    KestFile file;
    if (file.OpenRead(path) != 1) {
        std::printf("%s: cannot open\n", what);
        return;
    }
    const auto start = std::chrono::steady_clock::now();
    long long lines = 0, counted = 0;
    for (int r; (r = read(file)) != -1; ++lines)
        counted += r;
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%-34s %8lld lines %10lld bytes counted  %7.3f s  %7.2f MB/s\n", what, lines, counted, seconds,
                bytes / seconds / 1e6);
}
}  // namespace

int main()
{
    QTemporaryDir dir;
    const qint64 size = 8LL * 1024 * 1024;
    const QString lined = dir.filePath(QStringLiteral("lined.txt"));
    const QString flat = dir.filePath(QStringLiteral("flat.txt"));
    {
        QFile out(lined);
        out.open(QIODevice::WriteOnly);
        const QByteArray line("KMRSU APTLO WI.NJ EF0YV ,G5/Q 9ZH38 B?4\r\n");
        for (qint64 written = 0; written < size; written += line.size())
            out.write(line);
        QFile other(flat);
        other.open(QIODevice::WriteOnly);
        other.write(QByteArray(size, 'K'));
    }
    QString text;
    Measure("ReadAnsiLine, 41-byte lines", lined, QFile(lined).size(),
            [&](KestFile &f) { return f.ReadAnsiLine(text); });
    Measure("ReadOemLine, 41-byte lines", lined, QFile(lined).size(), [&](KestFile &f) { return f.ReadOemLine(text); });
    Measure("ReadAnsiLine, no line end", flat, size, [&](KestFile &f) { return f.ReadAnsiLine(text); });
    return 0;
}
