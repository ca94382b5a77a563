// 1. The progress file is the window's: progress.sqlite in the data folder of
//    "Marlund"/"Telvaro". A missing file is an empty history; it is not made.
// 2. The tables and the CSV come from progressreport, as the Progress view's do.
// 3. The CSV goes to a temporary file beside the target and is renamed into
//    place when complete (QSaveFile), so no half-written export is left.
#include "ProgressCommands.h"

#include "training/progress/ProgressReport.h"
#include "training/progress/SqliteProgressStore.h"

#include <QCoreApplication>
#include <QFile>
#include <QSaveFile>
#include <QTextStream>
#include <cstdio>
#include <optional>

namespace {
// Qt SQL loads its SQLite driver through the application object; it lives
// while one command runs.
class Application {
public:
    Application()
    {
        if (!QCoreApplication::instance())
            _app.emplace(_argc, _argv);
        QCoreApplication::setOrganizationName(QStringLiteral("Marlund"));
        QCoreApplication::setApplicationName(QStringLiteral("Telvaro"));
    }

private:
    int _argc = 1;
    char _name[11] = "telvaro-cw";
    char *_argv[2] = {_name, nullptr};
    std::optional<QCoreApplication> _app;
};

// The sessions and tallies, or a message on stderr and nothing.
struct History {
    QList<SessionRecord> sessions;
    QList<CharTally> tallies;
};

std::optional<History> ReadHistory()
{
    const QString path = SqliteProgressStore::DefaultPath();
    if (!QFile::exists(path))
        return History{};
    SqliteProgressStore store(path);
    const IProgressStore::State state = store.Open();
    if (state != IProgressStore::State::Ready && state != IProgressStore::State::Recreated) {
        std::fprintf(stderr, "telvaro-cw: %s\n", store.Problem().toLocal8Bit().constData());
        return std::nullopt;
    }
    if (state == IProgressStore::State::Recreated)
        std::fprintf(stderr, "telvaro-cw: %s\n", store.Problem().toLocal8Bit().constData());
    return History{store.Sessions(), store.AlignedTallies()};
}
}  // namespace

int PrintProgress()
{
    const Application app;
    const std::optional<History> history = ReadHistory();
    if (!history)
        return 1;
    if (history->sessions.isEmpty()) {
        std::printf("No compared sessions recorded yet.\n");
        return 0;
    }
    const QString text = progressreport::SourcesTable(progressreport::Sources(history->sessions)) +
                         QLatin1Char('\n') +
                         progressreport::CharactersTable(progressreport::Characters(history->tallies));
    std::fputs(text.toLocal8Bit().constData(), stdout);
    return 0;
}

int ExportProgress(const std::string &path)
{
    const Application app;
    const std::optional<History> history = ReadHistory();
    if (!history)
        return 1;
    if (path == "-") {
        QFile out;
        if (!out.open(stdout, QIODevice::WriteOnly))
            return 1;
        QTextStream stream(&out);
        progressreport::WriteCsv(history->sessions, stream);
        stream.flush();
        return stream.status() == QTextStream::Ok ? 0 : 1;
    }
    QSaveFile file(QString::fromLocal8Bit(path.c_str()));
    if (!file.open(QIODevice::WriteOnly)) {
        std::fprintf(stderr, "telvaro-cw: cannot write '%s'\n", path.c_str());
        return 2;
    }
    QTextStream stream(&file);
    progressreport::WriteCsv(history->sessions, stream);
    stream.flush();
    if (stream.status() != QTextStream::Ok || !file.commit()) {
        std::fprintf(stderr, "telvaro-cw: writing '%s' failed\n", path.c_str());
        return 1;
    }
    return 0;
}
