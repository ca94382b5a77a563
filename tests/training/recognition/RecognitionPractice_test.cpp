// Instant Recognition without sound: the judging of typed answers, the
// response time from the end of the item's tones, early and late keys, the
// return of a missed item, and the figures of the summary.

#include "support/ScriptedRecognitionItems.h"
#include "training/recognition/RecognitionJudge.h"
#include "training/recognition/RecognitionPractice.h"
#include "training/recognition/RecognitionSummary.h"

#include <gtest/gtest.h>

#include <deque>

namespace {
using recognition::ItemKind;
using recognition::Verdict;

// --- judging -------------------------------------------------------------------
struct JudgeCase {
    const char *name;
    // Given by hand in each row, so the judging is tested apart from KindOf, which has a test of
    // its own.
    ItemKind kind;
    const char *item;
    // Case does not matter to the verdict: "k" answers "K" and "paris" answers "PARIS".
    const char *typed;
    // True once the learner has closed the answer, as with space or Enter. It settles a text that
    // still fits: "PAR" for "PARIS" is Pending while open and Wrong once ended. A single character
    // is judged without it.
    bool ended;
    // Pending means no verdict yet. It is also the result for an ended but empty answer, so
    // closing with nothing typed is not a mistake.
    Verdict verdict;
};

class JudgeTable : public ::testing::TestWithParam<JudgeCase> {};

TEST_P(JudgeTable, Judges)
{
    const JudgeCase &c = GetParam();
    // A text is compared as a prefix while it is open. "PO" fails against "PARIS" at its second
    // letter and "ONE" fails against "ON" by its length, both before any end key, while the
    // complete "PARIS" still waits for the end.
    EXPECT_EQ(recognition::Judge(c.kind, QString::fromLatin1(c.item), QString::fromLatin1(c.typed), c.ended),
              c.verdict);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Cases, JudgeTable,
    ::testing::Values(
        JudgeCase{"CharacterRightAtFirstKey", ItemKind::Character, "K", "K", false, Verdict::Right},
        JudgeCase{"CharacterLowerCaseKeyIsRight", ItemKind::Character, "K", "k", false, Verdict::Right},
        JudgeCase{"CharacterWrongAtFirstKey", ItemKind::Character, "K", "R", false, Verdict::Wrong},
        JudgeCase{"NothingTypedIsNoAnswer", ItemKind::Character, "K", "", true, Verdict::Pending},
        JudgeCase{"WordPrefixWaits", ItemKind::Text, "PARIS", "PAR", false, Verdict::Pending},
        JudgeCase{"WholeWordWaitsForSpace", ItemKind::Text, "PARIS", "PARIS", false, Verdict::Pending},
        JudgeCase{"WordRightAtSpace", ItemKind::Text, "PARIS", "paris", true, Verdict::Right},
        JudgeCase{"WordCutShortAtSpaceIsWrong", ItemKind::Text, "PARIS", "PAR", true, Verdict::Wrong},
        JudgeCase{"WordWrongAsSoonAsItCannotMatch", ItemKind::Text, "PARIS", "PO", false, Verdict::Wrong},
        JudgeCase{"WordTooLongIsWrongAtOnce", ItemKind::Text, "ON", "ONE", false, Verdict::Wrong},
        JudgeCase{"CallRightAtEnter", ItemKind::Text, "DL1ABC", "DL1ABC", true, Verdict::Right},
        JudgeCase{"CallDigitWrongAtOnce", ItemKind::Text, "DL1ABC", "DL2", false, Verdict::Wrong}),
    [](const ::testing::TestParamInfo<JudgeCase> &info) { return std::string(info.param.name); });
// clang-format on

TEST(RecognitionJudge, KindOfItem)
{
    // The kind follows from the length: one character is a Character even when it is punctuation,
    // and two are already Text.
    EXPECT_EQ(recognition::KindOf(QStringLiteral("K")), ItemKind::Character);
    EXPECT_EQ(recognition::KindOf(QStringLiteral("?")), ItemKind::Character);
    EXPECT_EQ(recognition::KindOf(QStringLiteral("KM")), ItemKind::Text);
}

// --- keys and times --------------------------------------------------------------
using ScriptedItems = ScriptedRecognitionItems;

// Nanoseconds in a millisecond. The 64-bit type matters, since products such as 5000 * kMs =
// 5,000,000,000 do not fit in 32 bits.
constexpr int64_t kMs = 1000000;
// The moment the tones end on the made-up clock of these tests. It lies well above zero so that
// rows can place keys before it, such as at 10 ms or 100 ms, with positive times.
constexpr int64_t kToneEnd = 5000 * kMs;

struct Key {
    QChar key;
    int64_t atNs;  // absolute
    // What OnKey must return for this key: Early for a key before the end of the tones, Typed for
    // a letter that leaves the answer open, Judged for the key that settles it, Ignored for a key
    // that adds nothing to the answer.
    RecognitionPractice::KeyOutcome outcome;
};
struct KeyCase {
    const char *name;
    const char *item;
    std::vector<Key> keysWhilePlaying;  // before ItemSounded
    std::vector<Key> keys;              // after ItemSounded(kToneEnd)
    int64_t tickAtNs;                   // a Tick after the keys (0: none)
    Verdict verdict;                    // Pending: no verdict yet
    // The answer as the practice keeps it, in capitals: the row that presses 'k' expects "K".
    // Early keys are not part of it.
    const char *typed;
    // Milliseconds from the end of the tones to the first key of the answer, not to the key that
    // settled it: PARIS begun at +250 and closed at +500 gives 250. It is -1 when no key came in
    // time.
    int responseMs;
    // Keys pressed before the tones ended, collected apart from the answer. They neither settle
    // the item nor spoil it: an early K followed by a K at +5 ms is still right, with 5 ms as its
    // time.
    const char *early;
};

using KO = RecognitionPractice::KeyOutcome;

class KeyTable : public ::testing::TestWithParam<KeyCase> {};

TEST_P(KeyTable, JudgesAndTimes)
{
    const KeyCase &c = GetParam();
    ScriptedItems items({QString::fromLatin1(c.item)});
    // The second argument is the time limit in milliseconds: with 3000, a Tick at +2999 leaves the
    // item open and one at +3000 closes it as late.
    RecognitionPractice practice(items, 3000);
    ASSERT_EQ(practice.NextItem(), QString::fromLatin1(c.item));
    for (const Key &k : c.keysWhilePlaying)
        EXPECT_EQ(practice.OnKey(k.key, k.atNs), k.outcome) << "key " << QString(k.key).toStdString();
    // From here on a key is sorted by its own time, not by the order of the calls. A key stamped
    // 30 ms before kToneEnd is still Early although it arrives after this call, and one stamped
    // exactly at kToneEnd counts with 0 ms.
    practice.ItemSounded(kToneEnd);
    for (const Key &k : c.keys)
        EXPECT_EQ(practice.OnKey(k.key, k.atNs), k.outcome) << "key " << QString(k.key).toStdString();
    // For a text already begun the limit runs from its last key. With keys at +100 and +200 a tick
    // at +3200 is 3000 ms after the last one and ends it as Wrong; with the last key at +2900 the
    // same tick comes after just 300 ms and the answer stays open.
    if (c.tickAtNs != 0)
        practice.Tick(c.tickAtNs);
    // An open item has no Answer to take, so the typed and early keys are read from the practice
    // itself. The row's responseMs is not compared here; the -1 in such rows is a filler.
    if (c.verdict == Verdict::Pending) {
        EXPECT_FALSE(practice.HasVerdict());
        EXPECT_EQ(practice.Typed(), QString::fromLatin1(c.typed));
        EXPECT_EQ(practice.Early(), QString::fromLatin1(c.early));
        return;
    }
    // This has to stop the test on failure, because the lines below take an answer that would not
    // exist.
    ASSERT_TRUE(practice.HasVerdict());
    const RecognitionPractice::Answer a = practice.TakeAnswer();
    EXPECT_EQ(a.verdict, c.verdict);
    EXPECT_EQ(a.typed, QString::fromLatin1(c.typed));
    EXPECT_EQ(a.responseMs, c.responseMs);
    EXPECT_EQ(a.early, QString::fromLatin1(c.early));
    EXPECT_FALSE(practice.HasVerdict()) << "an answer is handed over once";
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Cases, KeyTable,
    ::testing::Values(
        KeyCase{"CharacterRightTimedFromToneEnd", "K", {}, {{u'k', kToneEnd + 412 * kMs, KO::Judged}}, 0,
                Verdict::Right, "K", 412, ""},
        KeyCase{"CharacterWrongAtFirstKeyLaterKeysIgnored", "K", {},
                {{u'R', kToneEnd + 300 * kMs, KO::Judged}, {u'K', kToneEnd + 350 * kMs, KO::Ignored}}, 0,
                Verdict::Wrong, "R", 300, ""},
        KeyCase{"KeysWhileTheItemPlaysAreEarly", "K", {{u'K', 100 * kMs, KO::Early}},
                {{u'M', kToneEnd + 200 * kMs, KO::Judged}}, 0, Verdict::Wrong, "M", 200, "K"},
        KeyCase{"KeysBeforeTheTonesStopSoundingAreEarly", "K",
                {},
                {{u'K', kToneEnd - 30 * kMs, KO::Early}, {u'K', kToneEnd + 5 * kMs, KO::Judged}}, 0, Verdict::Right,
                "K", 5, "K"},
        KeyCase{"KeyAtTheVeryEndCountsZero", "K", {}, {{u'K', kToneEnd, KO::Judged}}, 0, Verdict::Right, "K", 0, ""},
        KeyCase{"NoKeyWithinTheLimitIsLate", "K", {}, {}, kToneEnd + 3000 * kMs, Verdict::Wrong, "", -1, ""},
        KeyCase{"JustBeforeTheLimitStillWaits", "K", {}, {}, kToneEnd + 2999 * kMs, Verdict::Pending, "", -1, ""},
        KeyCase{"EarlyKeysAloneAreLate", "K", {{u'K', 10 * kMs, KO::Early}}, {}, kToneEnd + 3000 * kMs,
                Verdict::Wrong, "", -1, "K"},
        KeyCase{"StraySpaceIsNoAnswer", "K", {}, {{u' ', kToneEnd + 100 * kMs, KO::Ignored},
                                                  {u'K', kToneEnd + 400 * kMs, KO::Judged}},
                0, Verdict::Right, "K", 400, ""},
        KeyCase{"WordRightAtSpaceTimedAtFirstKey", "PARIS", {},
                {{u'P', kToneEnd + 250 * kMs, KO::Typed},
                 {u'A', kToneEnd + 300 * kMs, KO::Typed},
                 {u'R', kToneEnd + 350 * kMs, KO::Typed},
                 {u'I', kToneEnd + 400 * kMs, KO::Typed},
                 {u'S', kToneEnd + 450 * kMs, KO::Typed},
                 {u' ', kToneEnd + 500 * kMs, KO::Judged}},
                0, Verdict::Right, "PARIS", 250, ""},
        KeyCase{"WordWrongAsSoonAsItCannotMatch", "PARIS", {},
                {{u'P', kToneEnd + 250 * kMs, KO::Typed}, {u'O', kToneEnd + 300 * kMs, KO::Judged}}, 0,
                Verdict::Wrong, "PO", 250, ""},
        KeyCase{"SecondLetterOffIsWrongAtOnce", "ON", {},
                {{u'O', kToneEnd + 100 * kMs, KO::Typed},
                 {u'M', kToneEnd + 150 * kMs, KO::Judged}},
                0, Verdict::Wrong, "OM", 100, ""},
        KeyCase{"CallWrongAtTheFirstKeyOff", "DL1AB", {},
                {{u'D', kToneEnd + 600 * kMs, KO::Typed},
                 {u'L', kToneEnd + 650 * kMs, KO::Typed},
                 {u'X', kToneEnd + 700 * kMs, KO::Judged}},
                0, Verdict::Wrong, "DLX", 600, ""},
        KeyCase{"TextBegunButNotEndedIsJudgedAfterTheLimit", "PARIS", {},
                {{u'P', kToneEnd + 100 * kMs, KO::Typed}, {u'A', kToneEnd + 200 * kMs, KO::Typed}},
                kToneEnd + 3200 * kMs, Verdict::Wrong, "PA", 100, ""},
        KeyCase{"TextLimitRunsFromTheLastKey", "PARIS", {},
                {{u'P', kToneEnd + 100 * kMs, KO::Typed}, {u'A', kToneEnd + 2900 * kMs, KO::Typed}},
                kToneEnd + 3200 * kMs, Verdict::Pending, "PA", -1, ""}),
    [](const ::testing::TestParamInfo<KeyCase> &info) { return std::string(info.param.name); });
// clang-format on

TEST(RecognitionPractice, BackspaceCorrectsAWordAnswer)
{
    ScriptedItems items({QStringLiteral("ON")});
    RecognitionPractice practice(items, 3000);
    practice.NextItem();
    practice.ItemSounded(kToneEnd);
    EXPECT_EQ(practice.OnKey(u'O', kToneEnd + 100 * kMs), KO::Typed);
    // Backspace reports Ignored although it does take the O away again, as the empty Typed() on
    // the next line shows. The outcome tells that no letter was added, not that nothing changed.
    EXPECT_EQ(practice.OnKey(RecognitionPractice::kBackspaceKey, kToneEnd + 150 * kMs), KO::Ignored);
    EXPECT_EQ(practice.Typed(), QString());
    EXPECT_EQ(practice.OnKey(u'O', kToneEnd + 200 * kMs), KO::Typed);
    EXPECT_EQ(practice.OnKey(u'N', kToneEnd + 250 * kMs), KO::Typed);
    EXPECT_EQ(practice.OnKey(RecognitionPractice::kEnterKey, kToneEnd + 300 * kMs), KO::Judged);
    const auto a = practice.TakeAnswer();
    EXPECT_TRUE(a.Right());
    // The erased O at +100 keeps its claim on the time. Typing the O anew at +200 does not restart
    // it, so correcting an answer gives no better figure.
    EXPECT_EQ(a.responseMs, 100) << "the first key of the answer starts the time";
}

TEST(RecognitionPractice, AbandonedItemLeavesNoAnswer)
{
    ScriptedItems items({QStringLiteral("K")});
    RecognitionPractice practice(items, 3000);
    practice.NextItem();
    practice.ItemSounded(kToneEnd);
    practice.Abandon();
    // After Abandon even the right key within the limit is Ignored, and the item leaves neither a
    // verdict nor an entry in Answers().
    EXPECT_EQ(practice.OnKey(u'K', kToneEnd + 100 * kMs), KO::Ignored);
    EXPECT_FALSE(practice.HasVerdict());
    EXPECT_TRUE(practice.Answers().empty());
}

// --- an item that ran out untouched ----------------------------------------------
// Each step: the item plays, then the learner keys (a key, its delay) or does
// nothing (late); counted = the answers counted after the step.
struct UntouchedCase {
    const char *name;
    // The key '=' stands for the first letter of whatever item is playing, so a row can ask for a
    // right answer without naming the item. 'X' is in none of the scripted items and is therefore
    // wrong. The delay is unused when the key is QChar().
    std::vector<std::pair<QChar, int>> steps;  // key and ms after the tones; QChar() = no key
    bool keyDuringLast;                        // a key while the last item plays (an early key)
    int countedAtEnd;                          // before Stop (DropHeld)
    // Differs from countedAtEnd by one where the last item ran out with no key at all, since that
    // miss is still held; where nothing is held the two numbers agree.
    int countedIfItemsRunOut;                  // CountHeld instead
};

class UntouchedTable : public ::testing::TestWithParam<UntouchedCase> {};

TEST_P(UntouchedTable, TheLastUntouchedItemWaitsForTheLearner)
{
    const UntouchedCase &c = GetParam();
    ScriptedItems items({QStringLiteral("K"), QStringLiteral("M"), QStringLiteral("R"), QStringLiteral("S"),
                         QStringLiteral("U"), QStringLiteral("A")});
    RecognitionPractice practice(items, 3000);
    for (std::size_t i = 0; i < c.steps.size(); ++i) {
        const QString item = practice.NextItem();
        // Sent before ItemSounded and stamped 10 ms before the end of the tones, so it is an early
        // key. 'E' is not among the items; its mere presence makes the following timeout a counted
        // miss instead of a held one.
        if (i + 1 == c.steps.size() && c.keyDuringLast)
            practice.OnKey(u'E', kToneEnd - 10 * kMs);
        practice.ItemSounded(kToneEnd);
        const auto [key, ms] = c.steps[i];
        // No key in this step: the tick at exactly the limit must itself report the verdict, hence
        // the assertion on its result.
        if (key.isNull())
            ASSERT_TRUE(practice.Tick(kToneEnd + 3000 * kMs));
        else
            practice.OnKey(key == u'=' ? item.at(0) : key, kToneEnd + ms * kMs);
        ASSERT_TRUE(practice.HasVerdict());
        // The verdict has to be taken before the next item. A held miss is handed over here too,
        // yet stays out of Answers() until it is counted.
        practice.TakeAnswer();
    }
    // Both endings start from the same state, so the practice is copied before either is applied:
    // one copy drops the held miss, the other counts it.
    RecognitionPractice other = practice;
    practice.DropHeld();
    EXPECT_EQ(int(practice.Answers().size()), c.countedAtEnd);
    other.CountHeld();
    EXPECT_EQ(int(other.Answers().size()), c.countedIfItemsRunOut);
    EXPECT_FALSE(practice.HasHeld());
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Steps, UntouchedTable,
    ::testing::Values(
        // right, wrong, then nothing: the learner went for Stop; 2 of 3 count.
        UntouchedCase{"LastLeftAloneBeforeStop", {{u'=', 300}, {u'X', 250}, {QChar(), 0}}, false, 2, 3},
        // the miss is followed by an answer: it was a real miss.
        UntouchedCase{"MissFollowedByAnAnswer", {{u'=', 300}, {QChar(), 0}, {u'=', 400}}, false, 3, 3},
        // two misses in a row: the second's verdict counts the first.
        UntouchedCase{"TwoMissesInARow", {{u'=', 300}, {QChar(), 0}, {QChar(), 0}}, false, 2, 3},
        // a key while the item sounded: the learner was there.
        UntouchedCase{"EarlyKeyIsAnAnswer", {{u'=', 300}, {QChar(), 0}}, true, 2, 2},
        // a wrong key after the tones: counted at once.
        UntouchedCase{"WrongKeyCountsAtOnce", {{u'X', 200}}, false, 1, 1}),
    [](const ::testing::TestParamInfo<UntouchedCase> &info) { return std::string(info.param.name); });
// clang-format on

TEST(RecognitionPractice, AKeyForTheNextItemCountsTheMissBeforeItInOrder)
{
    ScriptedItems items({QStringLiteral("K"), QStringLiteral("M")});
    RecognitionPractice practice(items, 3000);
    practice.NextItem();
    practice.ItemSounded(kToneEnd);
    ASSERT_TRUE(practice.Tick(kToneEnd + 3000 * kMs));
    // Taking the answer and counting it are two things: the caller gets the miss right away, while
    // Answers() stays empty because nobody touched a key.
    const auto missed = practice.TakeAnswer();
    EXPECT_FALSE(missed.Right()) << "still a miss for the replay and the requeue";
    EXPECT_TRUE(practice.HasHeld());
    EXPECT_TRUE(practice.Answers().empty());
    practice.NextItem();
    practice.ItemSounded(kToneEnd);
    // This key shows that the learner is present, so the held K enters the list now, ahead of M,
    // which follows when its own answer is taken. That keeps Answers() in playing order.
    EXPECT_EQ(practice.OnKey(u'M', kToneEnd + 100 * kMs), KO::Judged);
    ASSERT_EQ(practice.Answers().size(), 1u) << "the key counts the miss; the new answer is not taken yet";
    EXPECT_EQ(practice.Answers()[0].item, QStringLiteral("K"));
    practice.TakeAnswer();
    ASSERT_EQ(practice.Answers().size(), 2u);
    EXPECT_EQ(practice.Answers()[1].item, QStringLiteral("M"));
}

// --- a missed item comes back ------------------------------------------------------
TEST(RecognitionPractice, MissedItemComesBackAsTheThirdItemAfterIt)
{
    ScriptedItems items({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D"),
                         QStringLiteral("E"), QStringLiteral("F"), QStringLiteral("G")});
    RecognitionPractice practice(items, 3000);
    QStringList played;
    // A is missed (late), B answered wrong, the rest right.
    for (int i = 0; i < 8; ++i) {
        const QString item = practice.NextItem();
        played << item;
        practice.ItemSounded(kToneEnd);
        // The current item is already in played, so just the first i entries are searched. A and B
        // are thus missed on their first playing and answered right when they return.
        if (item == QLatin1String("A") && !played.mid(0, i).contains(item))
            practice.Tick(kToneEnd + 3000 * kMs);
        else if (item == QLatin1String("B") && !played.mid(0, i).contains(item))
            practice.OnKey(u'X', kToneEnd + 100 * kMs);
        else
            practice.OnKey(item.at(0), kToneEnd + 100 * kMs);
        ASSERT_TRUE(practice.HasVerdict()) << item.toStdString();
        practice.TakeAnswer();
    }
    // Two other items stand between a miss and its return: A, then B and C, then A again; B, then
    // C and A, then B again. The two repeats take two of the eight turns, so the script gets as
    // far as F and G is not played.
    EXPECT_EQ(played.join(QString()), QStringLiteral("ABCABDEF"));
}

TEST(RecognitionPractice, MissedAgainComesBackAgain)
{
    ScriptedItems items({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D"),
                         QStringLiteral("E"), QStringLiteral("F")});
    RecognitionPractice practice(items, 3000);
    QString played;
    for (int i = 0; i < 7; ++i) {
        const QString item = practice.NextItem();
        played += item;
        practice.ItemSounded(kToneEnd);
        // A is answered wrong each time it plays, everything else right.
        practice.OnKey(item == QLatin1String("A") ? QChar(u'X') : item.at(0), kToneEnd + 100 * kMs);
        practice.TakeAnswer();
    }
    // Each miss of A sets its return anew, three turns on: it plays in turns 1, 4 and 7, with B C
    // and then D E between.
    EXPECT_EQ(played, QStringLiteral("ABCADEA"));
}

// --- the figures -----------------------------------------------------------------
RecognitionPractice::Answer Ans(const char *item, const char *typed, int ms)
{
    RecognitionPractice::Answer a;
    a.item = QString::fromLatin1(item);
    a.typed = QString::fromLatin1(typed);
    a.responseMs = ms;
    // Builds the verdict the way the summary needs it: a negative time marks a late answer, which
    // is Wrong whatever the text.
    a.verdict = ms >= 0 && a.item == a.typed ? Verdict::Right : Verdict::Wrong;
    return a;
}

TEST(RecognitionSummary, MedianAndPercentile)
{
    // With no times there is no median, and -1 stands for that, the same value a late answer
    // carries as its time.
    EXPECT_EQ(RecognitionSummary::MedianMs({}), -1);
    EXPECT_EQ(RecognitionSummary::MedianMs({500}), 500);
    EXPECT_EQ(RecognitionSummary::MedianMs({300, 100, 200}), 200);
    // An even count takes the mean of the middle two, with halves rounded up: (200 + 301) / 2 =
    // 250.5 becomes 251. The list above it shows that the input need not be sorted.
    EXPECT_EQ(RecognitionSummary::MedianMs({100, 200, 301, 400}), 251);
    EXPECT_EQ(RecognitionSummary::PercentileMs({}, 90), -1);
    // Nearest rank: ceil(0.9 * 10) = 9th of the sorted times.
    EXPECT_EQ(RecognitionSummary::PercentileMs({10, 20, 30, 40, 50, 60, 70, 80, 90, 100}, 90), 90);
    // ceil(0.9 * 3) = ceil(2.7) = 3, so the third and largest time; for a single time the rank is
    // ceil(0.9) = 1.
    EXPECT_EQ(RecognitionSummary::PercentileMs({10, 20, 30}, 90), 30);
    EXPECT_EQ(RecognitionSummary::PercentileMs({7}, 90), 7);
}

TEST(RecognitionSummary, CountsSlowestAndConfused)
{
    // clang-format off
    const std::vector<RecognitionPractice::Answer> answers = {
        Ans("K", "K", 300), Ans("K", "K", 500), Ans("M", "M", 900), Ans("R", "K", 700), Ans("R", "K", 600),
        Ans("M", "R", 400), Ans("S", "", -1),   Ans("U", "U", 200), Ans("A", "A", 250), Ans("P", "P", 260),
        Ans("T", "T", 270)};
    // clang-format on
    const RecognitionSummary s = RecognitionSummary::Of(answers);
    // The late S counts as an item but adds no time, so the figures below rest on ten times from
    // eleven items. Wrong answers do add theirs.
    EXPECT_EQ(s.items, 11);
    EXPECT_EQ(s.right, 7);
    // Times in time: 200 250 260 270 300 400 500 600 700 900 (10): median 350, 90th: 9th = 700.
    EXPECT_EQ(s.medianMs, 350);
    EXPECT_EQ(s.p90Ms, 700);
    // Seven items have times, but the list stops at five: A with 250 ms and U with 200 ms fall off
    // the end.
    ASSERT_EQ(s.slowest.size(), 5u);
    // M: median(900, 400) = 650; R: median(700, 600) = 650; K: 400; P 260 ... ; S had no time.
    EXPECT_EQ(s.slowest[0].item, QStringLiteral("M"));
    EXPECT_EQ(s.slowest[0].medianMs, 650);
    // Times belong to the item that was played, not to what was typed: the two R answers typed as
    // K count for R and leave K at median(300, 500) = 400. M and R tie at 650, and M is expected
    // first.
    EXPECT_EQ(s.slowest[1].item, QStringLiteral("R"));
    EXPECT_EQ(s.slowest[2].item, QStringLiteral("K"));
    EXPECT_EQ(s.slowest[2].medianMs, 400);
    EXPECT_EQ(s.slowest[3].item, QStringLiteral("T"));
    EXPECT_EQ(s.slowest[4].item, QStringLiteral("P"));
    ASSERT_EQ(s.confused.size(), 2u) << "a late answer names no confusion";
    EXPECT_EQ(s.confused[0].item, QStringLiteral("R"));
    EXPECT_EQ(s.confused[0].typed, QStringLiteral("K"));
    // Equal pairs of played and typed are merged into one entry with a count, and the pair seen
    // twice stands before the one seen once.
    EXPECT_EQ(s.confused[0].count, 2);
    EXPECT_EQ(s.confused[1].item, QStringLiteral("M"));
    EXPECT_EQ(s.confused[1].typed, QStringLiteral("R"));
    const QString text = s.Text();
    EXPECT_TRUE(text.contains(QStringLiteral("Items: 11"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Right: 7")));
    EXPECT_TRUE(text.contains(QStringLiteral("Median time: 350 ms")));
    EXPECT_TRUE(text.contains(QStringLiteral("90th percentile: 700 ms")));
    // Checks the wording as well as the order: the count takes "times" for 2 and "time" for 1.
    EXPECT_TRUE(text.contains(QStringLiteral("R as K (2 times), M as R (1 time)"))) << text.toStdString();
    EXPECT_EQ(s.StatusText(), QStringLiteral("Instant Recognition: 7 of 11 right, median 350 ms"));
}
}  // namespace
