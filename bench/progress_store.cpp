// The progress store at the size of a long-time learner's history.
//
// 1. A database of 10,000 sessions is generated in a temporary folder: lessons
//    1 to 39 in both orders, word, QSO and text files and callsigns, each
//    session with the aligned texts of a 5-minute run (about 600 characters,
//    one in twelve wrong).
// 2. Recording: one more 5-minute lesson result (1,500 characters, more than
//    a 5-minute lesson at 30 WPM sends) is recorded 200 times; the median and
//    the slowest are printed.
// 3. Opening the Progress view: reading the snapshot, building the view,
//    filling it and painting it once, for a lesson with its share of the
//    sessions and for one source that holds all 10,000.
// 4. Exporting: every session read and written as CSV to a file.
// Targets: recording <= 5 ms, opening <= 200 ms, exporting <= 1 s.
// Run it with QT_QPA_PLATFORM=offscreen (or under a display).

#include "Median.h"
#include "ProgressFixtures.h"
#include "training/progress/ProgressReport.h"
#include "training/progress/SqliteProgressStore.h"
#include "training/progress/ui/ProgressView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>
#include <cstdio>
#include <random>
#include <vector>

namespace {
using benchsupport::MakeSession;
using benchsupport::Median;

double OpenViewMs(const QString &path, int lesson, int charMode)
{
    QElapsedTimer t;
    t.start();
    SqliteProgressStore store(path);
    store.Open();
    progressreport::Snapshot snapshot = progressreport::LoadSnapshot(store);
    ProgressView view(lesson, charMode);
    view.ShowSnapshot(std::move(snapshot));
    view.show();
    view.grab();  // paints every child once
    return double(t.nsecsElapsed()) / 1e6;
}
}  // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("progress.sqlite"));
    const QString onePath = dir.filePath(QStringLiteral("one-source.sqlite"));
    std::mt19937 rng(14);

    std::vector<ProgressSource> sources;
    for (int mode = 0; mode < 2; ++mode)
        for (int lesson = 0; lesson < 39; ++lesson)
            sources.push_back(ProgressSource::Lesson(lesson, mode));
    sources.push_back(ProgressSource::File(ProgressSource::kWords, QStringLiteral("Common Words.txt")));
    sources.push_back(ProgressSource::File(ProgressSource::kQso, QStringLiteral("Ragchew QSOs.txt")));
    sources.push_back(ProgressSource::File(ProgressSource::kText, QStringLiteral("book.txt")));
    sources.push_back(ProgressSource::Calls());

    QElapsedTimer generation;
    generation.start();
    {
        SqliteProgressStore store(path);
        SqliteProgressStore one(onePath);
        if (store.Open() != IProgressStore::State::Ready || one.Open() != IProgressStore::State::Ready)
            return 1;
        for (int i = 0; i < 10000; ++i) {
            SessionRecord r = MakeSession(rng, 1700000000 + int64_t(i) * 3600, sources[i % sources.size()], 600);
            SessionRecord s = r;
            s.source = ProgressSource::Lesson(9, 0);
            if (!store.Record(r) || !one.Record(s))
                return 1;
        }
    }
    std::printf("generated 2 x 10000 sessions in %.1f s\n", double(generation.elapsed()) / 1000.0);

    std::vector<double> recordMs;
    {
        SqliteProgressStore store(path);
        store.Open();
        for (int i = 0; i < 200; ++i) {
            SessionRecord r = MakeSession(rng, 1800000000 + i, ProgressSource::Lesson(9, 0), 1500);
            QElapsedTimer t;
            t.start();
            if (!store.Record(r))
                return 1;
            recordMs.push_back(double(t.nsecsElapsed()) / 1e6);
        }
    }
    std::printf("record one 5-minute result (1500 chars): median %.2f ms, slowest %.2f ms (target <= 5 ms)\n",
                Median(recordMs), *std::max_element(recordMs.begin(), recordMs.end()));

    std::vector<double> openLesson, openOne;
    for (int i = 0; i < 5; ++i) {
        openLesson.push_back(OpenViewMs(path, 10, 0));
        openOne.push_back(OpenViewMs(onePath, 10, 0));
    }
    std::printf("open the Progress view, 10200 sessions over 82 sources: median %.1f ms, slowest %.1f ms "
                "(target <= 200 ms)\n",
                Median(openLesson), *std::max_element(openLesson.begin(), openLesson.end()));
    std::printf("open the Progress view, 10000 sessions of one lesson: median %.1f ms, slowest %.1f ms "
                "(target <= 200 ms)\n",
                Median(openOne), *std::max_element(openOne.begin(), openOne.end()));

    std::vector<double> exportMs;
    for (int i = 0; i < 5; ++i) {
        QElapsedTimer t;
        t.start();
        SqliteProgressStore store(path);
        store.Open();
        QFile out(dir.filePath(QStringLiteral("export.csv")));
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 1;
        QTextStream stream(&out);
        progressreport::WriteCsv(store.Sessions(), stream);
        stream.flush();
        out.close();
        exportMs.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    std::printf("export 10200 sessions to CSV: median %.1f ms, slowest %.1f ms (target <= 1000 ms)\n", Median(exportMs),
                *std::max_element(exportMs.begin(), exportMs.end()));
    return 0;
}
