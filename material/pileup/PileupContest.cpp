/*
 * Plays the stations of a pileup: it decides who answers each transmission of the learner and
 * judges what the learner logs. Hear takes one transmission, moves stations between calling,
 * working, worked and gone, and returns the replies; Silence lets the callers try again when
 * nobody is being worked. Both act on the shared station list and on _iCurrent, the id of the
 * station being worked, which is 0 for none. Log is best called before the TU is heard, because
 * the TU releases that station and a later entry finds it only by its exact call.
 */
#include "material/pileup/PileupContest.h"

#include <algorithm>
#include <cmath>

namespace {
// Drops blanks and raises case, so calls can be compared with ==.
QString Squeezed(const QString &s)
{
    QString out;
    for (const QChar c : s)
        if (!c.isSpace())
            out += c.toUpper();
    return out;
}
}  // namespace

// Flags add up and are not cleared again; the later call replaces the earlier one unless it is
// empty.
void PileupOver::Merge(const PileupOver &other)
{
    cq = cq || other.cq;
    exchange = exchange || other.exchange;
    tu = tu || other.tu;
    myCall = myCall || other.myCall;
    agn = agn || other.agn;
    if (!other.call.isEmpty())
        call = other.call;
}

// The seed is read from _config because the parameter has been moved from by then. The two
// functions get defaults here, so the rest of the class can call them without a test.
PileupContest::PileupContest(Config config) : _config(std::move(config)), _rng(_config.seed)
{
    _config.activity = std::clamp(_config.activity, 1, kMaxOnAir);
    if (!_config.drawExchange) {
        _config.drawExchange = [](std::mt19937_64 &, int serial) {
            return QStringLiteral("5NN %1").arg(serial, 3, 10, QLatin1Char('0'));
        };
    }
    if (!_config.exchangeMatches) {
        _config.exchangeMatches = [](const QString &sent, const QString &logged) {
            return Squeezed(sent) == Squeezed(logged);
        };
    }
}

double PileupContest::Unit()
{
    // Keeps the upper 53 bits, as many as a double holds exactly, and scales them by 2^-53, so the
    // result can be 0 but never 1.
    return static_cast<double>(_rng() >> 11) * (1.0 / 9007199254740992.0);
}

// Both ends are included. Between(2, 5) scales to below 4, truncates to 0-3 and gives 2 to 5.
int PileupContest::Between(int lo, int hi)
{
    return lo + static_cast<int>(Unit() * (hi - lo + 1));
}

QString PileupContest::GeneratedCall(std::mt19937_64 &rng)
{
    static const char *const kPrefixes[] = {"K",  "W",  "N",  "AA", "KB", "WA", "DL", "G",  "F",  "I",  "EA", "OH",
                                            "SM", "PA", "ON", "OK", "SP", "UA", "JA", "VE", "VK", "LU", "PY", "HA"};
    auto pick = [&rng](int n) { return static_cast<int>((rng() >> 11) % static_cast<uint64_t>(n)); };
    QString call = QString::fromLatin1(kPrefixes[pick(static_cast<int>(std::size(kPrefixes)))]);
    call += QChar('0' + pick(10));
    const int letters = 1 + pick(3);
    for (int i = 0; i < letters; ++i)
        call += QChar('A' + pick(26));
    return call;
}

PileupStation PileupContest::Draw()
{
    PileupStation s;
    s.id = _iNextId++;
    // Twenty tries to find a call that is neither the learner's nor already in _stations, whatever
    // state that station is in. If a short list is used up, the fallback adds the station's own
    // id, which keeps the call unique.
    for (int attempt = 0; attempt < 20; ++attempt) {
        QString call = _config.calls.isEmpty()
                           ? GeneratedCall(_rng)
                           : _config.calls.at(static_cast<int>(_rng() % static_cast<uint64_t>(_config.calls.size())));
        call = Squeezed(call);
        const bool taken =
            call.isEmpty() || call == Squeezed(_config.myCall) ||
            std::any_of(_stations.begin(), _stations.end(), [&call](const PileupStation &o) { return o.call == call; });
        if (!taken) {
            s.call = call;
            break;
        }
    }
    if (s.call.isEmpty())
        s.call = GeneratedCall(_rng) + QLatin1Char('/') + QString::number(s.id);
    s.exchange = _config.drawExchange(_rng, Between(1, 400));
    s.pitchOffsetHz = Between(-300, 300);
    // Between 0.7 and 1.3 times the practice speed: 20 wpm gives about 14 to 26, and never under
    // 5.
    const double speedFactor = 0.7 + 0.6 * Unit();
    s.speedWpm = std::max(5, static_cast<int>(std::lround(_config.practiceWpm * speedFactor)));
    s.levelDb = -20.0 * Unit();
    s.startDelayMs = Between(100, 1500);
    if (Unit() < _config.poorFists) {
        s.jitterPercent = 15 + 25 * Unit();
        s.weight = 2.6 + 1.2 * Unit();
    }
    s.fistSeed = _rng();
    s.patience = Between(2, 5);
    return s;
}

const PileupStation *PileupContest::Station(int id) const
{
    for (const PileupStation &s : _stations)
        if (s.id == id)
            return &s;
    return nullptr;
}

int PileupContest::CallersOnAir() const
{
    return static_cast<int>(std::count_if(_stations.begin(), _stations.end(), [](const PileupStation &s) {
        return s.state == PileupStation::State::Calling;
    }));
}

std::vector<PileupReply> PileupContest::CallsOfCallers(bool usePatience)
{
    std::vector<PileupReply> replies;
    for (PileupStation &s : _stations) {
        if (s.state != PileupStation::State::Calling)
            continue;
        // Patience is the number of unanswered repeats: with 2 the station calls at two silences
        // and leaves at the third.
        if (usePatience && --s.patience < 0) {
            s.state = PileupStation::State::Gone;
            continue;
        }
        replies.push_back({s.id, s.call});
    }
    return replies;
}

// Edit distance with two rows: the fewest letters to replace, add or drop. After each swap prev
// holds the finished row, so the answer is its last entry; with a empty it is the length of b.
int PileupContest::Distance(const QString &a, const QString &b)
{
    std::vector<int> prev(static_cast<std::size_t>(b.size()) + 1), cur(prev.size());
    for (std::size_t j = 0; j < prev.size(); ++j)
        prev[j] = static_cast<int>(j);
    for (int i = 1; i <= a.size(); ++i) {
        cur[0] = i;
        for (int j = 1; j <= b.size(); ++j) {
            const int replace = prev[static_cast<std::size_t>(j) - 1] + (a[i - 1] == b[j - 1] ? 0 : 1);
            cur[static_cast<std::size_t>(j)] =
                std::min({replace, prev[static_cast<std::size_t>(j)] + 1, cur[static_cast<std::size_t>(j) - 1] + 1});
        }
        std::swap(prev, cur);
    }
    return prev.back();
}

std::vector<PileupReply> PileupContest::Hear(const PileupOver &over)
{
    std::vector<PileupReply> replies;
    const QString call = Squeezed(over.call);
    // A repeat changes no state, and whatever else is in the same transmission is ignored.
    if (over.agn || call == QLatin1String("?"))
        return _lastReplies;

    if (over.cq) {
        if (PileupStation *current = const_cast<PileupStation *>(Current()))
            current->state = PileupStation::State::Gone;  // left unfinished
        _iCurrent = 0;
        // With an activity of 6, between 3 and 6 stations join; with 1 it is always one. The loop
        // also stops when kMaxOnAir stations are calling.
        const int joining = std::max(1, _config.activity - Between(0, std::max(1, _config.activity / 2)));
        for (int i = 0; i < joining && CallersOnAir() < kMaxOnAir; ++i)
            _stations.push_back(Draw());
        replies = CallsOfCallers(false);
    } else if (!call.isEmpty() && call.contains(QLatin1Char('?'))) {
        // "W1?" brings back every caller with W1 in its call. A text of question marks alone
        // leaves an empty part, which fits them all.
        const QString part = QString(call).remove(QLatin1Char('?'));
        for (const PileupStation &s : _stations)
            if (s.state == PileupStation::State::Calling && s.call.contains(part))
                replies.push_back({s.id, s.call});
    } else if (!call.isEmpty()) {
        PileupStation *exact = nullptr, *nearest = nullptr;
        int best = 1 << 20;
        for (PileupStation &s : _stations) {
            if (!s.OnAir())
                continue;
            if (s.call == call)
                exact = &s;
            const int d = Distance(s.call, call);
            if (d < best) {
                best = d;
                nearest = &s;
            }
        }
        PileupStation *answering = exact;
        // A near miss counts up to a third of the station's call, at least one letter: two for a
        // call of six. Three times in four the station only repeats its call and its state stays
        // as it was; otherwise it accepts the wrong call and goes on to send its exchange.
        if (!exact && nearest && best <= std::max(1, static_cast<int>(nearest->call.size()) / 3)) {
            if (Unit() < 0.75)
                replies.push_back({nearest->id, nearest->call});  // corrected
            else
                answering = nearest;  // takes the busted call
        }
        if (answering) {
            // Turning to another station puts the one in progress back among the callers.
            if (PileupStation *current = const_cast<PileupStation *>(Current()); current && current != answering)
                current->state = PileupStation::State::Calling;
            answering->state = PileupStation::State::Working;
            answering->heardCall = call;
            answering->gotExchange = answering->gotExchange || over.exchange;
            _iCurrent = answering->id;
            replies.push_back({answering->id, answering->exchange});
        }
    } else if (over.exchange) {
        if (PileupStation *current = const_cast<PileupStation *>(Current())) {
            current->gotExchange = true;
            replies.push_back({current->id, current->exchange});
        }
    }

    if (over.tu) {
        if (PileupStation *current = const_cast<PileupStation *>(Current())) {
            current->state = PileupStation::State::Worked;  // leaves, in its log or not
            _iCurrent = 0;
        }
        {
            // A new station now and then joins those still calling.
            if (CallersOnAir() < _config.activity && Unit() < 0.5)
                _stations.push_back(Draw());
            // Replaces any exchange gathered above, since after the TU the waiting callers are
            // what is heard.
            replies = CallsOfCallers(false);
        }
    } else if (over.myCall && replies.empty()) {
        replies = CallsOfCallers(false);
    }
    // An over without an answer keeps the older replies, so "AGN?" still repeats the last thing
    // heard.
    if (!replies.empty())
        _lastReplies = replies;
    return replies;
}

std::vector<PileupReply> PileupContest::Silence()
{
    if (Current())
        return {};
    std::vector<PileupReply> replies = CallsOfCallers(true);
    if (!replies.empty())
        _lastReplies = replies;
    return replies;
}

PileupLoggedContact PileupContest::Log(const QString &call, const QString &exchange, int64_t atMs)
{
    PileupLoggedContact c;
    c.atMs = atMs;
    c.call = Squeezed(call);
    // Blanks between the parts stay, because a matcher may split at them, as
    // ExchangeRules::Matches does.
    c.exchange = exchange.simplified().toUpper();
    PileupStation *station = const_cast<PileupStation *>(Current());
    if (!station) {
        // No station is in progress, so look for one with this call that has received the
        // exchange; the last one found counts. Without any, the contact comes back as not in the
        // log, with the station's fields left unset.
        for (PileupStation &s : _stations)
            if (s.call == c.call && s.gotExchange)
                station = &s;
    }
    if (!station) {
        c.notInLog = true;
        return c;
    }
    c.stationCall = station->call;
    c.stationExchange = station->exchange;
    c.bustedCall = c.call != station->call;
    c.bustedExchange = !_config.exchangeMatches(station->exchange, c.exchange);
    c.notInLog = !station->gotExchange;
    return c;
}

// Words follow in a fixed order, whatever order the flags were set in: a call with an exchange
// gives "K1ABC 5NN 001".
QString PileupContest::TextOf(const PileupOver &over, const QString &myExchange) const
{
    QStringList words;
    const QString my = Squeezed(_config.myCall);
    if (over.cq)
        words << QStringLiteral("CQ TEST %1").arg(my);
    if (!over.call.isEmpty())
        words << Squeezed(over.call);
    if (over.exchange)
        words << myExchange;
    if (over.tu)
        words << QStringLiteral("TU %1").arg(my);
    if (over.myCall)
        words << my;
    if (over.agn)
        words << QStringLiteral("AGN?");
    return words.join(QLatin1Char(' '));
}
