#pragma once
// The figures of an Instant Recognition run, for the status bar while it
// runs and the summary at its end.
//
// 1. Items and right answers count every judged answer; late ones are wrong.
// 2. The median and the 90th percentile (nearest rank) run over the response
//    times of the answers given in time, right or wrong; a median of an even
//    count is the mean of the two middle times, rounded.
// 3. The slowest items are the five with the highest median response time,
//    highest first (ties by item); the most confused are the five commonest
//    pairs of an item and a different answer typed for it, commonest first
//    (ties by item, then answer). Late answers name no confusion.
// 4. StatusText is the one line of the status bar; Text the whole summary.

#include "training/recognition/RecognitionPractice.h"

#include <QString>
#include <vector>

struct RecognitionSummary {
    struct Slow {
        QString item;
        int medianMs;
    };
    struct Confusion {
        QString item;
        QString typed;
        int count;
    };

    int items = 0;
    int right = 0;
    int medianMs = -1;  // -1: no answer given in time
    int p90Ms = -1;
    std::vector<Slow> slowest;
    std::vector<Confusion> confused;

    static RecognitionSummary Of(const std::vector<RecognitionPractice::Answer> &answers);
    // Median of the given times (any order); -1 for none.
    static int MedianMs(std::vector<int> times);
    // Nearest-rank percentile (0 < percent <= 100); -1 for none.
    static int PercentileMs(std::vector<int> times, int percent);

    QString StatusText() const;
    QString Text() const;
};
