// The decoder on tables of key timings built here from the Morse rules:
// dot = 1200 / WPM, dash = 3 dots, 1 dot between elements, 3 between
// characters, 7 between words.
#include "training/sending/MorseDecoder.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <random>
#include <string>

namespace {
using keying::KeyEdge;

const std::map<char, std::string> kCodes = {
    {'A', ".-"},    {'B', "-..."},   {'C', "-.-."},  {'D', "-.."},   {'E', "."},     {'F', "..-."},  {'G', "--."},
    {'H', "...."},  {'I', ".."},     {'J', ".---"},  {'K', "-.-"},   {'L', ".-.."},  {'M', "--"},    {'N', "-."},
    {'O', "---"},   {'P', ".--."},   {'Q', "--.-"},  {'R', ".-."},   {'S', "..."},   {'T', "-"},     {'U', "..-"},
    {'V', "...-"},  {'W', ".--"},    {'X', "-..-"},  {'Y', "-.--"},  {'Z', "--.."},  {'0', "-----"}, {'1', ".----"},
    {'2', "..---"}, {'3', "...--"},  {'4', "....-"}, {'5', "....."}, {'6', "-...."}, {'7', "--..."}, {'8', "---.."},
    {'9', "----."}, {'?', "..--.."}, {'/', "-..-."},
};

// How a sender times one text.
struct Fist {
    std::function<double(int charIndex)> dotMs;  // the dot at each character of the text
    double dashDots = 3.0;
    double elementGapDots = 1.0;
    double charGapDots = 3.0;
    double wordGapDots = 7.0;
    double jitter = 0.0;  // each duration times a uniform factor in [1 - jitter, 1 + jitter]
    unsigned seed = 1;
    double bounceMs = 0.0;  // every edge chatters this long (open-close-open)
};

Fist Steady(double wpm)
{
    Fist f;
    f.dotMs = [wpm](int) { return 1200.0 / wpm; };
    return f;
}

// Edges of the text, sent as the fist says, starting at 1000 ms.
std::vector<KeyEdge> Key(const std::string &text, const Fist &fist, std::vector<std::string> codes = {})
{
    // A fixed seed gives the same jitter on each run, so a failing seed can be run again.
    std::mt19937 random(fist.seed);
    std::uniform_real_distribution<double> spread(1.0 - fist.jitter, 1.0 + fist.jitter);
    auto vary = [&](double ms) { return fist.jitter > 0 ? ms * spread(random) : ms; };
    std::vector<KeyEdge> edges;
    // With bounceMs 4, a press at 1000 becomes down at 1000, up at 1002 and down at 1004. The
    // clock t is not moved by the chatter, so the text keeps its timing.
    auto edge = [&](double t, bool down) {
        if (fist.bounceMs > 0) {
            edges.push_back({t, down});
            edges.push_back({t + fist.bounceMs / 2, !down});
            edges.push_back({t + fist.bounceMs, down});
        } else {
            edges.push_back({t, down});
        }
    };
    double t = 1000.0;
    int index = 0;
    bool first = true;
    for (char c : text) {
        const double dot = fist.dotMs(index++);
        if (c == ' ') {
            // A space adds only what a word gap has beyond a character gap, since the next
            // character adds its own gap below. At 60 ms dots that is 240 + 180 = 420 ms, or seven
            // dots. Each part has its own jitter and takes the dot of its own index.
            t += vary((fist.wordGapDots - fist.charGapDots) * dot);
            continue;
        }
        // The first character has no gap before it, so a text without a leading space starts at
        // exactly 1000 ms, which the tests on element times rely on.
        if (!first)
            t += vary(fist.charGapDots * dot);
        first = false;
        // '~' stands for the caller's own code, which lets a test send patterns that are not in
        // the table. Using it without passing a code throws.
        const std::string code = c == '~' ? codes.at(0) : kCodes.at(c);
        for (std::size_t i = 0; i < code.size(); ++i) {
            if (i > 0)
                t += vary(fist.elementGapDots * dot);
            edge(t, true);
            t += vary(code[i] == '.' ? dot : fist.dashDots * dot);
            edge(t, false);
        }
    }
    return edges;
}

MorseDecoder::Options StartAt(int wpm)
{
    MorseDecoder::Options o;
    o.startWpm = wpm;
    return o;
}

const std::string kText = "PARIS CQ TEST DE W1AW 73 THE QUICK BROWN FOX JUMPS OVER THE LAZY DOG 0123456789 ?/";
}  // namespace

TEST(MorseDecoder, PerfectTimingFromFiveToFortyWpm)
{
    for (int wpm : {5, 8, 10, 12, 15, 18, 20, 25, 30, 35, 40}) {
        SCOPED_TRACE(wpm);
        EXPECT_EQ(DecodeMorse(Key(kText, Steady(wpm)), StartAt(wpm)).toStdString(), kText);
    }
}

TEST(MorseDecoder, FindsTheSendersSpeedFromAnotherStart)
{
    // The practice speed is 20 WPM; the learner sends slower or faster. The
    // first word ("PARIS") may suffer; everything after it comes out right.
    for (int wpm : {10, 12, 15, 25, 30}) {
        SCOPED_TRACE(wpm);
        const std::string decoded = DecodeMorse(Key("PARIS " + kText, Steady(wpm)), StartAt(20)).toStdString();
        // The size is checked first because the subtraction below is unsigned and would wrap if
        // the decoded text were shorter. It must be longer, as the extra "PARIS " has to leave
        // some trace, right or wrong.
        ASSERT_GT(decoded.size(), kText.size()) << decoded;
        EXPECT_EQ(decoded.substr(decoded.size() - kText.size()), kText) << decoded;
    }
}

TEST(MorseDecoder, JitterOfTwentyPercent)
{
    for (int wpm : {8, 12, 20, 30}) {
        for (unsigned seed = 1; seed <= 8; ++seed) {
            SCOPED_TRACE(::testing::Message() << wpm << " WPM, seed " << seed);
            Fist fist = Steady(wpm);
            // At 20 WPM this spreads dots over 48 to 72 ms and dashes over 144 to 216 ms, so the
            // two never overlap. Character gaps reach 216 ms and word gaps begin at 336 ms, so
            // those stay apart too.
            fist.jitter = 0.2;
            fist.seed = seed;
            EXPECT_EQ(DecodeMorse(Key(kText, fist), StartAt(wpm)).toStdString(), kText);
        }
    }
}

TEST(MorseDecoder, HeavyWeightDashesOfFourDots)
{
    for (int wpm : {10, 15, 25}) {
        SCOPED_TRACE(wpm);
        Fist fist = Steady(wpm);
        fist.dashDots = 4.0;
        EXPECT_EQ(DecodeMorse(Key(kText, fist), StartAt(wpm)).toStdString(), kText);
    }
}

TEST(MorseDecoder, FollowsASlowingAndASpeedingSender)
{
    const int n = static_cast<int>(kText.size());
    struct Case {
        double fromWpm;
        double toWpm;
    };
    for (Case c : {Case{25, 12}, Case{12, 30}, Case{40, 15}, Case{8, 20}}) {
        SCOPED_TRACE(::testing::Message() << c.fromWpm << " -> " << c.toWpm);
        Fist fist;
        // The speed, not the dot length, changes evenly: index 0 gives fromWpm and index n - 1
        // gives toWpm. From 25 to 12 WPM the dot grows from 48 to 100 ms.
        fist.dotMs = [&](int i) { return 1200.0 / (c.fromWpm + (c.toWpm - c.fromWpm) * i / (n - 1)); };
        EXPECT_EQ(DecodeMorse(Key(kText, fist), StartAt(static_cast<int>(c.fromWpm))).toStdString(), kText);
    }
}

TEST(MorseDecoder, FollowsAStepInSpeedWithinAFewCharacters)
{
    // 20 WPM for "PARIS PARIS ", then at once 13 (slower) or 30 (faster).
    const std::string before = "PARIS PARIS ";
    const std::string after = "CQ CQ DE W1AW W1AW THE QUICK BROWN FOX";
    for (double wpm : {13.0, 30.0}) {
        SCOPED_TRACE(wpm);
        Fist fist;
        // The space that ends "PARIS PARIS " still has the old 60 ms dot, while the gap before the
        // next character has the new one. At 13 WPM that word gap is 240 + 277 = 517 ms.
        fist.dotMs = [&](int i) { return i < static_cast<int>(before.size()) ? 60.0 : 1200.0 / wpm; };
        const std::string decoded = DecodeMorse(Key(before + after, fist), StartAt(20)).toStdString();
        ASSERT_EQ(decoded.substr(0, before.size()), before);
        // At most the first word after the step is lost; the rest is right.
        const std::string tail = "DE W1AW W1AW THE QUICK BROWN FOX";
        ASSERT_GE(decoded.size(), tail.size());
        EXPECT_EQ(decoded.substr(decoded.size() - tail.size()), tail) << decoded;
    }
}

TEST(MorseDecoder, WideCharacterSpacingOfThePractice)
{
    // Characters at 20 WPM spaced as at 8 WPM: gaps of 7.5 dots between
    // characters and 17.5 between words, as a learner copies the practice.
    Fist fist = Steady(20);
    // This gap of 7.5 dots is longer than a standard word gap of 7, so a decoder that expects
    // standard spacing would put a space after each character.
    fist.charGapDots = 3 * 20.0 / 8;
    fist.wordGapDots = 7 * 20.0 / 8;
    MorseDecoder::Options options = StartAt(20);
    // Only the character gap is passed on; the wider word gap is left for the decoder to tell
    // apart.
    options.charGapDots = fist.charGapDots;
    EXPECT_EQ(DecodeMorse(Key(kText, fist), options).toStdString(), kText);
    // Started with standard spacing in mind, it learns the wide spacing within two words.
    const std::string decoded = DecodeMorse(Key("CQ CQ " + kText, fist), StartAt(20)).toStdString();
    ASSERT_GE(decoded.size(), kText.size());
    EXPECT_EQ(decoded.substr(decoded.size() - kText.size()), kText) << decoded;
}

TEST(MorseDecoder, ContactBounceMakesNoPhantomElements)
{
    for (double bounceMs : {1.0, 2.0, 4.0}) {
        SCOPED_TRACE(bounceMs);
        Fist fist = Steady(20);
        fist.bounceMs = bounceMs;
        EXPECT_EQ(DecodeMorse(Key("CQ TEST PARIS 5", fist), StartAt(20)).toStdString(), "CQ TEST PARIS 5");
    }
}

TEST(MorseDecoder, UnknownPatternsAndProsigns)
{
    struct Case {
        std::string code;
        const char *text;
    };
    // The last two cases guard the neighbours of the prosigns: "-.-" must stay the letter K and
    // ".-.-.-" the full stop, though prosigns begin the same way.
    for (const Case &c : {Case{"........", "*"}, Case{"..--", "*"}, Case{".-.-.", "^AR"}, Case{"...-.-", "^SK"},
                          Case{"-.--.", "^KN"}, Case{"-.-", "K"}, Case{".-.-.-", "."}}) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(DecodeMorse(Key("E ~ E", Steady(20), {c.code}), StartAt(20)).toStdString(),
                  std::string("E ") + c.text + " E");
    }
}

TEST(MorseDecoder, ShowsEachCharacterLiveOnceTheGapIsLongEnough)
{
    // 20 WPM: dot 60 ms. "TE" then silence.
    MorseDecoder decoder(StartAt(20));
    decoder.Edge(true, 0);
    decoder.Edge(false, 180);  // T
    decoder.Idle(180 + 60);
    EXPECT_EQ(decoder.TakeNewText(), "") << "one dot of silence may be an element gap";
    decoder.Idle(180 + 180);
    EXPECT_EQ(decoder.TakeNewText(), "T") << "three dots of silence end the character";
    decoder.Edge(true, 360);
    decoder.Edge(false, 420);  // E
    decoder.Idle(420 + 200);
    EXPECT_EQ(decoder.TakeNewText(), "E");
    decoder.Idle(420 + 280);
    EXPECT_EQ(decoder.TakeNewText(), "") << "under five dots is no word gap yet";
    decoder.Idle(420 + 420);
    EXPECT_EQ(decoder.TakeNewText(), " ");
    decoder.Idle(420 + 5000);
    EXPECT_EQ(decoder.TakeNewText(), "") << "one space however long the silence";
    decoder.Edge(true, 6000);
    decoder.Edge(false, 6060);
    decoder.Flush();
    EXPECT_EQ(decoder.Text(), "TE E");
}

TEST(MorseDecoder, KeepsTheClassifiedElementsWithTheirTimes)
{
    MorseDecoder decoder(StartAt(20));
    for (const KeyEdge &e : Key("AN", Steady(20)))
        decoder.Edge(e);
    decoder.Flush();
    using K = keying::ElementKind;
    const std::vector<std::pair<K, double>> expected = {{K::Dot, 60},      {K::ElementGap, 60}, {K::Dash, 180},
                                                        {K::CharGap, 180}, {K::Dash, 180},      {K::ElementGap, 60},
                                                        {K::Dot, 60}};
    ASSERT_EQ(decoder.Elements().size(), expected.size());
    double t = 1000;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(decoder.Elements()[i].kind, expected[i].first) << i;
        EXPECT_DOUBLE_EQ(decoder.Elements()[i].lengthMs, expected[i].second) << i;
        EXPECT_DOUBLE_EQ(decoder.Elements()[i].startMs, t) << i;
        t += expected[i].second;
    }
}

TEST(MorseDecoder, AKeyHeldDownTeachesNothing)
{
    MorseDecoder decoder(StartAt(20));
    decoder.Edge(true, 0);
    decoder.Edge(false, 60000);
    decoder.Idle(61000);
    EXPECT_EQ(decoder.Text(), "T ");
    // The minute-long mark is read as a dash, but it must not count towards the speed. If it did,
    // the dot would grow so long that the PARIS below would come out as dots.
    EXPECT_NEAR(decoder.DotMs(), 60.0, 1e-9);
    double t = 62000;
    for (const KeyEdge &e : Key("PARIS", Steady(20))) {
        // Key starts its texts at 1000 ms, so this moves the first edge to 62000, after the
        // silence already reported. The space was written by Idle, and the longer gap must not add
        // a second one.
        decoder.Edge(e.down, e.timeMs - 1000 + t);
    }
    decoder.Flush();
    EXPECT_EQ(decoder.Text(), "T PARIS");
}

// --- the word space, whatever spacing the learner keys -----------------------------
// "TEST MKR CQ" keyed with one of the usual spacings, read by a decoder that
// expects the practice's speed and spacing, as Send Practice starts it. Worked
// by hand at 25 WPM (dot 1200 / 25 = 48 ms): standard spacing keys 144 ms
// between characters and 336 ms between words; Telvaro's own spacing 240 ms
// and 576 ms. A hand's character gaps wander: "uneven" keys them in turn 3,
// 4 and 4.5 dots (5, 5.5 and 4.5 for Telvaro's spacing), the word gaps 7
// (11 and 12).
namespace {
struct SpacingRow {
    const char *name;
    std::vector<double> charGapDots;  // used in turn
    std::vector<double> wordGapDots;  // used in turn
    int keyedWpm;
    int practiceWpm;     // the decoder's expected speed
    int practiceEffWpm;  // its expected spacing, as Send Practice derives it
    const char *expected;
};

// Edges of the text, each gap in dots as the row says, from 1000 ms.
std::vector<KeyEdge> KeySpaced(const std::string &text, const SpacingRow &row)
{
    const double dot = 1200.0 / row.keyedWpm;
    std::vector<KeyEdge> edges;
    double t = 1000.0;
    std::size_t chars = 0, words = 0;
    bool wordGap = false;
    for (char c : text) {
        if (c == ' ') {
            wordGap = true;
            continue;
        }
        if (!edges.empty())
            t += dot * (wordGap ? row.wordGapDots[words++ % row.wordGapDots.size()]
                                : row.charGapDots[chars++ % row.charGapDots.size()]);
        wordGap = false;
        const std::string &code = kCodes.at(c);
        for (std::size_t i = 0; i < code.size(); ++i) {
            if (i > 0)
                t += dot;
            edges.push_back({t, true});
            t += code[i] == '.' ? dot : 3 * dot;
            edges.push_back({t, false});
        }
    }
    return edges;
}

MorseDecoder::Options AsSendPracticeStarts(const SpacingRow &row)
{
    MorseDecoder::Options o;
    o.startWpm = row.practiceWpm;
    const double stretch = double(row.practiceWpm) / row.practiceEffWpm;
    if (stretch > 1.0)
        o.charGapDots = 1.0 + 4.0 * stretch;
    return o;
}

const SpacingRow kSpacingRows[] = {
    {"Standard15", {3}, {7}, 15, 15, 15, "TEST MKR CQ"},
    {"Standard20", {3}, {7}, 20, 20, 20, "TEST MKR CQ"},
    {"Standard25", {3}, {7}, 25, 25, 25, "TEST MKR CQ"},
    {"Standard30", {3}, {7}, 30, 30, 30, "TEST MKR CQ"},
    {"Standard40", {3}, {7}, 40, 40, 40, "TEST MKR CQ"},
    {"Telvaro15", {5}, {12}, 15, 15, 15, "TEST MKR CQ"},
    {"Telvaro20", {5}, {12}, 20, 20, 20, "TEST MKR CQ"},
    {"Telvaro25", {5}, {12}, 25, 25, 25, "TEST MKR CQ"},
    {"Telvaro30", {5}, {12}, 30, 30, 30, "TEST MKR CQ"},
    {"Telvaro40", {5}, {12}, 40, 40, 40, "TEST MKR CQ"},
    // keyed a fifth slower or faster than the practice
    {"StandardSlowerThanPractice", {3}, {7}, 20, 25, 25, "TEST MKR CQ"},
    {"StandardFasterThanPractice", {3}, {7}, 30, 25, 25, "TEST MKR CQ"},
    {"TelvaroSlowerThanPractice", {5}, {12}, 20, 25, 25, "TEST MKR CQ"},
    {"TelvaroFasterThanPractice", {5}, {12}, 30, 25, 25, "TEST MKR CQ"},
    // the practice at a lower effective speed: the decoder expects wide spacing
    {"StandardUnderWidePractice", {3}, {7}, 25, 25, 15, "TEST MKR CQ"},
    {"TelvaroUnderWidePractice", {5}, {12}, 25, 25, 15, "TEST MKR CQ"},
    // a hand's uneven gaps
    {"StandardUneven", {3, 4, 4.5}, {7}, 25, 25, 20, "TEST MKR CQ"},
    {"TelvaroUneven", {5, 5.5, 4.5}, {11, 12}, 25, 25, 25, "TEST MKR CQ"},
};

class WordSpaceTable : public ::testing::TestWithParam<SpacingRow> {};

TEST_P(WordSpaceTable, KeepsTheSpacesBetweenTheWords)
{
    const SpacingRow &row = GetParam();
    const std::vector<KeyEdge> edges = KeySpaced("TEST MKR CQ", row);
    EXPECT_EQ(DecodeMorse(edges, AsSendPracticeStarts(row)).toStdString(), row.expected);

    // Live, as Send Practice reads it: a look at the silence every 10 ms.
    MorseDecoder live(AsSendPracticeStarts(row));
    std::size_t next = 0;
    for (double t = edges.front().timeMs; next < edges.size(); t += 10) {
        while (next < edges.size() && edges[next].timeMs <= t)
            live.Edge(edges[next++]);
        live.Idle(t);
    }
    live.Flush();
    EXPECT_EQ(live.Text().toStdString(), row.expected);
}

INSTANTIATE_TEST_SUITE_P(Spacing, WordSpaceTable, ::testing::ValuesIn(kSpacingRows),
                         [](const ::testing::TestParamInfo<SpacingRow> &info) { return std::string(info.param.name); });
}  // namespace

TEST(MorseDecoder, PaddleWordSpaceOf331MsAt25Wpm)
{
    // The learner's keying, by hand: 25 WPM, dot 48 ms, dash 144 ms, element
    // gaps 48 ms, character gaps 144 ms, word spaces 331 ms.
    const std::vector<KeyEdge> edges = {
        {0, true},    {144, false},                                                             // T
        {288, true},  {336, false},                                                             // E
        {480, true},  {528, false},  {576, true},  {624, false},  {672, true},  {720, false},   // S
        {864, true},  {1008, false},                                                            // T
        {1339, true}, {1483, false}, {1531, true}, {1675, false},                               // M
        {1819, true}, {1963, false}, {2011, true}, {2059, false}, {2107, true}, {2251, false},  // K
        {2395, true}, {2443, false}, {2491, true}, {2635, false}, {2683, true}, {2731, false},  // R
        {3062, true}, {3206, false}, {3254, true}, {3302, false}, {3350, true}, {3494, false},
        {3542, true}, {3590, false},  // C
        {3734, true}, {3878, false}, {3926, true}, {4070, false}, {4118, true}, {4166, false},
        {4214, true}, {4358, false},  // Q
    };
    EXPECT_EQ(DecodeMorse(edges, StartAt(25)).toStdString(), "TEST MKR CQ");
}
