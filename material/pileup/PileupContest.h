#pragma once
// The contest between the learner and the stations that call: who answers
// what the learner sends, and what a logged contact is worth.
//
// 1. The learner's transmissions arrive as overs (Hear), each made of parts:
//    CQ, the call typed, the exchange, TU, my call, AGN?. The answers come
//    back as replies - a station and the text it sends - for the caller to
//    key after each station's own delay. Every random choice comes from one
//    mt19937_64 seeded by the configuration, so a seed replays a run.
// 2. CQ: 1 to Activity new stations join the callers that are still on the
//    air (at most kMaxOnAir); every caller sends its call.
// 3. A call that matches a caller exactly: that station sends its exchange
//    and is worked from now on. A call with "?" ("K7?"): every caller whose
//    call holds the rest of it sends its call again. Any other call: the
//    caller nearest to it (edit distance at most a third of its length, at
//    least 1) usually sends its call again, corrected; now and then it takes
//    the wrong call and sends its exchange (a busted call, if logged so).
// 4. AGN?, or a call of only "?", repeats the last replies. The exchange
//    alone reaches the station being worked, which sends its own again. TU
//    ends the contact (the station leaves, whether or not it got the
//    exchange) and every caller still there calls again; my call
//    alone brings the same calls.
// 5. Silence (the band has been quiet for a while): each caller calls again,
//    using up its patience; one with none left gives up.
// 6. Log takes the call and exchange the learner wrote: the station is the
//    one being worked (else the one of that call); the contact is a busted
//    call when the call differs from the station's, a busted exchange when
//    the exchange does not match (ExchangeMatches), and not in the other log
//    when no station got the learner's exchange.

#include "material/pileup/PileupStation.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <optional>
#include <random>
#include <vector>

struct PileupOver {
    bool cq = false;
    bool exchange = false;
    bool tu = false;
    bool myCall = false;
    bool agn = false;
    QString call = QString();  // the call typed, sent with F5 or Enter; may hold "?"

    bool operator==(const PileupOver &) const = default;
    void Merge(const PileupOver &other);
};

struct PileupReply {
    int stationId = 0;
    QString text;
    bool operator==(const PileupReply &) const = default;
};

struct PileupLoggedContact {
    int64_t atMs = 0;  // run time when logged
    QString call;      // as the learner logged it
    QString exchange;
    QString stationCall;  // the station's real call ("" when none answered)
    QString stationExchange;
    QString mySent;  // the learner's exchange at the time
    bool bustedCall = false;
    bool bustedExchange = false;
    bool notInLog = false;
    bool Correct() const { return !bustedCall && !bustedExchange && !notInLog; }
};

class PileupContest {
public:
    static constexpr int kMaxOnAir = 10;

    struct Config {
        QString myCall = QStringLiteral("TEST");
        int activity = 3;  // 1..10
        int practiceWpm = 25;
        uint64_t seed = 1;
        QStringList calls;  // the callsigns stations are drawn from (empty: generated)
        // A station's exchange for its serial; the default is "5NN" and the serial.
        std::function<QString(std::mt19937_64 &rng, int serial)> drawExchange;
        // Whether a logged exchange is the one sent (default: equal without blanks).
        std::function<bool(const QString &sent, const QString &logged)> exchangeMatches;
        // The share of stations with a poor fist, 0..1.
        double poorFists = 0.3;
    };

    explicit PileupContest(Config config);

    std::vector<PileupReply> Hear(const PileupOver &over);
    std::vector<PileupReply> Silence();
    PileupLoggedContact Log(const QString &call, const QString &exchange, int64_t atMs);

    const std::vector<PileupStation> &Stations() const { return _stations; }
    const PileupStation *Station(int id) const;
    // The station being worked: it has sent its exchange.
    const PileupStation *Current() const { return Station(_iCurrent); }
    int CallersOnAir() const;
    const Config &Settings() const { return _config; }

    // The learner's text of an over, keyed for them.
    QString TextOf(const PileupOver &over, const QString &myExchange) const;

    // The edit distance of two calls (insert, delete, replace).
    static int Distance(const QString &a, const QString &b);
    // A callsign of the usual shapes (prefix, digit, suffix) from rng.
    static QString GeneratedCall(std::mt19937_64 &rng);

private:
    PileupStation Draw();
    std::vector<PileupReply> CallsOfCallers(bool usePatience);
    double Unit();
    int Between(int lo, int hi);

    Config _config;
    std::mt19937_64 _rng;
    std::vector<PileupStation> _stations;
    int _iNextId = 1;
    int _iCurrent = 0;  // id; 0: none
    std::vector<PileupReply> _lastReplies;
};
