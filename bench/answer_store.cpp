// Instant Recognition's answers in the progress store, at the size of a
// learner who has answered a hundred thousand items.
//
// 1. A database of 100,000 answers (runs of 100, 41 characters, words and
//    callsigns among them, one in twelve wrong, one in fifty late) and 300
//    compared lesson sessions is generated in a temporary folder.
// 2. Recording: one more answer is recorded 500 times, each on its own, as
//    the practice records them; the median and the slowest are printed.
// 3. Opening the Progress view: the store opened, the snapshot read (sessions,
//    tallies, every answer with its medians and mastery), the view built,
//    filled and painted once, its Response times tab included.
//    Also without the store's opening, as the window, which holds it open.
// 4. For reference in the same run: the same view over the same sessions
//    without any answer.
// Targets: recording an answer <= 2 ms (median), opening <= 300 ms.
// Run it with QT_QPA_PLATFORM=offscreen (or under a display).

#include "Median.h"
#include "ProgressFixtures.h"
#include "training/progress/ProgressReport.h"
#include "training/progress/SqliteProgressStore.h"
#include "training/progress/ui/ProgressView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <random>
#include <vector>

namespace {
const QString &kChars = benchsupport::kBenchChars;
using benchsupport::Median;
const QStringList kWords = {QStringLiteral("CQ"), QStringLiteral("THE"), QStringLiteral("RST"), QStringLiteral("W1AW"),
                            QStringLiteral("DL1ABC")};

AnswerRecord MakeAnswer(std::mt19937 &rng, int64_t atMs, int64_t runMs)
{
    std::uniform_int_distribution<int> pick(0, int(kChars.size()) - 1);
    std::uniform_int_distribution<int> roll(0, 599);
    std::lognormal_distribution<double> time(6.6, 0.5);  // median about 735 ms
    AnswerRecord a;
    a.answeredAtMs = atMs;
    a.runStartedAtMs = runMs;
    a.source = QStringLiteral("lesson");
    a.lesson = 40;
    const int r = roll(rng);
    a.item = r < 30 ? kWords[r % kWords.size()] : QString(kChars.at(pick(rng)));
    if (r >= 588) {  // one in fifty: no answer in time
        a.responseMs = -1;
        a.correct = false;
        return a;
    }
    a.responseMs = std::clamp(int(time(rng)), 120, 3000);
    a.correct = r % 12 != 0;
    a.typed = a.correct ? a.item : QStringLiteral("E");
    return a;
}

// The view over a store the window already holds open.
double ShowViewMs(SqliteProgressStore &store, int *rows = nullptr)
{
    QElapsedTimer t;
    t.start();
    progressreport::Snapshot snapshot = progressreport::LoadSnapshot(store, responsereport::MasteryRule{});
    ProgressView view(10, 0);
    view.ShowSnapshot(std::move(snapshot));
    if (auto *tabs = view.findChild<QTabWidget *>())
        tabs->setCurrentIndex(tabs->count() - 1);
    view.show();
    view.grab();
    if (rows)
        *rows = view.ResponsesTable()->rowCount();
    return double(t.nsecsElapsed()) / 1e6;
}

// The store opened first (its whole-file check included), then the view.
double OpenViewMs(const QString &path, int *rows = nullptr)
{
    QElapsedTimer t;
    t.start();
    SqliteProgressStore store(path);
    store.Open();
    progressreport::Snapshot snapshot = progressreport::LoadSnapshot(store, responsereport::MasteryRule{});
    ProgressView view(10, 0);
    view.ShowSnapshot(std::move(snapshot));
    if (auto *tabs = view.findChild<QTabWidget *>())
        tabs->setCurrentIndex(tabs->count() - 1);  // the Response times tab, charts and all
    view.show();
    view.grab();  // paints every child once
    if (rows)
        *rows = view.ResponsesTable()->rowCount();
    return double(t.nsecsElapsed()) / 1e6;
}
}  // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("progress.sqlite"));
    const QString plainPath = dir.filePath(QStringLiteral("sessions-only.sqlite"));
    std::mt19937 rng(22);

    QElapsedTimer generation;
    generation.start();
    {
        SqliteProgressStore store(path);
        SqliteProgressStore plain(plainPath);
        if (store.Open() != IProgressStore::State::Ready || plain.Open() != IProgressStore::State::Ready)
            return 1;
        for (int i = 0; i < 300; ++i) {
            SessionRecord r =
                benchsupport::MakeSession(rng, 1700000000 + int64_t(i) * 3600, ProgressSource::Lesson(i % 12, 0), 600);
            SessionRecord s = r;
            if (!store.Record(r) || !plain.Record(s))
                return 1;
        }
        int64_t at = 1700000000000;
        for (int i = 0; i < 100000; ++i) {
            const int64_t runMs = 1700000000000 + int64_t(i / 100) * 3600000;
            at = std::max(at + 1500, runMs);
            AnswerRecord a = MakeAnswer(rng, at, runMs);
            if (!store.RecordAnswer(a))
                return 1;
        }
    }
    std::printf("generated 100000 answers and 300 sessions in %.1f s\n", double(generation.elapsed()) / 1000.0);

    std::vector<double> recordMs;
    {
        SqliteProgressStore store(path);
        store.Open();
        for (int i = 0; i < 500; ++i) {
            AnswerRecord a = MakeAnswer(rng, 1900000000000 + int64_t(i) * 1500, 1900000000000);
            QElapsedTimer t;
            t.start();
            if (!store.RecordAnswer(a))
                return 1;
            recordMs.push_back(double(t.nsecsElapsed()) / 1e6);
        }
    }
    std::printf("record one answer (of 500, into 100000): median %.3f ms, slowest %.2f ms (target <= 2 ms median)\n",
                Median(recordMs), *std::max_element(recordMs.begin(), recordMs.end()));

    std::vector<double> open, plain;
    int rows = 0;
    for (int i = 0; i < 5; ++i) {
        open.push_back(OpenViewMs(path, &rows));
        plain.push_back(OpenViewMs(plainPath));
    }
    std::printf("open the Progress view over 100500 answers (%d characters) and 300 sessions: median %.1f ms, "
                "slowest %.1f ms (target <= 300 ms)\n",
                rows, Median(open), *std::max_element(open.begin(), open.end()));
    std::vector<double> shown;
    {
        SqliteProgressStore store(path);
        store.Open();
        for (int i = 0; i < 5; ++i)
            shown.push_back(ShowViewMs(store));
    }
    std::printf("the same, the store already open as in the window: median %.1f ms, slowest %.1f ms\n", Median(shown),
                *std::max_element(shown.begin(), shown.end()));
    std::printf("the same view without answers: median %.1f ms (answers add %.1f ms, ratio %.2f)\n", Median(plain),
                Median(open) - Median(plain), Median(open) / Median(plain));
    return 0;
}
