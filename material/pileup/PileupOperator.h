#pragma once
// The learner's operating position: the keys of a contest logger on a
// running pileup, the call and exchange fields, and the log.
//
// 1. F1 CQ, F2 the exchange, F3 TU, F4 my call, F5 the call typed, F8 AGN?.
// 2. Enter sends what fits: with the call field empty, CQ; a call with "?",
//    that call alone; once the station worked has sent its exchange to the
//    call in the field and an exchange is typed, TU and log (the fields are
//    emptied and the serial moves on); otherwise the call and the exchange.
// 3. Every logged contact is judged by the contest (PileupContest::Log) and
//    kept in order.

#include "material/pileup/PileupContest.h"

#include <QString>
#include <functional>
#include <vector>

class PileupRun;

class PileupOperator {
public:
    enum class Key { F1, F2, F3, F4, F5, F8, Enter };

    // myExchange: the learner's exchange for a serial (default "5NN" and it).
    explicit PileupOperator(PileupRun &run, std::function<QString(int serial)> myExchange = {});

    // Acts on the key; the fields may be emptied (after a log). True when
    // something was sent.
    bool Press(Key key, QString &call, QString &exchange);

    const std::vector<PileupLoggedContact> &Log() const { return _log; }
    int Serial() const { return _iSerial; }

private:
    void Send(const PileupOver &over);

    PileupRun &_run;
    std::function<QString(int)> _myExchange;
    int _iSerial = 1;
    std::vector<PileupLoggedContact> _log;
};
