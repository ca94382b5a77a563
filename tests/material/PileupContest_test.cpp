// The pileup's contest rules: who answers what the learner sends, and how a
// logged contact is judged.

#include "material/pileup/PileupContest.h"

#include <gtest/gtest.h>
#include <set>

namespace {
// Plays the learner's side of a pileup against PileupContest: an over goes in through Hear, or
// Silence stands for sending nothing, and the replies and station states are checked. A contest
// carries its state from call to call, so callers must be brought in by a CQ before they can be
// worked, and a contact is worked before it is logged. Callers are drawn from a seed; tests of
// chance therefore run over many seeds and check ranges or that both outcomes occur, while the
// others fix one seed.
PileupContest::Config Calls(QStringList calls, int activity, uint64_t seed)
{
    PileupContest::Config c;
    c.myCall = QStringLiteral("DL1ABC");
    c.activity = activity;
    c.seed = seed;
    c.calls = std::move(calls);
    return c;
}

// Parts not named in the braces keep their defaults, so an over states just what was sent.
PileupOver Cq()
{
    return {.cq = true};
}
PileupOver CallAndExchange(const QString &call)
{
    // Designated initialisers must follow the order of declaration, hence exchange before call.
    return {.exchange = true, .call = call};
}
PileupOver Tu()
{
    return {.tu = true};
}

// Drops order and repeats, for checks that ask who answered and not in which sequence.
std::set<int> Ids(const std::vector<PileupReply> &replies)
{
    std::set<int> ids;
    for (const auto &r : replies)
        ids.insert(r.stationId);
    return ids;
}

// Six different calls, more than the highest activity of 5 used with them, so a pileup can be
// filled without repeating one. Two share the prefix K7.
const QStringList kCalls = {QStringLiteral("K7ABC"), QStringLiteral("K7XYZ"), QStringLiteral("W1AW"),
                            QStringLiteral("DL2QQ"), QStringLiteral("JA1RL"), QStringLiteral("VK2ZZ")};
}  // namespace

TEST(PileupContestTest, CqBringsOneToActivityCallersWithTheirOwnSoundWithinItsRanges)
{
    // Gathers the distinct numbers of callers over all seeds, to show at the end that the number
    // is not fixed.
    std::set<int> counts;
    for (uint64_t seed = 1; seed <= 40; ++seed) {
        PileupContest contest(Calls(kCalls, 4, seed));
        const auto replies = contest.Hear(Cq());
        ASSERT_GE(replies.size(), 1u);
        ASSERT_LE(replies.size(), 4u);
        counts.insert(static_cast<int>(replies.size()));
        std::set<QString> calls;
        for (const auto &r : replies) {
            const PileupStation *s = contest.Station(r.stationId);
            ASSERT_NE(s, nullptr);
            EXPECT_EQ(r.text, s->call);  // a caller sends its call
            EXPECT_TRUE(kCalls.contains(s->call));
            // insert() reports false in second when the call is already in the set.
            EXPECT_TRUE(calls.insert(s->call).second) << "two stations share " << s->call.toStdString();
            EXPECT_LE(std::abs(s->pitchOffsetHz), 300);
            // 25 less 30 % is 17.5 and 25 plus 30 % is 32.5; the bounds 17 and 33 admit rounding
            // either way.
            EXPECT_GE(s->speedWpm, 17);  // 25 wpm +-30 %
            EXPECT_LE(s->speedWpm, 33);
            EXPECT_LE(s->levelDb, 0.0);
            EXPECT_GE(s->levelDb, -20.0);
            EXPECT_GE(s->startDelayMs, 100);
            EXPECT_LE(s->startDelayMs, 1500);
        }
    }
    EXPECT_GE(counts.size(), 2u) << "the number of callers should vary";
}

TEST(PileupContestTest, SameSeedSameCallersAndFistsSomeCleanSomePoor)
{
    // The call list is empty here, yet the contest still produces callers. Two separate contests
    // are needed because a second CQ to the same one would meet changed state.
    PileupContest a(Calls({}, 10, 7)), b(Calls({}, 10, 7));
    EXPECT_EQ(a.Hear(Cq()), b.Hear(Cq()));
    int poor = 0, clean = 0;
    for (uint64_t seed = 1; seed <= 20; ++seed) {
        PileupContest c(Calls({}, 10, seed));
        c.Hear(Cq());
        for (const auto &s : c.Stations())
            (s.jitterPercent > 0 ? poor : clean)++;
    }
    EXPECT_GT(poor, 0);
    // Stations with any jitter count as poor; they must occur, but stay fewer than those without.
    EXPECT_GT(clean, poor);
}

TEST(PileupContestTest, ExactCallGetsTheExchangeFromThatStationAlone)
{
    PileupContest contest(Calls(kCalls, 5, 3));
    const auto callers = contest.Hear(Cq());
    // Copied, so the comparisons below use the station as it was before the next over.
    const PileupStation picked = *contest.Station(callers.back().stationId);
    // Sent in lower case to show that matching a call ignores case.
    const auto replies = contest.Hear(CallAndExchange(picked.call.toLower()));
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(replies[0].stationId, picked.id);
    EXPECT_EQ(replies[0].text, picked.exchange);
    ASSERT_NE(contest.Current(), nullptr);
    EXPECT_EQ(contest.Current()->id, picked.id);
    EXPECT_TRUE(contest.Current()->gotExchange);
}

TEST(PileupContestTest, PartialCallWithQuestionMarkBringsEveryMatchingCaller)
{
    PileupContest contest(Calls({QStringLiteral("K7ABC"), QStringLiteral("K7XYZ"), QStringLiteral("W1AW")}, 3, 11));
    // Call until both K7 stations are on the air.
    for (int i = 0; i < 10 && contest.CallersOnAir() < 3; ++i)
        contest.Hear(Cq());
    // Counts the K7 stations that are calling now, since the answers below can come from those
    // alone.
    std::set<int> k7;
    for (const auto &s : contest.Stations())
        if (s.state == PileupStation::State::Calling && s.call.startsWith(QLatin1String("K7")))
            k7.insert(s.id);
    ASSERT_EQ(k7.size(), 2u);
    struct Case {
        const char *typed;
        std::size_t answering;
    } cases[] = {{"K7?", 2}, {"?XYZ", 1}, {"AW?", 1}, {"Q9?", 0}};
    // The question mark does not tie the part to one end: "AW?" finds W1AW, although nothing
    // follows its AW. The cases share one contest, so an answer must not take a caller off the
    // air.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        const auto replies = contest.Hear({.call = QString::fromLatin1(c.typed)});
        EXPECT_EQ(replies.size(), c.answering);
        const QString part = QString::fromLatin1(c.typed).remove(QLatin1Char('?'));
        for (const auto &r : replies) {
            EXPECT_TRUE(r.text.contains(part));
            EXPECT_EQ(r.text, contest.Station(r.stationId)->call);
        }
    }
    // Asked again after the other cases, the same two stations answer: partial calls used none of
    // them up.
    EXPECT_EQ(Ids(contest.Hear({.call = QStringLiteral("K7?")})), k7);
    EXPECT_EQ(contest.Current(), nullptr) << "a partial call works nobody";
}

TEST(PileupContestTest, WrongCallBringsTheNearestStationCorrectedOrABustedContact)
{
    int corrected = 0, accepted = 0;
    for (uint64_t seed = 1; seed <= 40; ++seed) {
        SCOPED_TRACE(seed);
        // Activity 1 leaves a single caller, so the nearest station to the wrong call is known.
        PileupContest contest(Calls({QStringLiteral("K7ABC"), QStringLiteral("W1XYZ")}, 1, seed));
        const auto callers = contest.Hear(Cq());
        ASSERT_EQ(callers.size(), 1u);
        const PileupStation s = *contest.Station(callers[0].stationId);
        QString wrong = s.call;
        // Changes the last letter to Q, or to R if it is Q already, so the call is wrong by
        // exactly one letter: K7ABC becomes K7ABQ.
        wrong[wrong.size() - 1] = wrong.back() == QLatin1Char('Q') ? QLatin1Char('R') : QLatin1Char('Q');
        const auto replies = contest.Hear(CallAndExchange(wrong));
        ASSERT_EQ(replies.size(), 1u);
        EXPECT_EQ(replies[0].stationId, s.id);
        // The station either repeats its own call as a correction, and no contact begins, or lets
        // the error pass and sends its exchange.
        if (replies[0].text == s.call) {
            ++corrected;
            EXPECT_EQ(contest.Current(), nullptr);
        } else {
            ++accepted;
            EXPECT_EQ(replies[0].text, s.exchange);
            // The exchange is logged correctly, so the wrong call is the one fault the judgement
            // may show.
            const auto logged = contest.Log(wrong, s.exchange, 1000);
            EXPECT_TRUE(logged.bustedCall);
            EXPECT_FALSE(logged.bustedExchange);
            EXPECT_FALSE(logged.notInLog);
        }
        // A call far from every caller brings nobody.
        EXPECT_TRUE(contest.Hear(CallAndExchange(QStringLiteral("ZZ9ZZZ"))).empty());
    }
    // Across the 40 seeds both outcomes must occur, with corrections in the majority.
    EXPECT_GT(corrected, accepted);
    EXPECT_GT(accepted, 0);
}

TEST(PileupContestTest, AgnAndQuestionMarkRepeatTheLastTransmission)
{
    PileupContest contest(Calls(kCalls, 4, 5));
    const auto callers = contest.Hear(Cq());
    EXPECT_EQ(contest.Hear({.agn = true}), callers);
    // A question mark alone asks for a repeat, unlike one attached to part of a call. Asking twice
    // in a row still brings the original callers.
    EXPECT_EQ(contest.Hear({.call = QStringLiteral("?")}), callers);
    const PileupStation picked = *contest.Station(callers[0].stationId);
    const auto exchange = contest.Hear(CallAndExchange(picked.call));
    // The repeat follows the latest transmission: now it is the exchange of one station, no longer
    // the calls.
    EXPECT_EQ(contest.Hear({.agn = true}), exchange);
}

TEST(PileupContestTest, TuEndsTheContactAndTheOthersCallAgainUntilTheyGiveUp)
{
    PileupContest contest(Calls(kCalls, 5, 9));
    auto callers = contest.Hear(Cq());
    // Needs a second caller, or nobody would be left to call again after the contact.
    while (callers.size() < 2)
        callers = contest.Hear(Cq());
    const int worked = callers[0].stationId;
    contest.Hear(CallAndExchange(contest.Station(worked)->call));
    EXPECT_TRUE(contest.Silence().empty()) << "nobody calls over a contact";
    const auto after = contest.Hear(Tu());
    EXPECT_EQ(contest.Station(worked)->state, PileupStation::State::Worked);
    EXPECT_FALSE(Ids(after).contains(worked));
    for (const auto &r : callers) {
        // Checks that the others are among those answering; newcomers may be there too, so the
        // sets are not compared as equal.
        if (r.stationId != worked) {
            EXPECT_TRUE(Ids(after).contains(r.stationId));
        }
    }
    // Silence after silence: each caller calls at most its patience, then leaves.
    for (int i = 0; i < 10; ++i)
        contest.Silence();
    // Ten silences outlast the patience of all callers left here.
    EXPECT_EQ(contest.CallersOnAir(), 0);
    EXPECT_TRUE(contest.Silence().empty());
}

TEST(PileupContestTest, LoggedContactsAreJudgedAgainstTheStationWorked)
{
    struct Case {
        const char *name;
        bool sendExchange;   // the learner's exchange went out
        bool wrongCall;      // logged with a changed call
        bool wrongExchange;  // logged with a changed exchange
        bool bustedCall, bustedExchange, notInLog;
    } cases[] = {
        {"clean", true, false, false, false, false, false},
        {"busted call", true, true, false, true, false, false},
        {"busted exchange", true, false, true, false, true, false},
        {"never sent our exchange", false, false, false, false, false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The same seed gives each case the same callers, so the results differ only by what was
        // sent and logged.
        PileupContest contest(Calls(kCalls, 3, 21));
        const auto callers = contest.Hear(Cq());
        const PileupStation s = *contest.Station(callers[0].stationId);
        // Without the exchange, the over carries the call alone; that is what leads to notInLog in
        // the last case.
        contest.Hear({.exchange = c.sendExchange, .call = s.call});
        const QString call = c.wrongCall ? s.call + QStringLiteral("X") : s.call;
        // The correct exchange is logged in lower case, so this also checks that case does not
        // count against the learner.
        const QString exchange = c.wrongExchange ? s.exchange + QStringLiteral("9") : s.exchange.toLower();
        const auto logged = contest.Log(call, exchange, 5000);
        // Names the station really worked, even when the logged call is wrong.
        EXPECT_EQ(logged.stationCall, s.call);
        EXPECT_EQ(logged.bustedCall, c.bustedCall);
        EXPECT_EQ(logged.bustedExchange, c.bustedExchange);
        EXPECT_EQ(logged.notInLog, c.notInLog);
        EXPECT_EQ(logged.Correct(), !c.bustedCall && !c.bustedExchange && !c.notInLog);
        EXPECT_EQ(logged.atMs, 5000);
    }
    // No over was sent in this contest, so there is no station to match the entry with.
    PileupContest nobody(Calls(kCalls, 3, 21));
    EXPECT_TRUE(nobody.Log(QStringLiteral("K7ABC"), QStringLiteral("5NN 001"), 0).notInLog);
}

TEST(PileupContestTest, EditDistance)
{
    // Covers equality, one letter replaced, removed and added. W1AW to K7ABC takes 4: W, 1 and the
    // last W are replaced and C is added. From an empty text, each letter of the other costs one.
    struct Case {
        const char *a, *b;
        int d;
    } cases[] = {{"K7ABC", "K7ABC", 0},  {"K7ABC", "K7ABD", 1}, {"K7ABC", "K7AB", 1},
                 {"K7ABC", "KK7ABC", 1}, {"W1AW", "K7ABC", 4},  {"", "AB", 2}};
    for (const Case &c : cases)
        EXPECT_EQ(PileupContest::Distance(QString::fromLatin1(c.a), QString::fromLatin1(c.b)), c.d)
            << c.a << " " << c.b;
}

TEST(PileupContestTest, TheLearnersTextFollowsTheParts)
{
    PileupContest contest(Calls(kCalls, 3, 1));
    const QString exch = QStringLiteral("5NN 001");
    EXPECT_EQ(contest.TextOf(Cq(), exch), QStringLiteral("CQ TEST DL1ABC"));
    // The typed call is turned into capitals and the exchange follows it.
    EXPECT_EQ(contest.TextOf(CallAndExchange(QStringLiteral("k7abc")), exch), QStringLiteral("K7ABC 5NN 001"));
    EXPECT_EQ(contest.TextOf(Tu(), exch), QStringLiteral("TU DL1ABC"));
    // The exchange is passed in here as well, but appears in the text only when the over has that
    // part.
    EXPECT_EQ(contest.TextOf({.agn = true}, exch), QStringLiteral("AGN?"));
    EXPECT_EQ(contest.TextOf({.myCall = true}, exch), QStringLiteral("DL1ABC"));
}
