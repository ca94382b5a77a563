// The aligned comparison: the learner's cases written out by hand, prosigns,
// padding, the last group, the copy marks and hostile input.

#include "training/AlignedComparison.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace {

using V = AlignedComparison::Verdict;

struct AlignedCase {
    const char *name;
    QString sent;
    QString typed;
    QString verdicts;  // VerdictLines joined by "|"
    // In the score, Chars counts the sent characters and the spaces between them, with a prosign
    // as one: TEST ^AR gives 4 + 1 + 1 = 6. A trailing space and the untyped end of the last group
    // stay out, so KMKM KMMK copied as KMKM KM gives 7 and not 9.
    QString message;
};

class AlignedTable : public ::testing::TestWithParam<AlignedCase> {};

TEST_P(AlignedTable, VerdictsAndScore)
{
    const AlignedCase &c = GetParam();
    const AlignedComparison r = AlignedComparison::Compare(c.sent, c.typed);
    // A result that was not scored has no message to check, so the row stops here instead of
    // failing again below.
    ASSERT_TRUE(r.scored);
    EXPECT_EQ(r.VerdictLines().join(QLatin1Char('|')), c.verdicts);
    EXPECT_EQ(r.message, c.message);
    // Characters not reached are no errors. For KMKM KMMK MKKM copied as kmkm the middle group
    // gives 4 missed, the last group 4 not reached, and the count is 4.
    EXPECT_EQ(r.errorCount, r.wrong + r.missed + r.extra);
}

// The percentage is what the errors leave, rounded down and held at 0 or above: the first row
// leaves 15 of 16, 93.75, and reads 93. An extra character costs as much as a missed one, so five
// extras against a single E read 0. Spaces get no verdict of their own, though the sent ones count
// in Chars.
INSTANTIATE_TEST_SUITE_P(
    Learner, AlignedTable,
    ::testing::Values(
        AlignedCase{"DroppedCharacterCountsOnce", "PARIS CQ TEST DE", "PRIS CQ TEST DE",
                    "P right|A missed|R right|I right|S right|C right|Q right|T right|E right|S right|T right|"
                    "D right|E right",
                    "1 Errors of 16 Chars 93% Correct"},
        AlignedCase{"UntypedRestIsMissedButTheLastGroupNotReached", "KMKM KMMK MKKM", "kmkm",
                    "K right|M right|K right|M right|K missed|M missed|M missed|K missed|"
                    "M not reached|K not reached|K not reached|M not reached",
                    "4 Errors of 9 Chars 55% Correct"},
        AlignedCase{"LastGroupHalfCopied", "KMKM KMMK", "KMKM KM",
                    "K right|M right|K right|M right|K right|M right|M not reached|K not reached",
                    "0 Errors of 7 Chars 100% Correct"},
        AlignedCase{"QsoWithKTokenCopiedAsHeard", "CQ DE W1AW ^KCQ DE W1AW ^K", "cq de w1aw k cq de w1aw k",
                    "C right|Q right|D right|E right|W right|1 right|A right|W right|^K right|"
                    "C right|Q right|D right|E right|W right|1 right|A right|W right|^K right",
                    "0 Errors of 24 Chars 100% Correct"},
        AlignedCase{"CallPaddingIsMissedNeverTyped", "W1AW K1ABC ", "W1__ K1ABC ",
                    "W right|1 right|A missed|W missed|K right|1 right|A right|B right|C right",
                    "2 Errors of 10 Chars 80% Correct"},
        AlignedCase{"ProsignCopiedAsPlus", "TEST ^AR", "TEST +", "T right|E right|S right|T right|^AR right",
                    "0 Errors of 6 Chars 100% Correct"},
        AlignedCase{"ExtraCharacterCountsOnce", "PARIS", "PAARIS", "P right|extra A|A right|R right|I right|S right",
                    "1 Errors of 5 Chars 80% Correct"},
        AlignedCase{"WrongCharacterCountsOnceAndSaysWhat", "KMR KRM", "KMS KRM",
                    "K right|M right|R wrong, typed S|K right|R right|M right", "1 Errors of 7 Chars 85% Correct"},
        AlignedCase{"SlipStaysInsideItsGroup", "KMR KRM", "KM KRM", "K right|M right|R missed|K right|R right|M right",
                    "1 Errors of 7 Chars 85% Correct"},
        AlignedCase{"CaseAndRunsOfSpacesNeverCount", "ab  cd", "  A B   c\nd ", "A right|B right|C right|D right",
                    "0 Errors of 6 Chars 100% Correct"},
        AlignedCase{"ProsignAsLettersAndAsToken", "^KN ^BK = +", "KN ^bk BT AR", "^KN right|^BK right|= right|+ right",
                    "0 Errors of 7 Chars 100% Correct"},
        AlignedCase{"SkVaVeAreOneSign", "^VE ^SK", "SK VA", "^VE right|^SK right", "0 Errors of 3 Chars 100% Correct"},
        AlignedCase{"UnknownTokenSendsOnlyItsTail", "^ARXX", "X", "X right", "0 Errors of 1 Chars 100% Correct"},
        AlignedCase{"UnknownTokenBeforeAKnownOne", "^AR^K^K", "K", "^K right", "0 Errors of 1 Chars 100% Correct"},
        AlignedCase{"KTokenSwallowsTheSpace", "^KX", "K X", "^K right|X right", "0 Errors of 2 Chars 100% Correct"},
        AlignedCase{"ExtrasCanOutnumberTheSent", "E", "EIIIII", "E right|extra I|extra I|extra I|extra I|extra I",
                    "5 Errors of 1 Chars 0% Correct"},
        AlignedCase{"AllWrongStaysInPlace", "KM", "XY", "K wrong, typed X|M wrong, typed Y",
                    "2 Errors of 2 Chars 0% Correct"},
        AlignedCase{"ControlCharactersAreGaps", QStringLiteral("AB CD"),
                    QString::fromUtf8("AB\x01\x02"
                                      "CD"),
                    "A right|B right|C right|D right", "0 Errors of 5 Chars 100% Correct"}),
    [](const ::testing::TestParamInfo<AlignedCase> &info) { return std::string(info.param.name); });

// The percentage is the share copied right, rounded down: a copy with any
// error never reads 100 %. Expected figures worked out by hand.
TEST(AlignedComparisonTest, AnyErrorScoresBelowAHundred)
{
    const auto groups = [](int n) {
        QStringList words;
        for (int i = 0; i < n; ++i)
            words << QStringLiteral("PARIS");
        return words.join(QLatin1Char(' '));
    };
    // 35 groups of PARIS with single spaces: 35 * 5 + 34 = 209 characters.
    const QString sent209 = groups(35);
    QString typed209 = sent209;
    // Overwriting in place keeps the length, so both slips count as wrong and not as missed or
    // extra. Writing through the index detaches the shared copy, so sent209 keeps its text.
    typed209[1] = QLatin1Char('X');   // the first group's A
    typed209[13] = QLatin1Char('X');  // the third group's R
    QString typed1000 = QString(1000, QLatin1Char('E'));
    typed1000[500] = QLatin1Char('T');
    struct Case {
        const char *what;
        QString sent;
        QString typed;
        const char *message;
    };
    // Rounded to the nearest whole number, the rows at 99.5 and 99.9 % would read 100 and the row
    // at 66.7 % would read 67. The last row has two errors against one character, which would be
    // -100 % if it were not held at 0.
    const Case cases[] = {
        {"two wrong in 209 (99.04 %)", sent209, typed209, "2 Errors of 209 Chars 99% Correct"},
        {"one wrong in 1000 (99.9 %)", QString(1000, QLatin1Char('E')), typed1000,
         "1 Errors of 1000 Chars 99% Correct"},
        {"one missed in 202 (99.5 %)", QString(200, QLatin1Char('E')) + QStringLiteral(" K"),
         QString(199, QLatin1Char('E')) + QStringLiteral(" K"), "1 Errors of 202 Chars 99% Correct"},
        {"one wrong in 3 (66.7 %)", QStringLiteral("KMR"), QStringLiteral("KMS"), "1 Errors of 3 Chars 66% Correct"},
        {"one wrong in 2 (50 %)", QStringLiteral("KM"), QStringLiteral("KX"), "1 Errors of 2 Chars 50% Correct"},
        {"none wrong in 209", sent209, sent209, "0 Errors of 209 Chars 100% Correct"},
        {"more extra than sent", QStringLiteral("E"), QStringLiteral("EII"), "2 Errors of 1 Chars 0% Correct"},
    };
    for (const Case &c : cases) {
        const AlignedComparison r = AlignedComparison::Compare(c.sent, c.typed);
        EXPECT_EQ(r.message, QString::fromLatin1(c.message)) << c.what;
    }
}

TEST(AlignedComparisonTest, NothingTypedOrSentIsNotScored)
{
    // Typed text of nothing but blanks and line breaks counts as nothing typed. The pairs hold
    // const char pointers, so literals of different lengths fit in one list.
    for (const auto &[sent, typed] : {std::pair{"KM", ""}, std::pair{"KM", "  \n "}, std::pair{"", "KM"}}) {
        const AlignedComparison r = AlignedComparison::Compare(QString::fromLatin1(sent), QString::fromLatin1(typed));
        EXPECT_FALSE(r.scored) << sent << "|" << typed;
        EXPECT_TRUE(r.message.isEmpty());
    }
}

TEST(AlignedComparisonTest, StepsCarryPositionsInBothTexts)
{
    const AlignedComparison r = AlignedComparison::Compare(QStringLiteral("AB ^K CD"), QStringLiteral("ab k xd"));
    // Spaces take up positions but get no step, so the eight sent characters give five steps: A,
    // B, ^K, C and D. The size is asserted because the steps are indexed below.
    ASSERT_EQ(r.steps.size(), 5);
    // ^K sits at sent 3..4 and was copied as the "k" at 3.
    EXPECT_EQ(r.steps[2], (AlignedComparison::Step{V::Right, 3, 2, char16_t(2004), 3, 1}));
    // C is at 6 in the sent text but its x is at 5 in the typed one, because ^K takes two
    // characters there and k only one here.
    EXPECT_EQ(r.steps[3], (AlignedComparison::Step{V::Wrong, 6, 1, u'C', 5, 1}));
    EXPECT_EQ(r.SentErrorPositions(), QList<int>({6}));
}

TEST(AlignedComparisonTest, CopyShowsGapsWrongAndExtraWhereTheyAre)
{
    // sent PARIS DE; typed PRXS DDE: A missed, I typed as X, one D extra.
    const AlignedComparison r = AlignedComparison::Compare(QStringLiteral("PARIS DE"), QStringLiteral("PRXS DDE"));
    QList<int> gaps, wrong, extra;
    EXPECT_EQ(r.CopyWithGaps(&gaps, &wrong, &extra), QStringLiteral("P_RXS DDE"));
    // All three lists index the marked copy and not the typed text, so a position after the
    // inserted gap is one higher: X was typed at 2 and is reported at 3, the first D was typed at
    // 5 and is reported at 6.
    EXPECT_EQ(gaps, QList<int>({1}));
    EXPECT_EQ(wrong, QList<int>({3}));
    EXPECT_EQ(extra, QList<int>({6}));
    EXPECT_EQ(r.SentErrorPositions(), QList<int>({1, 3}));
    EXPECT_EQ(r.message, QStringLiteral("3 Errors of 8 Chars 62% Correct"));

    // Comparing the marked copy again gives the same verdicts: the gap mark is padding.
    const AlignedComparison again = AlignedComparison::Compare(r.sent, r.CopyWithGaps(nullptr, nullptr, nullptr));
    EXPECT_EQ(again.VerdictLines(), r.VerdictLines());
}

TEST(AlignedComparisonTest, OneSlipNeverShiftsTheRestOfALongText)
{
    QString sent;
    // Each group is five letters and a space, so the text has 12000 characters, of which 10000 can
    // get a verdict.
    for (int g = 0; g < 2000; ++g)
        sent += QStringLiteral("KMRSU ");
    QString typed = sent;
    typed.remove(3, 1);                    // an S dropped at the start
    typed.insert(6000, QLatin1Char('Q'));  // an extra Q in the middle
    // The order of the three edits matters. The removal moves the text one back and the insertion
    // at 6000 moves the rest one forward again, so index 9000 is the same place in both texts. As
    // 9000 is a multiple of 6, it is the K of a group and not a space.
    typed[9000] = QLatin1Char('X');        // a wrong character near the end
    const AlignedComparison r = AlignedComparison::Compare(sent, typed);
    EXPECT_EQ(r.missed, 1);
    EXPECT_EQ(r.extra, 1);
    EXPECT_EQ(r.wrong, 1);
    // The missed and the wrong character are taken from the 10000, but the extra one has no sent
    // character to take.
    EXPECT_EQ(r.right, 10000 - 2);
}

TEST(AlignedComparisonTest, AStretchLostOrAddedWithinTheBandIsFound)
{
    // The learner lost 20 characters (four groups) in the middle and caught up.
    // Groups that differ from each other, so the lost ones can only be found in one place.
    const QString letters = QStringLiteral("KMRSUAPTLOWINJEFYVGQZHBCDX");
    QString sent;
    for (int g = 0; g < 40; ++g) {
        // The product term changes the spacing of the letters from group to group, and the
        // remainder keeps the index inside the 26 letters. Group 0 takes 0, 11, 22, 7, 18 and
        // reads KIBTG; group 1 takes 7, 19, 5, 17, 3 and reads TQAVS.
        for (int c = 0; c < 5; ++c)
            sent += letters.at((g * 7 + c * 11 + g * c) % letters.size());
        sent += QLatin1Char(' ');
    }
    QString typed = sent;
    // Index 60 is the start of the eleventh group, and 24 characters are four groups with their
    // spaces. Only the 20 letters can be missed.
    typed.remove(60, 24);
    const AlignedComparison r = AlignedComparison::Compare(sent, typed);
    EXPECT_EQ(r.missed, 20);
    EXPECT_EQ(r.wrong, 0);
    EXPECT_EQ(r.extra, 0);

    // And 24 characters hammered in at one place, glued to the next group.
    QString hammered = sent;
    // The insertion is at the start of a group and brings no space, so the typed text has one
    // group of 29 characters there.
    hammered.insert(60, QString(24, QLatin1Char('E')));
    const AlignedComparison h = AlignedComparison::Compare(sent, hammered);
    EXPECT_EQ(h.extra, 24);
    EXPECT_EQ(h.wrong, 0);
    EXPECT_EQ(h.missed, 0);
    EXPECT_EQ(h.right, 200);
}

TEST(AlignedComparisonTest, AParagraphTypedForOneGroupIsAllExtra)
{
    const QString typed = QString(5000, QLatin1Char('E'));
    const AlignedComparison r = AlignedComparison::Compare(QStringLiteral("EEEEE"), QStringLiteral("EEEEE") + typed);
    EXPECT_EQ(r.right, 5);
    EXPECT_EQ(r.extra, 5000);
    EXPECT_EQ(r.message, QStringLiteral("5000 Errors of 5 Chars 0% Correct"));
}

TEST(AlignedComparisonTest, BinaryJunkDoesNotBreakTheComparison)
{
    QString junk;
    // The remainder stays below 0xD7FF, so the junk never holds half of a surrogate pair, but it
    // does hold the null character at k = 0. For k = 1 the value is 7919, for k = 7 it is 55433 -
    // 55295 = 138.
    for (int k = 0; k < 3000; ++k)
        junk += QChar(char16_t((k * 7919) % 0xD7FF));
    const AlignedComparison a = AlignedComparison::Compare(junk, QStringLiteral("PARIS"));
    const AlignedComparison b = AlignedComparison::Compare(QStringLiteral("PARIS"), junk);
    EXPECT_TRUE(a.scored);
    EXPECT_TRUE(b.scored);
    EXPECT_GE(b.percentCorrect, 0);
    EXPECT_LE(b.percentCorrect, 100);
    // The four counts must add up to the steps that have a place in the sent text; extras have a
    // negative sentPos and stay out.
    EXPECT_EQ(a.right + a.wrong + a.missed + a.notReached,
              int(std::count_if(a.steps.cbegin(), a.steps.cend(),
                                [](const AlignedComparison::Step &s) { return s.sentPos >= 0; })));
}

}  // namespace
