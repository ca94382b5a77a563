#pragma once
// Generated history for the progress store's benchmarks: compared sessions of
// random characters in groups of five, one character in twelve copied wrong.

#include "training/progress/SessionRecord.h"

#include <QString>
#include <random>

namespace benchsupport {
inline const QString kBenchChars = QStringLiteral("KMRSUAPTLOWI.NJEF0YV,G5/Q9ZH38B?427C1D6X@");

// A 5-minute session of `length` characters (spaces included) from source.
inline SessionRecord MakeSession(std::mt19937 &rng, int64_t at, const ProgressSource &source, int length)
{
    SessionRecord r;
    r.startedAtSec = at;
    r.source = source;
    r.speedWpm = 20;
    r.effWpm = 12;
    r.toneHz = 700;
    r.seconds = 300;
    std::uniform_int_distribution<int> pick(0, int(kBenchChars.size()) - 1);
    std::uniform_int_distribution<int> wrong(0, 11);
    int errors = 0;
    for (int i = 0; i < length; ++i) {
        if (i % 6 == 5) {
            r.sentAligned += QLatin1Char(' ');
            r.typedAligned += QLatin1Char(' ');
            continue;
        }
        const QChar c = kBenchChars.at(pick(rng));
        r.sentAligned += c;
        if (wrong(rng) == 0) {
            r.typedAligned += kBenchChars.at(pick(rng));
            ++errors;
        } else {
            r.typedAligned += c;
        }
    }
    r.sentChars = length;
    r.errors = errors;
    r.accuracyPct = 100 - errors * 100 / length;
    return r;
}
}  // namespace benchsupport
