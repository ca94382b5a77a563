// Compare Text as a function: alignment to the sent spaces, error positions in
// both panes, the score message, and typed text running past the sent text.

#include "training/AnswerComparison.h"

#include <gtest/gtest.h>

namespace {

// One row of the table. The positions in typedErrors index the aligned text, which is the typed
// text with its own spaces dropped, its ASCII letters in upper case and a space put in wherever
// the sent text has one.
struct CompareCase {
    const char *name;
    QString sent;
    QString typed;
    QString aligned;
    QList<int> typedErrors;
    QList<int> sentErrors;
    QString message;
};

class CompareTable : public ::testing::TestWithParam<CompareCase> {};

// A character left out shifts all that follows. AB CD typed as ACD is aligned to AC D, so C stands
// against B at 1 and D against C at 3: 2 errors of 4, 50 %.
TEST_P(CompareTable, AlignsMarksAndScores)
{
    const CompareCase &c = GetParam();
    const AnswerComparison r = AnswerComparison::Compare(c.sent, c.typed);
    ASSERT_TRUE(r.scored);
    EXPECT_EQ(r.typed, c.aligned);
    EXPECT_EQ(r.typedErrorPositions, c.typedErrors);
    EXPECT_EQ(r.sentErrorPositions, c.sentErrors);
    EXPECT_EQ(r.message, c.message);
    // The typed side decides the count. Surplus characters have no place in the sent text, so AB
    // typed as ABCD has errors at 2 and 3 here and none in sentErrors.
    EXPECT_EQ(r.errorCount, c.typedErrors.size());
    // The length is that of the aligned text, so inserted spaces count and an untyped rest does
    // not.
    EXPECT_EQ(r.charCount, c.aligned.size());
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Cases, CompareTable,
    ::testing::Values(
        CompareCase{"GroupSpaceIsInsertedAndCounts", "KMR KRM", "kmrkrm", "KMR KRM", {}, {},
                    "0 Errors of 7 Chars 100% Correct"},
        CompareCase{"MissingCharacterShiftsEverythingAfter", "AB CD", "ACD", "AC D", {1, 3}, {1, 3},
                    "2 Errors of 4 Chars 50% Correct"},
        CompareCase{"UntypedRestDoesNotCount", "KMKM KMMK", "KM", "KM", {}, {}, "0 Errors of 2 Chars 100% Correct"},
        CompareCase{"PercentTruncates", "ABC", "ABX", "ABX", {2}, {2}, "1 Errors of 3 Chars 67% Correct"},
        CompareCase{"TwoSentSpacesForceTwoTypedSpaces", "AB  CD", "ABCD", "AB  CD", {}, {},
                    "0 Errors of 6 Chars 100% Correct"},
        CompareCase{"TypedSpacesAreIgnored", "AB CD", " A BC D ", "AB CD", {}, {}, "0 Errors of 5 Chars 100% Correct"},
        CompareCase{"SentTextIsUpperCasedToo", "ab cd", "AB CD", "AB CD", {}, {}, "0 Errors of 5 Chars 100% Correct"},
        CompareCase{"OnlyAsciiLettersChangeCase", QString::fromUtf8("\xC3\xA4" "a"), QString::fromUtf8("\xC3\x84" "A"),
                    QString::fromUtf8("\xC3\x84" "A"), {0}, {0}, "1 Errors of 2 Chars 50% Correct"},
        CompareCase{"LineBreaksStayAndCompare", "AB\nCD", "ab\ncx", "AB\nCX", {4}, {4},
                    "1 Errors of 5 Chars 80% Correct"},
        CompareCase{"AllWrong", "KM", "XY", "XY", {0, 1}, {0, 1}, "2 Errors of 2 Chars 0% Correct"},
        CompareCase{"SurplusTypedPositionsAreOneErrorEach", "AB", "ABCD", "ABCD", {2, 3}, {},
                    "2 Errors of 4 Chars 50% Correct"},
        CompareCase{"SurplusAfterATrailingSentSpace", "AB ", "ABC", "AB C", {3}, {}, "1 Errors of 4 Chars 75% Correct"},
        CompareCase{"SurplusAfterAnError", "A", "BCD", "BCD", {0, 1, 2}, {0}, "3 Errors of 3 Chars 0% Correct"},
        CompareCase{"ShiftedTypingRunsOffTheEnd", "KM R", "KMXR", "KM XR", {3, 4}, {3},
                    "2 Errors of 5 Chars 60% Correct"}),
    [](const ::testing::TestParamInfo<CompareCase> &info) { return std::string(info.param.name); });
// clang-format on

TEST(AnswerComparisonTest, NothingTypedOrSentIsNotScored)
{
    for (const auto &[sent, typed] : {std::pair{"KM", ""}, std::pair{"KM", "   "}, std::pair{"", "KM"}}) {
        const AnswerComparison r = AnswerComparison::Compare(QString::fromLatin1(sent), QString::fromLatin1(typed));
        EXPECT_FALSE(r.scored) << sent << "|" << typed;
        EXPECT_TRUE(r.message.isEmpty());
        EXPECT_TRUE(r.typedErrorPositions.isEmpty());
    }
}

TEST(AnswerComparisonTest, OneErrorInAFewHundredStillReadsAsAHundredPercent)
{
    QString sent(300, QLatin1Char('E'));
    QString typed = sent;
    typed[150] = QLatin1Char('I');
    // The expected figure is 100 less the error share rounded down: 100 / 300 gives 0, so one
    // error still reads 100. The same rule makes 1 error of 3 read 67.
    const AnswerComparison r = AnswerComparison::Compare(sent, typed);
    EXPECT_EQ(r.message, QStringLiteral("1 Errors of 300 Chars 100% Correct"));
    EXPECT_EQ(r.sent, sent);
}

TEST(AnswerComparisonTest, LongSurplusNeverMarksTheSentPaneOutsideItsText)
{
    const QString sent = QStringLiteral("K M");
    const QString typed(5000, QLatin1Char('K'));
    const AnswerComparison r = AnswerComparison::Compare(sent, typed);
    // The one sent space is inserted into the 5000 typed characters, which makes 5001.
    EXPECT_EQ(r.charCount, 5001);
    EXPECT_EQ(r.errorCount, 4999);  // position 2 is M, 3.. are surplus
    for (int p : r.sentErrorPositions)
        EXPECT_LT(p, sent.size());
    EXPECT_EQ(r.sentErrorPositions, QList<int>{2});
    // 4999 errors of 5001 are 99.96 %, rounded down to 99, which leaves 1 for the two matching
    // positions 0 and 1.
    EXPECT_EQ(r.percentCorrect, 1);
}

}  // namespace
