#pragma once
// One run of the pileup trainer, as the progress store keeps it: its own
// figures, apart from the sessions of lessons and files.

#include <QString>
#include <cstdint>

struct PileupRunRecord {
    int64_t id = 0;            // given by the store
    int64_t startedAtSec = 0;  // s since 1970 UTC
    int seconds = 0;           // how long it ran
    QString exchange;          // the exchange's name, e.g. "RST and serial number"
    int activity = 0;          // stations answering a CQ, on average
    int speedWpm = 0;
    int contacts = 0;  // contacts logged
    int correct = 0;   // logged with the right call and exchange
    int bustedCalls = 0;
    int bustedExchanges = 0;
    // Contacts per hour of the run; 0 for a run shorter than a second.
    double RatePerHour() const { return seconds > 0 ? contacts * 3600.0 / seconds : 0.0; }
    bool operator==(const PileupRunRecord &other) const = default;
};
