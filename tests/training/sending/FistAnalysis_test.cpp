// The fist analysis on tables of classified elements, with the expected
// figures worked out by hand.
#include "training/sending/FistAnalysis.h"

#include <QStringList>
#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {
using K = keying::ElementKind;

struct Piece {
    K kind;
    double ms;
};

std::vector<keying::Element> Lay(const std::vector<Piece> &pieces, double startMs = 500)
{
    std::vector<keying::Element> elements;
    double t = startMs;
    for (const Piece &p : pieces) {
        elements.push_back({p.kind, t, p.ms});
        t += p.ms;
    }
    return elements;
}

// "PARIS PARIS" at a dot of d ms, the gaps in dots as given.
std::vector<Piece> Paris(double d, double charGapDots = 3, double wordGapDots = 7)
{
    const std::vector<std::string> letters = {".--.", ".-", ".-.", "..", "..."};
    std::vector<Piece> pieces;
    for (int word = 0; word < 2; ++word) {
        if (word > 0)
            pieces.push_back({K::WordGap, wordGapDots * d});
        for (std::size_t l = 0; l < letters.size(); ++l) {
            if (l > 0)
                pieces.push_back({K::CharGap, charGapDots * d});
            for (std::size_t i = 0; i < letters[l].size(); ++i) {
                if (i > 0)
                    pieces.push_back({K::ElementGap, d});
                pieces.push_back({letters[l][i] == '.' ? K::Dot : K::Dash, letters[l][i] == '.' ? d : 3 * d});
            }
        }
    }
    return pieces;
}
}  // namespace

TEST(FistAnalysis, PerfectSendingMatchesEveryIdeal)
{
    for (int wpm : {5, 12, 20, 40}) {
        SCOPED_TRACE(wpm);
        const double d = 1200.0 / wpm;
        const FistAnalysis a = FistAnalysis::Analyse(Lay(Paris(d)), QStringLiteral("PARIS PARIS"), wpm, wpm);
        ASSERT_TRUE(a.valid);
        EXPECT_NEAR(a.charSpeedWpm, wpm, 1e-9);
        EXPECT_NEAR(a.effSpeedWpm, wpm, 1e-9);
        EXPECT_NEAR(a.dot.meanMs, d, 1e-9);
        EXPECT_NEAR(a.dash.meanMs, 3 * d, 1e-9);
        EXPECT_NEAR(a.dashDotRatio, 3.0, 1e-9);
        EXPECT_NEAR(a.elementGap.meanDots, 1.0, 1e-9);
        EXPECT_NEAR(a.charGap.meanDots, 3.0, 1e-9);
        EXPECT_NEAR(a.wordGap.meanDots, 7.0, 1e-9);
        for (const FistStat *s : {&a.dot, &a.dash, &a.elementGap, &a.charGap, &a.wordGap})
            EXPECT_NEAR(s->cv, 0.0, 1e-9);
        EXPECT_EQ(a.dot.count, 2 * 10);  // P 2, A 1, R 2, I 2, S 3
        EXPECT_EQ(a.dash.count, 2 * 4);  // P 2, A 1, R 1
        EXPECT_EQ(a.charGap.count, 2 * 4);
        EXPECT_EQ(a.wordGap.count, 1);
        EXPECT_DOUBLE_EQ(a.idealCharGapDots, 3);
        EXPECT_FALSE(a.practiceSpacing);
        ASSERT_EQ(a.sentMarks.size(), a.idealMarks.size());
        for (std::size_t i = 0; i < a.sentMarks.size(); ++i) {
            EXPECT_NEAR(a.sentMarks[i].startMs, a.idealMarks[i].startMs, 1e-6) << i;
            EXPECT_NEAR(a.sentMarks[i].lengthMs, a.idealMarks[i].lengthMs, 1e-6) << i;
        }
    }
}

TEST(FistAnalysis, SpreadAndRatioOfAnUnevenFist)
{
    // "A N": dots of 50 and 70 ms, dashes of 200 and 240, gaps 55 and 65,
    // one character gap of 200 ms.
    const auto elements = Lay({{K::Dot, 50},
                               {K::ElementGap, 55},
                               {K::Dash, 200},
                               {K::CharGap, 200},
                               {K::Dash, 240},
                               {K::ElementGap, 65},
                               {K::Dot, 70}});
    const FistAnalysis a = FistAnalysis::Analyse(elements, QStringLiteral("AN"), 20, 20);
    EXPECT_NEAR(a.dot.meanMs, 60, 1e-9);
    EXPECT_NEAR(a.dot.cv, 10.0 / 60, 1e-9);
    EXPECT_NEAR(a.dash.meanMs, 220, 1e-9);
    EXPECT_NEAR(a.dash.cv, 20.0 / 220, 1e-9);
    EXPECT_NEAR(a.dashDotRatio, 220.0 / 60, 1e-9);
    EXPECT_NEAR(a.elementGap.meanDots, 1.0, 1e-9);
    EXPECT_NEAR(a.elementGap.cv, 5.0 / 60, 1e-9);
    EXPECT_NEAR(a.charGap.meanDots, 200.0 / 60, 1e-9);
    // Ideal units in the characters: 1+1+3 and 3+1+1 = 10 over 50+55+200+240+65+70 = 680 ms.
    EXPECT_NEAR(a.charSpeedWpm, 1200.0 * 10 / 680, 1e-9);
    // With the character gap: 13 units over 880 ms.
    EXPECT_NEAR(a.effSpeedWpm, 1200.0 * 13 / 880, 1e-9);
}

TEST(FistAnalysis, TheIdealSpacingIsThePracticesWhenTheLearnerCopiesIt)
{
    // Practice at 20 WPM, effective 10: its character gap is 1 + 4 x 2 = 9 dots,
    // its word gap 9 + 7 x 2 = 23 dots.
    const double d = 60;
    const FistAnalysis copied = FistAnalysis::Analyse(Lay(Paris(d, 9, 23)), QStringLiteral("PARIS PARIS"), 20, 10);
    EXPECT_TRUE(copied.practiceSpacing);
    EXPECT_DOUBLE_EQ(copied.idealCharGapDots, 9);
    EXPECT_DOUBLE_EQ(copied.idealWordGapDots, 23);
    const FistAnalysis standard = FistAnalysis::Analyse(Lay(Paris(d)), QStringLiteral("PARIS PARIS"), 20, 10);
    EXPECT_FALSE(standard.practiceSpacing);
    EXPECT_DOUBLE_EQ(standard.idealCharGapDots, 3);
    EXPECT_DOUBLE_EQ(standard.idealWordGapDots, 7);
}

TEST(FistAnalysis, ReportReadsEveryFigureWithItsIdeal)
{
    const auto elements = Lay({{K::Dot, 50},
                               {K::ElementGap, 55},
                               {K::Dash, 200},
                               {K::CharGap, 200},
                               {K::Dash, 240},
                               {K::ElementGap, 65},
                               {K::Dot, 70},
                               {K::WordGap, 480},
                               {K::Dot, 60}});
    const FistAnalysis a = FistAnalysis::Analyse(elements, QStringLiteral("AN E"), 20, 20);
    // Char speed: 11 units over 740 ms; with gaps 21 units over 1420 ms.
    const QString expected = QStringLiteral("Speed sent: 17.8 WPM (ideal 20 WPM); with spacing 17.7 WPM\n"
                                            "Dot: 60 ms, spread 14 % (ideal 60 ms)\n"
                                            "Dash: 220 ms, spread 9 % (ideal 180 ms)\n"
                                            "Dot to dash: 1 : 3.7 (ideal 1 : 3)\n"
                                            "Element spacing: 1.0 dots, spread 8 % (ideal 1)\n"
                                            "Character spacing: 3.3 dots, spread 0 % (ideal 3)\n"
                                            "Word spacing: 8.0 dots, spread 0 % (ideal 7)\n"
                                            "Characters decoded: AN E\n"
                                            "Last line against ideal timing:\n");
    EXPECT_TRUE(a.Report().startsWith(expected)) << a.Report().toStdString();
    EXPECT_EQ(FistAnalysis::Analyse({}, QString(), 20, 20).Report(), QStringLiteral("Nothing was sent."));
}

TEST(FistAnalysis, TimelineRowsShowTheMarksAgainstIdealTiming)
{
    // "EE" at 60 ms dots: perfect, then the second E 2 dots late.
    const FistAnalysis perfect =
        FistAnalysis::Analyse(Lay({{K::Dot, 60}, {K::CharGap, 180}, {K::Dot, 60}}), QStringLiteral("EE"), 20, 20);
    EXPECT_EQ(perfect.TimelineText(), QStringLiteral("sent  ##______##\nideal ##______##"));
    const FistAnalysis late =
        FistAnalysis::Analyse(Lay({{K::Dot, 60}, {K::CharGap, 300}, {K::Dot, 60}}), QStringLiteral("EE"), 20, 20);
    EXPECT_EQ(late.TimelineText(), QStringLiteral("sent  ##__________##\nideal ##______##____"));
}

TEST(FistAnalysis, ALongTimelineComesInPairsOfRowsCutBetweenMarks)
{
    // "T T T T T T T T" at 60 ms dots: each T is 6 columns of '#' (a dash of
    // 3 dots, two columns a dot), each word gap 14 of '_'; 146 columns in all.
    // The first cut near 64 would fall inside the fourth T (columns 60 to 65),
    // so it moves back to 60; the next likewise to 120; the rest is 26 wide.
    std::vector<Piece> pieces;
    for (int i = 0; i < 8; ++i) {
        if (i > 0)
            pieces.push_back({K::WordGap, 420});
        pieces.push_back({K::Dash, 180});
    }
    const FistAnalysis a = FistAnalysis::Analyse(Lay(pieces), QStringLiteral("T T T T T T T T"), 20, 20);
    const QString t = QStringLiteral("######");
    const QString q = t + QString(14, QLatin1Char('_'));
    const QString wide = q + q + q;
    const QString tail = q + t;
    EXPECT_EQ(a.TimelineText(), QStringLiteral("sent  ") + wide + QStringLiteral("\nideal ") + wide +
                                    QStringLiteral("\n\n") + QStringLiteral("sent  ") + wide +
                                    QStringLiteral("\nideal ") + wide + QStringLiteral("\n\n") +
                                    QStringLiteral("sent  ") + tail + QStringLiteral("\nideal ") + tail);
    for (const QString &line : a.Report().split(QLatin1Char('\n')))
        EXPECT_LE(line.size(), 6 + FistAnalysis::kTimelineColumns) << line.toStdString();
}

TEST(FistAnalysis, TheTimelineCoversOnlyTheLastLine)
{
    // Twelve words of "PARIS" (5 characters and a space each) are longer than a line.
    std::vector<Piece> pieces;
    for (int w = 0; w < 6; ++w) {
        if (w > 0)
            pieces.push_back({K::WordGap, 420});
        auto paris = Paris(60);
        pieces.insert(pieces.end(), paris.begin(), paris.end());
    }
    const FistAnalysis a = FistAnalysis::Analyse(Lay(pieces), QStringLiteral("PARIS ..."), 20, 20);
    // 40 characters hold six whole "PARIS " words (36), not seven: 6 x 14 marks.
    EXPECT_EQ(a.sentMarks.size(), 6u * 14u);
    EXPECT_DOUBLE_EQ(a.sentMarks.front().startMs, 0.0);
}
