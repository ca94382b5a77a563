// The aligned comparison on long texts.
//
// 1. A sent text of random five-character groups and a copy with one slip in
//    twenty characters (a drop, an extra or a wrong character in turn) are
//    generated for 10,000 and 100,000 characters.
// 2. Each pair is compared five times; the median is printed, with the ratio
//    of the long to the short one (linear work gives about 10).
// 3. Memory: the band's way-back table, one byte per cell, is printed next to
//    what a full table would need; the process's peak resident size is read
//    before and after.
// 4. A copy of 100,000 characters against a short sent text, and the reverse.
// Target: 100,000 characters in under 100 ms.

#include "training/AlignedComparison.h"

#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <random>
#include <sys/resource.h>
#include <vector>

namespace {
const QString kChars = QStringLiteral("KMRSUAPTLOWI.NJEF0YV,G5/Q9ZH38B?427C1D6X");

long PeakKb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

std::pair<QString, QString> MakePair(int length, std::mt19937 &rng)
{
    QString sent, typed;
    std::uniform_int_distribution<int> pick(0, int(kChars.size()) - 1);
    int slip = 0;
    while (sent.size() < length) {
        const QChar c = (sent.size() % 6 == 5) ? QLatin1Char(' ') : kChars.at(pick(rng));
        sent += c;
        if (c != QLatin1Char(' ') && sent.size() % 20 == 0) {
            switch (slip++ % 3) {
            case 0: break;  // dropped
            case 1:
                typed += c;
                typed += kChars.at(pick(rng));
                break;                                  // extra
            default: typed += QLatin1Char('#'); break;  // wrong
            }
        } else {
            typed += c;
        }
    }
    return {sent, typed};
}

double CpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

struct Timing {
    double wallMs = 0;
    double cpuMs = 0;
};

// Medians of five runs: the wall clock, and the processor time of this thread
// (what the comparison itself costs on a machine shared with other work).
Timing Median(const QString &sent, const QString &typed, AlignedComparison *last)
{
    std::vector<double> wall, cpu;
    for (int run = 0; run < 5; ++run) {
        QElapsedTimer timer;
        const double cpuStart = CpuMs();
        timer.start();
        *last = AlignedComparison::Compare(sent, typed);
        wall.push_back(double(timer.nsecsElapsed()) / 1e6);
        cpu.push_back(CpuMs() - cpuStart);
    }
    std::sort(wall.begin(), wall.end());
    std::sort(cpu.begin(), cpu.end());
    return {wall[wall.size() / 2], cpu[cpu.size() / 2]};
}
}  // namespace

int main()
{
    std::mt19937 rng(25);
    const long peakBefore = PeakKb();
    AlignedComparison r;
    const auto [shortSent, shortTyped] = MakePair(10000, rng);
    const Timing shortMs = Median(shortSent, shortTyped, &r);
    const auto [longSent, longTyped] = MakePair(100000, rng);
    const Timing longMs = Median(longSent, longTyped, &r);
    const long peakAfter = PeakKb();

    std::printf("aligned comparison, 10,000 characters:  %.1f ms wall, %.1f ms processor (medians of 5)\n",
                shortMs.wallMs, shortMs.cpuMs);
    std::printf("aligned comparison, 100,000 characters: %.1f ms wall, %.1f ms processor (medians of 5), "
                "target < 100 ms\n",
                longMs.wallMs, longMs.cpuMs);
    std::printf("ratio 100,000 / 10,000 (processor): %.1f (linear: about 10, quadratic: about 100)\n",
                longMs.cpuMs / shortMs.cpuMs);
    std::printf("result: %s (right %d, wrong %d, missed %d, extra %d)\n", qPrintable(r.message), r.right, r.wrong,
                r.missed, r.extra);
    const double items = double(longSent.size());
    const double bandBytes = items * (2 * AlignedComparison::kBandHalfWidth + 1);
    std::printf("way-back table: one byte a computed cell, about %.1f MB at the usual band width; "
                "a full table would take %.1f GB\n",
                bandBytes / 1e6, items * double(longTyped.size()) / 1e9);
    std::printf("peak resident size: %ld kB before, %ld kB after\n", peakBefore, peakAfter);

    QString paragraph(100000, QLatin1Char('E'));
    AlignedComparison a, b;
    const Timing paragraphMs = Median(QStringLiteral("PARIS"), paragraph, &a);
    const Timing restMs = Median(longSent, QStringLiteral("PARIS"), &b);
    std::printf("100,000 typed against 5 sent: %.1f ms processor (%d extra)\n", paragraphMs.cpuMs, a.extra);
    std::printf("5 typed against 100,000 sent: %.1f ms processor (%d missed)\n", restMs.cpuMs, b.missed);
    return 0;
}
