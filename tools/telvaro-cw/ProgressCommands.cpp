// 1. The progress file is the window's: progress.sqlite in the data folder of
//    "Marlund"/"Telvaro". It is only read: opened read-only, never migrated,
//    switched to another journal or set aside; a missing file is an empty
//    history and is not made.
// 2. A file that cannot be read whole (damaged, not a progress file, from a
//    newer Telvaro) is named with what is wrong, and the command fails: no
//    part of a history is ever printed or exported as if it were all of it.
//    A file refused at opening ends with status 2, a read that fails part way
//    with status 1.
// 3. The tables and the CSV come from progressreport, as the Progress view's
//    do; the answers' median times and their CSV from responsereport.
// 4. Each CSV goes out through OutputFile: into a regular file by a temporary
//    file renamed into place when complete, so no half-written export is left;
//    into a device or pipe directly.
#include "ProgressCommands.h"

#include "engine/OutputFile.h"

#include "training/progress/ProgressReport.h"
#include "training/progress/ResponseReport.h"
#include "training/progress/SqliteProgressStore.h"

#include <QCoreApplication>
#include <QFile>
#include <QTextStream>
#include <cstdio>
#include <functional>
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

// The sessions, tallies and answers, or a message on stderr and nothing.
struct History {
    QList<SessionRecord> sessions;
    QList<CharTally> tallies;
    QList<AnswerRecord> answers;
};

void Complain(const QString &path, const QString &what)
{
    std::fprintf(stderr, "telvaro-cw: the progress file '%s' cannot be read: %s\n", path.toLocal8Bit().constData(),
                 what.toLocal8Bit().constData());
}

// status: 2 for a file that cannot be opened or is damaged (refused before
// anything is printed), 1 for a read that failed part way.
std::optional<History> ReadHistory(int &status)
{
    status = 2;
    const QString path = SqliteProgressStore::DefaultPath();
    if (!QFile::exists(path))
        return History{};
    SqliteProgressStore store(path, SqliteProgressStore::Access::ReadOnly);
    if (!IProgressStore::CanRead(store.Open())) {
        Complain(path, store.FileFault().isEmpty() ? store.Problem() : store.FileFault());
        return std::nullopt;
    }
    History history{store.Sessions(), {}, {}};
    if (store.LastReadWhole())
        history.tallies = store.AlignedTallies();
    if (store.LastReadWhole())
        history.answers = store.Answers();
    if (!store.LastReadWhole()) {
        Complain(path, store.FileFault());
        status = 1;
        return std::nullopt;
    }
    return history;
}
}  // namespace

int PrintProgress()
{
    const Application app;
    int status = 0;
    const std::optional<History> history = ReadHistory(status);
    if (!history)
        return status;
    if (history->sessions.isEmpty()) {
        std::printf("No compared sessions recorded yet.\n");
    } else {
        const QString text = progressreport::SourcesTable(progressreport::Sources(history->sessions)) +
                             QLatin1Char('\n') +
                             progressreport::CharactersTable(progressreport::Characters(history->tallies));
        std::fputs(text.toLocal8Bit().constData(), stdout);
    }
    if (!history->answers.isEmpty()) {
        const QString text = QStringLiteral("\nInstant Recognition, response time per character, slowest first:\n") +
                             responsereport::MediansTable(responsereport::Characters(history->answers));
        std::fputs(text.toLocal8Bit().constData(), stdout);
    }
    return 0;
}

namespace {
// Writes one CSV to path ("-": standard output); the exit status.
int WriteCsvTo(const std::string &path, const std::function<void(QTextStream &)> &write)
{
    if (path == "-") {
        QFile out;
        if (!out.open(stdout, QIODevice::WriteOnly))
            return 1;
        QTextStream stream(&out);
        write(stream);
        stream.flush();
        return stream.status() == QTextStream::Ok ? 0 : 1;
    }
    OutputFile output;
    std::string error;
    if (!output.Resolve(path, error)) {
        std::fprintf(stderr, "telvaro-cw: %s\n", error.c_str());
        return 2;
    }
    output.RemoveStaleParts();
    QFile file(output.WorkPath());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        std::fprintf(stderr, "telvaro-cw: cannot write '%s'\n", path.c_str());
        return 2;
    }
    QTextStream stream(&file);
    write(stream);
    stream.flush();
    file.close();
    if (stream.status() != QTextStream::Ok || file.error() != QFileDevice::NoError) {
        std::fprintf(stderr, "telvaro-cw: writing '%s' failed\n", path.c_str());
        return 1;
    }
    if (!output.Commit(error)) {
        std::fprintf(stderr, "telvaro-cw: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
}  // namespace

int ExportProgress(const std::optional<std::string> &sessionsPath, const std::optional<std::string> &answersPath)
{
    const Application app;
    int status = 0;
    const std::optional<History> history = ReadHistory(status);
    if (!history)
        return status;
    if (sessionsPath) {
        const int written =
            WriteCsvTo(*sessionsPath, [&](QTextStream &out) { progressreport::WriteCsv(history->sessions, out); });
        if (written != 0)
            return written;
    }
    if (answersPath)
        return WriteCsvTo(*answersPath, [&](QTextStream &out) { responsereport::WriteCsv(history->answers, out); });
    return 0;
}
