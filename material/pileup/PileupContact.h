#pragma once
// One contact of a pileup run as the learner logged it, with what was really
// sent, checked.

#include <QString>
#include <cstdint>

struct PileupContact {
    int64_t loggedAtMs = 0;  // UTC ms since 1970
    QString call;            // as the learner logged it
    QString exchange;        // as the learner logged it
    QString trueCall;        // the station actually worked (empty: no station had that call)
    QString trueExchange;    // what that station sent
    QString mySent;          // the learner's exchange sent
    bool callRight = false, exchangeRight = false, inTheirLog = false;
    bool operator==(const PileupContact &other) const = default;
};
