#pragma once
// One answer of Instant Recognition, as the progress store keeps it.
//
// 1. An item (a character, a word or a call) is played; the learner's answer
//    is what was typed, judged right or wrong.
// 2. responseMs runs from the moment the item's last element stopped
//    sounding to the first key of the answer; it is -1 when no answer came
//    within the time limit (counted wrong).
// 3. runStartedAtMs tells the answers of one run of the practice apart: the
//    run's start, in ms since 1970 UTC.
// 4. source is a plain word as for sessions ("lesson", "words", "calls");
//    lesson is the lesson number as shown (1-based) for lessons, else 0.

#include <QString>
#include <cstdint>

struct AnswerRecord {
    int64_t id = 0;              // given by the store
    int64_t answeredAtMs = 0;    // ms since 1970 UTC
    int64_t runStartedAtMs = 0;  // ms since 1970 UTC
    QString source;              // "lesson", "words", "calls"
    int lesson = 0;
    QString item;
    QString typed;
    bool correct = false;
    int responseMs = -1;  // -1: no answer in time
    bool operator==(const AnswerRecord &other) const = default;
};
