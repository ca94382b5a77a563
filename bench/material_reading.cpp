// How long the practice material takes to read, file by file, as the senders
// read it: the callsign list loaded at every start of Send Calls, a random
// QSO line drawn (every draw reads its file anew) and a folder scan of the
// shipped material. Prints milliseconds per operation.
//
//     bench_material_reading [DATA_FOLDER]

#include "material/CallsignSender.h"
#include "material/PracticeFileLists.h"
#include "material/QsoFileSender.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <functional>

namespace {
double MsPer(int repeats, const std::function<void()> &work)
{
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < repeats; ++i)
        work();
    const std::chrono::duration<double, std::milli> spent = std::chrono::steady_clock::now() - start;
    return spent.count() / repeats;
}

// The shipped material: the folder given as the argument, else "data" below
// $TELVARO_SOURCE_DIR, else "data" in the current directory.
QString DataDir(int argc, char **argv)
{
    if (argc > 1)
        return QString::fromLocal8Bit(argv[1]);
    const QByteArray source = qgetenv("TELVARO_SOURCE_DIR");
    return source.isEmpty() ? QStringLiteral("data")
                            : QDir(QString::fromLocal8Bit(source)).filePath(QStringLiteral("data"));
}
}  // namespace

int main(int argc, char **argv)
{
    const QString data = DataDir(argc, argv);
    const QString calls = QDir(data).filePath(QStringLiteral("lotw-user-activity.csv"));
    if (!QFile::exists(calls)) {
        std::fprintf(stderr, "no sample material at %s\n", qPrintable(data));
        return 1;
    }
    int entries = 0;
    const double loadMs = MsPer(20, [&] { entries = int(CallsignSender::LoadCallsigns(calls).size()); });
    std::printf("LoadCallsigns, %d lines of the shipped list: %.2f ms\n", entries, loadMs);

    const QString qso = QDir(data).filePath(QStringLiteral("QSO Files/Ragchew QSOs.txt"));
    const double lineMs = MsPer(200, [&] { QsoFileSender::GetRandomLine(qso); });
    std::printf("GetRandomLine, shipped ragchew file: %.3f ms\n", lineMs);

    // A large QSO file: 10,000 lines of 60 characters.
    QTemporaryDir dir;
    const QString big = dir.filePath(QStringLiteral("big.txt"));
    {
        QFile file(big);
        file.open(QIODevice::WriteOnly);
        for (int i = 0; i < 10000; ++i)
            file.write("CQ CQ DE W1ABC W1ABC PSE ^K UR RST 599 NAME JOHN QTH BOSTON ^KN\n");
    }
    const double bigMs = MsPer(5, [&] { QsoFileSender::GetRandomLine(big); });
    std::printf("GetRandomLine, 10000-line QSO file (650 kB): %.1f ms\n", bigMs);

    PracticeFileLists lists;
    const double scanMs = MsPer(50, [&] { lists.Scan(data); });
    std::printf("Scan of the shipped folders (%d word files, %d QSO files): %.3f ms\n", int(lists._arrWordFiles.size()),
                int(lists._arrQsoFiles.size()), scanMs);
    return 0;
}
