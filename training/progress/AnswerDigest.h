#pragma once
// The figures of Instant Recognition's answers that the reports need, in a
// few hundred rows instead of every answer.
//
// 1. chars: per one-character item, its answers, those right and the median
//    response time over those that came in time (-1: none).
// 2. recent: the last `window` answers of each one-character item, all in
//    time order.
// 3. runs: per run (its start), the answers that came in time and their
//    median, in time order; runs without one are left out.
// Medians are the upper middle value (sorted[n / 2]). DigestAnswers works them
// out from the answers themselves; the SQLite store asks the database for the
// same rows (SqliteProgressStore::Digest).

#include "training/progress/AnswerRecord.h"

#include <QList>
#include <cstdint>

struct AnswerDigest {
    struct CharFigures {
        char16_t ch = 0;
        int answers = 0;
        int right = 0;
        int medianMs = -1;
        bool operator==(const CharFigures &other) const = default;
    };
    struct RunFigures {
        int64_t runStartedAtMs = 0;
        int timedAnswers = 0;
        int medianMs = 0;
        bool operator==(const RunFigures &other) const = default;
    };
    QList<CharFigures> chars;  // by character
    QList<AnswerRecord> recent;
    QList<RunFigures> runs;
};

// Answers in time order, as the store gives them.
AnswerDigest DigestAnswers(const QList<AnswerRecord> &answers, int window);
