// Hide Sent Text with the real senders: while a scored run sends, the upper
// pane stays empty; at Stop or at the run's end it shows exactly what the
// same run shows with Hide Sent Text off. The curtain itself keeps the
// colours of what was written behind it (a QSO line shown grey before it is
// sent) and never lets the pane show text the senders no longer write.

#include "material/CallsignSender.h"
#include "material/PracticeFileLists.h"
#include "material/QsoFileSender.h"
#include "material/WordFileSender.h"
#include "support/SenderFixture.h"
#include "training/SentTextCurtain.h"

#include <utility>
#include <vector>

namespace {
class HideSentTextTest : public SenderFixture {
protected:
    HideSentTextTest()
    {
        // A lesson's minutes pass as fast as the fake device plays.
        session.SetWallClock([this] { return audio.PlayedMs(kRateHz) / 1000; });
    }
    // Notes, at every pump while the run sends, whether the pane showed anything.
    void WatchPane(int stopAfterCharacters = 0)
    {
        view.onPump = [this, stopAfterCharacters] {
            if (session._bSending && !view.upper.isEmpty())
                shownWhileSending << view.upper;
            if (stopAfterCharacters > 0 && ToneBuffers() >= stopAfterCharacters && !stopped) {
                stopped = true;
                session.OnActionsStopcw();
            }
        };
    }
    void SendWords(const QByteArray &content)
    {
        WriteFile(QStringLiteral("Word Files/words.txt"), content);
        lists.Scan();
        ASSERT_EQ(lists._arrWordFiles.size(), 1);
        words.OnSendWordsRange(int(lists._arrWordFiles[0].iCommand));
    }

    QStringList shownWhileSending;
    PracticeFileLists lists;
    WordFileSender words{session, lists};
};

TEST_F(HideSentTextTest, ALessonShowsNothingUntilItsTimeIsUpThenAllThatWasSent)
{
    session._iLessonLength = 1;
    session._bHideSentText = true;
    WatchPane();
    session.OnActionsStartcw();

    EXPECT_TRUE(shownWhileSending.isEmpty()) << shownWhileSending.first().toStdString();
    EXPECT_FALSE(session._bSending);
    // A minute at 20 WPM: dozens of characters, every one now shown
    // in the order it sounded (spaces aside: the decoder hears pauses).
    QString shown = view.upper;
    QString played = Sent();
    ASSERT_GT(played.size(), 50);
    EXPECT_EQ(shown.remove(QLatin1Char(' ')), played.remove(QLatin1Char(' ')));
    EXPECT_FALSE(session.SentTextHidden());
}

TEST_F(HideSentTextTest, StopShowsWhatTheSameRunShowsWithoutHiding)
{
    const QByteArray text = "CQ CQ DE W1AW W1AW K\n";
    session._bHideSentText = true;
    WatchPane(6);
    SendWords(text);
    EXPECT_TRUE(shownWhileSending.isEmpty()) << shownWhileSending.first().toStdString();
    const QString hiddenThenShown = view.upper;
    ASSERT_FALSE(hiddenThenShown.isEmpty());

    // The same run in view of the learner.
    session._bHideSentText = false;
    stopped = false;
    audio.buffers.clear();
    shownWhileSending.clear();
    session._bCompared = true;
    WatchPane(6);
    SendWords(text);
    EXPECT_FALSE(shownWhileSending.isEmpty());
    EXPECT_EQ(hiddenThenShown, view.upper);
    EXPECT_EQ(view.upper, QStringLiteral("CQ CQ "));
}

TEST_F(HideSentTextTest, TheEndOfAFileShowsItAndTheOldTextGoesAtTheStart)
{
    view.upper = QStringLiteral("LAST RUN'S TEXT");
    session._bHideSentText = true;
    WatchPane();
    SendWords("PARIS\n");
    EXPECT_TRUE(shownWhileSending.isEmpty()) << shownWhileSending.first().toStdString();
    EXPECT_EQ(view.upper, QStringLiteral("PARIS"));
}

TEST_F(HideSentTextTest, CompareDuringTheRunShowsWhatWasSentSoFarAndHidesWhatFollows)
{
    session._bHideSentText = true;
    QString atCompare;
    QStringList afterCompare;
    view.onPump = [&] {
        if (!session._bSending)
            return;
        if (atCompare.isEmpty() && ToneBuffers() >= 3) {
            session.RevealSentText();  // what Compare Text does first
            atCompare = view.upper;
        } else if (!atCompare.isEmpty()) {
            afterCompare << view.upper;
        }
    };
    SendWords("CQ DE W1AW\n");
    EXPECT_EQ(atCompare.left(2), QStringLiteral("CQ"));
    EXPECT_LT(atCompare.size(), 6);
    ASSERT_FALSE(afterCompare.isEmpty());
    for (const QString &pane : std::as_const(afterCompare))
        EXPECT_EQ(pane, atCompare) << "the pane moved on while the run still sent";
    EXPECT_EQ(view.upper, QStringLiteral("CQ DE W1AW"));
}

TEST_F(HideSentTextTest, TurningItOffDuringARunShowsTheTextAtOnceAndTheChoiceIsStored)
{
    session._bHideSentText = true;
    QString afterToggle;
    view.onPump = [&] {
        if (session._bSending && afterToggle.isEmpty() && ToneBuffers() >= 4) {
            session.OnChHideSentText();
            afterToggle = view.upper;
        }
    };
    SendWords("CQ DE W1AW\n");
    EXPECT_TRUE(afterToggle.startsWith(QStringLiteral("CQ "))) << afterToggle.toStdString();
    EXPECT_FALSE(session._bHideSentText);
    EXPECT_EQ(store.GetProfileInt(QStringLiteral("COPYING"), QStringLiteral("HIDESENTTEXT"), -1), 0);
    session.OnChHideSentText();
    EXPECT_EQ(store.GetProfileInt(QStringLiteral("COPYING"), QStringLiteral("HIDESENTTEXT"), -1), 1);
    session._bHideSentText = false;
    session.LoadHideSentText();
    EXPECT_TRUE(session._bHideSentText);
}

TEST_F(HideSentTextTest, SendCallsAndSendQsoAreHiddenToo)
{
    session._bHideSentText = true;
    WriteFile(QStringLiteral("calls.csv"), "W1AW,x\n");
    CallsignSender calls(session);
    calls.SetCallsignFile(QStringLiteral("calls.csv"));
    calls.SetCallsignLimit(2);
    WatchPane();
    calls.OnBtSendCalls();
    EXPECT_TRUE(shownWhileSending.isEmpty()) << shownWhileSending.first().toStdString();
    EXPECT_EQ(view.upper, QStringLiteral("W1AW W1AW "));

    session._bCompared = true;
    WriteFile(QStringLiteral("QSO Files/qso.txt"), "CQ K\n");
    lists.Scan();
    QsoFileSender qso(session, lists);
    qso.SetLineLimit(2);
    session._bShowAfterSent = false;  // each line shown grey before it sounds
    WatchPane();
    qso.OnSendQsoRange(int(lists._arrQsoFiles[0].iCommand));
    EXPECT_TRUE(shownWhileSending.isEmpty()) << shownWhileSending.first().toStdString();
    EXPECT_EQ(view.upper, QStringLiteral("\r\nCQ K\r\nCQ K\r\nCQ K\r\nCQ K"));
}

// A pane that colours as the window's does: the part of a new text that
// differs from the text shown is written in the current colour.
class ColourPane : public FakePracticeView {
public:
    void SetUpperText(const QString &text) override
    {
        qsizetype common = 0;
        while (common < upper.size() && common < text.size() && upper.at(common) == text.at(common))
            ++common;
        grey.resize(static_cast<std::size_t>(common));
        grey.resize(static_cast<std::size_t>(text.size()), upperGrey);
        FakePracticeView::SetUpperText(text);
    }
    std::vector<bool> grey;
};

// The same writes straight to a pane and through a closed, then opened, curtain.
std::pair<QString, std::vector<bool>> Written(bool behindCurtain)
{
    ColourPane pane;
    SentTextCurtain curtain(pane);
    if (behindCurtain)
        curtain.Close();
    IPracticeView &view = curtain;
    view.SetUpperText(QString());
    view.SetUpperTextGrey(true);
    view.SetUpperText(QStringLiteral("\r\nCQ K\r\n"));
    view.SetUpperTextGrey(false);
    view.SetUpperText(QStringLiteral("\r\nCQ K\r\nC"));
    view.SetUpperText(QStringLiteral("\r\nCQ K\r\nCQ"));
    view.SetUpperTextGrey(true);
    view.SetUpperText(QStringLiteral("\r\nCQ K\r\nCQ\r\nDE\r\n"));
    view.SetUpperTextGrey(false);
    if (behindCurtain) {
        EXPECT_TRUE(pane.upper.isEmpty());
        EXPECT_EQ(view.UpperText(), QStringLiteral("\r\nCQ K\r\nCQ\r\nDE\r\n")) << "senders read back what they wrote";
        curtain.Open();
    }
    return {pane.upper, pane.grey};
}

TEST(SentTextCurtain, ShowsTheHeldTextInTheColoursItWasWrittenIn)
{
    const auto direct = Written(false);
    const auto revealed = Written(true);
    EXPECT_EQ(revealed.first, direct.first);
    EXPECT_EQ(revealed.second, direct.second);
    // By hand: 8 grey ("\r\nCQ K\r\n"), 2 normal ("CQ"), 6 grey ("\r\nDE\r\n").
    std::vector<bool> expected(8, true);
    expected.insert(expected.end(), 2, false);
    expected.insert(expected.end(), 6, true);
    EXPECT_EQ(revealed.second, expected);
}

TEST(SentTextCurtain, ThePaneOnlyShrinksWhileClosed)
{
    FakePracticeView pane;
    pane.upper = QStringLiteral("OLD");
    SentTextCurtain curtain(pane);
    curtain.Close();
    EXPECT_EQ(pane.upper, QString()) << "closing hides what was shown";
    EXPECT_EQ(curtain.UpperText(), QStringLiteral("OLD"));
    curtain.Reveal();
    EXPECT_EQ(pane.upper, QStringLiteral("OLD"));
    pane.upper = QStringLiteral("KMR KRM");               // as a comparison leaves it
    curtain.SetUpperText(QStringLiteral("KMR KRM MMK"));  // goes on from what is shown
    EXPECT_EQ(pane.upper, QStringLiteral("KMR KRM"));
    curtain.SetUpperText(QStringLiteral("KMX"));  // no longer begins with it
    EXPECT_EQ(pane.upper, QStringLiteral("KM"));
    curtain.SetUpperText(QString());
    EXPECT_EQ(pane.upper, QString());
    curtain.SetUpperText(QStringLiteral("PARIS"));
    EXPECT_EQ(pane.upper, QString());
    curtain.Reveal();
    EXPECT_EQ(pane.upper, QStringLiteral("PARIS"));
    EXPECT_TRUE(curtain.IsClosed());
    curtain.SetUpperText(QStringLiteral("PARIS PARIS"));
    EXPECT_EQ(pane.upper, QStringLiteral("PARIS"));
    curtain.Open();
    EXPECT_EQ(pane.upper, QStringLiteral("PARIS PARIS"));
    curtain.SetUpperText(QStringLiteral("CQ"));
    EXPECT_EQ(pane.upper, QStringLiteral("CQ")) << "open: straight through";
}
}  // namespace
