// Aligned Scoring through the real window (offscreen): the check box in the
// Training category is off at first start, Compare Text is then exactly the
// positional one; clicked on, it is stored and Compare Text marks and scores
// by alignment.

#include "shell/CChildView.h"
#include "shell/CMainFrame.h"
#include "shell/PaneEdit.h"
#include "shell/PracticeController.h"
#include "shell/ribbon/Ribbon.h"
#include "shell/ribbon/RibbonCheckBox.h"
#include "support/AppHarness.h"
#include "support/GuiTestEnvironment.h"
#include "training/CommandIds.h"
#include "training/IProfileStore.h"
#include "training/PracticeSession.h"

#include <QApplication>
#include <QLabel>
#include <QTabBar>
#include <QTextCursor>
#include <QTextDocument>
#include <QtTest/QTest>
#include <gtest/gtest.h>

namespace {
// Runs the whole window offscreen and reads the outcome of Compare Text from two places: the
// message shown and the character formats left in the panes. The fixture starts the application,
// one helper clicks the check box with mouse events, and another fills both panes and sends the
// command through the ribbon. The formats become a string with one sign per character, so a whole
// pane is checked in one comparison.
[[maybe_unused]] auto *const gui = ::testing::AddGlobalTestEnvironment(new guitest::GuiTestEnvironment);

enum class Mark { None, WhiteOnBlack, StruckThrough };

Mark MarkAt(QTextEdit *pane, int position)
{
    QTextCursor cursor(pane->document());
    cursor.setPosition(position + 1);  // the format of the character before
    const QTextCharFormat format = cursor.charFormat();
    // A background that was not set reads as black with the style NoBrush, so without the style
    // test white text on a plain pane would count as marked.
    if (format.foreground().color() == QColor(255, 255, 255) && format.background().color() == QColor(0, 0, 0) &&
        format.background().style() != Qt::NoBrush)
        return Mark::WhiteOnBlack;
    if (format.fontStrikeOut())
        return Mark::StruckThrough;
    return Mark::None;
}

// The marks of a pane as one string: "." none, "#" white on black, "-" struck through.
QString Marks(QTextEdit *pane)
{
    QString marks;
    for (int i = 0; i < pane->toPlainText().size(); ++i) {
        switch (MarkAt(pane, i)) {
        case Mark::None: marks += QLatin1Char('.'); break;
        case Mark::WhiteOnBlack: marks += QLatin1Char('#'); break;
        case Mark::StruckThrough: marks += QLatin1Char('-'); break;
        }
    }
    return marks;
}

class AlignedScoringTest : public ::testing::Test {
protected:
    CChildView &View() { return app.View(); }
    Ribbon &GetRibbon() { return app.GetRibbon(); }
    RibbonCheckBox *Box() { return GetRibbon().FindLast<RibbonCheckBox>(cmd::ID_CH_ALIGNEDSCORING); }
    int Stored()
    {
        return app.Practice().Store().GetProfileInt(QStringLiteral("SCORING"), QStringLiteral("ALIGNED"), -1);
    }

    // Opens the Training tab and clicks the box, as a person would.
    void ClickBox()
    {
        QTabBar *tabs = GetRibbon().Tabs();
        int training = -1;
        for (int i = 0; i < tabs->count(); ++i)
            if (tabs->tabText(i).remove(QLatin1Char('&')) == QStringLiteral("Training"))
                training = i;
        // A failed ASSERT returns from this helper alone; the calling test goes on.
        ASSERT_GE(training, 0);
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(training).center());
        QApplication::processEvents();
        ASSERT_TRUE(Box()->isVisible());
        QTest::mouseClick(Box(), Qt::LeftButton, {}, QPoint(6, Box()->height() / 2));
        QApplication::processEvents();
    }

    // Compare Text on these texts; the message shown.
    QString Compare(const QString &sent, const QString &typed)
    {
        // Emptied so that the size test below counts this comparison alone. No message and several
        // messages both come back as an empty string.
        app.messages.shown.clear();
        View().SetUpperText(sent);
        View().SetLowerText(typed);
        GetRibbon().SendCommand(cmd::ID_ACTIONS_COMPARETEXT);
        return app.messages.shown.size() == 1 ? app.messages.shown[0].text : QString();
    }

    void SetUp() override
    {
        ASSERT_TRUE(app.Start());
        app.Frame().resize(1600, 700);
        app.Frame().show();
        QApplication::processEvents();
        ASSERT_NE(Box(), nullptr);
    }

    AppHarness app;
};
}  // namespace

TEST_F(AlignedScoringTest, OffAtFirstStartCompareTextStaysPositional)
{
    EXPECT_EQ(Box()->text(), QStringLiteral("Aligned Scoring"));
    EXPECT_FALSE(Box()->isChecked());
    EXPECT_FALSE(app.Practice().Session()._bAlignedScoring);

    EXPECT_EQ(Compare(QStringLiteral("PARIS CQ TEST DE"), QStringLiteral("PRIS CQ TEST DE")),
              QStringLiteral("11 Errors of 15 Chars 27% Correct"));
    EXPECT_EQ(View().LowerPane()->toPlainText(), QStringLiteral("PRISC QT ESTD E"));
    EXPECT_EQ(View().UpperPane()->toPlainText(), QStringLiteral("PARIS CQ TEST DE"));
    EXPECT_EQ(Marks(View().LowerPane()), QStringLiteral(".####.##.####.#"));
    EXPECT_EQ(Marks(View().UpperPane()), QStringLiteral(".####.##.####.#."));

    EXPECT_EQ(Compare(QStringLiteral("AB CD"), QStringLiteral("ACD")),
              QStringLiteral("2 Errors of 4 Chars 50% Correct"));
    EXPECT_EQ(View().LowerPane()->toPlainText(), QStringLiteral("AC D"));
    EXPECT_EQ(Marks(View().LowerPane()), QStringLiteral(".#.#"));
}

TEST_F(AlignedScoringTest, OnItIsStoredAndCompareTextMarksAndScoresByAlignment)
{
    ClickBox();
    EXPECT_TRUE(Box()->isChecked());
    EXPECT_TRUE(app.Practice().Session()._bAlignedScoring);
    EXPECT_EQ(Stored(), 1);

    // The dropped R of the learner's report: one miss, the rest untouched.
    EXPECT_EQ(Compare(QStringLiteral("PARIS CQ TEST DE"), QStringLiteral("PRIS CQ TEST DE")),
              QStringLiteral("1 Errors of 16 Chars 93% Correct"));
    EXPECT_EQ(View().LowerPane()->toPlainText(), QStringLiteral("P_RIS CQ TEST DE"));
    EXPECT_EQ(Marks(View().LowerPane()), QStringLiteral(".#.............."));
    EXPECT_EQ(Marks(View().UpperPane()), QStringLiteral(".#.............."));
    EXPECT_TRUE(app.Practice().Session()._bCompared);
    EXPECT_FALSE(View().LowerPane()->document()->isUndoAvailable());

    // Wrong white on black, missed as a gap mark, extra struck through.
    EXPECT_EQ(Compare(QStringLiteral("PARIS DE"), QStringLiteral("prxs dde")),
              QStringLiteral("3 Errors of 8 Chars 62% Correct"));
    EXPECT_EQ(View().LowerPane()->toPlainText(), QStringLiteral("P_RXS DDE"));
    EXPECT_EQ(Marks(View().LowerPane()), QStringLiteral(".#.#..-.."));
    EXPECT_EQ(Marks(View().UpperPane()), QStringLiteral(".#.#...."));

    // Nothing typed: quiet, as before.
    EXPECT_EQ(Compare(QStringLiteral("KMR"), QStringLiteral("  ")), QString());
    EXPECT_TRUE(app.messages.shown.empty());

    ClickBox();
    EXPECT_FALSE(app.Practice().Session()._bAlignedScoring);
    EXPECT_EQ(Stored(), 0);
    EXPECT_EQ(Compare(QStringLiteral("PARIS CQ TEST DE"), QStringLiteral("PRIS CQ TEST DE")),
              QStringLiteral("11 Errors of 15 Chars 27% Correct"));
}

// After a positional Compare Text far from its aligned figure the status bar
// says so and where the better score is turned on; the score box is as ever.
TEST_F(AlignedScoringTest, APositionalScoreFarFromTheAlignedOneIsFollowedByAHint)
{
    QLabel *hint = app.Frame().ScoreHintPane();
    ASSERT_NE(hint, nullptr);
    const QString where = QStringLiteral(" Aligned Scoring: Training category, Scoring panel.");
    struct Case {
        const char *sent;
        const char *typed;
        const char *box;   // positional, as ever
        const char *hint;  // "" for none
    };
    const Case cases[] = {
        // One dropped letter: 27 % by position, 15 of 16 right by alignment (93 %).
        {"PARIS CQ TEST DE", "PRIS CQ TEST DE", "11 Errors of 15 Chars 27% Correct", "By alignment: 93% Correct."},
        // 50 % against 4 of 5 (80 %): 30 points apart.
        {"AB CD", "ACD", "2 Errors of 4 Chars 50% Correct", "By alignment: 80% Correct."},
        // One wrong letter: 86 % and 85 %, no hint, and the last one is gone.
        {"KMR KRM", "KMS KRM", "1 Errors of 7 Chars 86% Correct", ""},
        // A drop next to the end shifts nothing after it: 100 - 100 / 10 = 90 % and 10 of 11 = 90 %.
        {"KMRSU KMRSU", "KMRSU KMRU", "1 Errors of 10 Chars 90% Correct", ""},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(Compare(QString::fromLatin1(c.sent), QString::fromLatin1(c.typed)), QString::fromLatin1(c.box))
            << c.sent;
        const QString expected = *c.hint ? QString::fromLatin1(c.hint) + where : QString();
        EXPECT_EQ(hint->text(), expected) << c.sent;
        EXPECT_EQ(hint->isHidden(), expected.isEmpty()) << c.sent;
        EXPECT_EQ(app.Frame().ScorePane()->text(), QString::fromLatin1(c.box));
    }

    // Scoring by alignment already: nothing to point at.
    ClickBox();
    ASSERT_TRUE(app.Practice().Session()._bAlignedScoring);
    EXPECT_EQ(Compare(QStringLiteral("PARIS CQ TEST DE"), QStringLiteral("PRIS CQ TEST DE")),
              QStringLiteral("1 Errors of 16 Chars 93% Correct"));
    EXPECT_TRUE(hint->isHidden());
}

TEST(AlignedScoringStartTest, StoredChoiceIsShownAtTheNextStart)
{
    // No fixture here: its SetUp would start the window before the settings file could be written.
    AppHarness second;
    second.WriteSettingsFile("[SCORING]\nALIGNED=1\n");
    ASSERT_TRUE(second.Start());
    QApplication::processEvents();
    RibbonCheckBox *box = second.GetRibbon().FindLast<RibbonCheckBox>(cmd::ID_CH_ALIGNEDSCORING);
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->isChecked());
    EXPECT_TRUE(second.Practice().Session()._bAlignedScoring);
}
