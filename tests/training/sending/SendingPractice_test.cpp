// Sending practice in the core: scripted key edges become sidetone keying,
// transceiver keying and text in the lower pane; faults and a held key end
// or quiet it as a learner would expect.
#include "training/sending/SendingPractice.h"

#include "material/PracticeFileLists.h"
#include "support/GuiTestEnvironment.h"
#include "support/RecordingSidetone.h"
#include "support/ScriptedKeyInput.h"
#include "support/SenderFixture.h"
#include "training/AnswerComparison.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTest>
#include <map>
#include <string>

// Runs during static initialisation, so the environment is registered before the tests start.
// GoogleTest takes ownership of the pointer, so nothing here may delete it.
static auto *const gui = ::testing::AddGlobalTestEnvironment(new guitest::GuiTestEnvironment);

namespace {
using Clock = std::chrono::steady_clock;

// Only the letters these tests key. KeyText looks them up with at(), so a letter that is not in
// the table throws instead of being skipped; add its code here before using it in a test.
const std::map<char, std::string> kCodes = {{'C', "-.-."}, {'Q', "--.-"}, {'T', "-"}, {'E', "."}, {'S', "..."}};

// Joins a scripted key input and a recording sidetone to a real SendingPractice and collects what
// its callbacks report. Tests call Start, queue edges with KeyText or input.Edge, let the event
// loop run with Settle, then look at the panes, the sidetone events and, after Stop, the analysis.
class SendingPracticeTest : public SenderFixture {
protected:
    SendingPracticeTest() : practice(session, sidetone)
    {
        // Each analysis is kept, so a test can check how many times a practice finished as well as
        // what it reported.
        practice.onFinished = [this](const FistAnalysis &a) { finished.push_back(a); };
        practice.onFault = [this](const QString &m) { faults << m; };
    }

    // Keys the text with perfect timing (20 WPM unless the dot is given),
    // ending `agoMs` before now.
    void KeyText(const std::string &text, int agoMs = 1000, double dot = 60)
    {
        // Milliseconds from the first key-down. The edges are laid out on this scale first,
        // because the start time can only be worked out once the whole length is known.
        double total = 0;
        std::vector<std::pair<double, bool>> edges;
        bool first = true;
        for (char c : text) {
            if (c == ' ') {
                // Four dots here and the three added before the next letter make the seven of a
                // word space: 240 + 180 = 420 ms at a 60 ms dot.
                total += 4 * dot;
                continue;
            }
            // The gap goes before each letter but the first, so the total ends exactly at the last
            // key-up and no trailing silence is counted.
            if (!first)
                total += 3 * dot;
            first = false;
            const std::string &code = kCodes.at(c);
            for (std::size_t i = 0; i < code.size(); ++i) {
                if (i > 0)
                    total += dot;
                edges.push_back({total, true});
                total += code[i] == '.' ? dot : 3 * dot;
                edges.push_back({total, false});
            }
        }
        // Counts back from now so that the last key-up lies agoMs in the past. "TE" at a 60 ms dot
        // lasts 180 + 180 + 60 = 420 ms, so with agoMs 1000 it starts 1420 ms ago. The default
        // second is more than seven dots of silence, so the practice can end the last word without
        // the test waiting for it.
        const Clock::time_point start = Clock::now() - std::chrono::milliseconds(agoMs + static_cast<int>(total));
        for (const auto &[ms, down] : edges)
            input.Edge(down, start + std::chrono::microseconds(static_cast<int64_t>(ms * 1000)));
        // Adds up over several calls, to be compared with the number of events the sidetone
        // recorded.
        sentEdges += edges.size();
    }

    // Lets queued edges and a few ticks run.
    void Settle() { QTest::qWait(3 * SendingPractice::kTickMs + 20); }

    ScriptedKeyInput input;
    RecordingSidetone sidetone;
    // Declared after the input and the sidetone, so it is destroyed while both still exist.
    SendingPractice practice;
    std::vector<FistAnalysis> finished;
    QStringList faults;
    std::size_t sentEdges = 0;
};
}  // namespace

TEST_F(SendingPracticeTest, KeyedTextIsHeardAndDecodedIntoTheLowerPane)
{
    view.lower = QStringLiteral("");
    ASSERT_TRUE(practice.Start(input, QStringLiteral("Speakers"), 44100));
    EXPECT_EQ(sidetone.openedDevice, QStringLiteral("Speakers"));
    EXPECT_EQ(sidetone.toneHz, kToneHz);
    EXPECT_EQ(view.Activity(), QStringLiteral("Send Practice"));
    KeyText("CQ TEST");
    Settle();
    // The trailing space is part of the live copy: the last key-up is 1000 ms old, over 16 dots of
    // 60 ms, which is past a word space. The analysis below gives the text without it.
    EXPECT_EQ(view.lower, QStringLiteral("CQ TEST "));
    // One sidetone event for each edge: the 14 elements of "CQ TEST" make 28. This is checked
    // before Stop, so nothing that stopping does can alter the count.
    EXPECT_EQ(sidetone.events.size(), sentEdges);
    practice.Stop();
    EXPECT_FALSE(sidetone.IsOpen());
    EXPECT_EQ(input.stops, 1);
    ASSERT_EQ(finished.size(), 1u);
    EXPECT_EQ(finished[0].text, QStringLiteral("CQ TEST"));
    // 1200 / 60 ms is 20 WPM, and dashes of 180 ms against dots of 60 ms give the ratio of 3
    // below.
    EXPECT_NEAR(finished[0].charSpeedWpm, 20.0, 0.1);
    EXPECT_NEAR(finished[0].dashDotRatio, 3.0, 0.05);
    EXPECT_EQ(view.Activity(), QStringLiteral("Idle"));
}

TEST_F(SendingPracticeTest, SerialOutputKeysTheTransceiverToo)
{
    engine.IniSerial(QStringLiteral("ttyUSB0 with DTR"));
    // Setting up the line may record events of its own; they are dropped so that only those of the
    // practice are examined.
    serial.events.clear();
    ASSERT_TRUE(practice.Start(input, QString(), 44100));
    KeyText("E");
    Settle();
    practice.Stop();
    std::vector<bool> dtr;
    for (const auto &e : serial.events) {
        EXPECT_NE(e.kind, RecordingSerialLine::Event::Rts);
        if (e.kind == RecordingSerialLine::Event::Dtr)
            dtr.push_back(e.asserted);
    }
    // One dot is one assert and one release. The list is read after Stop, so an extra DTR change
    // on stopping would fail here as well.
    EXPECT_EQ(dtr, (std::vector<bool>{true, false}));
}

TEST_F(SendingPracticeTest, KeyEdgesWhileALessonSendsAreIgnored)
{
    ASSERT_TRUE(practice.Start(input, QString(), 44100));
    session._bSending = true;
    // Ticks run with the flag set before any edge comes, and again after it is cleared, so both
    // changes take place while the practice is running.
    Settle();
    KeyText("TEST");
    Settle();
    EXPECT_TRUE(sidetone.events.empty());
    EXPECT_EQ(view.lower, QString());
    session._bSending = false;
    Settle();
    KeyText("E");
    Settle();
    // Only the E appears: the edges ignored during the lesson were dropped, not held back for
    // later.
    EXPECT_EQ(view.lower, QStringLiteral("E "));
}

TEST_F(SendingPracticeTest, AVanishedPortEndsPracticeWithOneMessage)
{
    ASSERT_TRUE(practice.Start(input, QString(), 44100));
    KeyText("E");
    input.Fail(QStringLiteral("The key's port is gone."));
    // Both failures are reported before Settle runs the event loop, so the second must add neither
    // a message nor another analysis.
    input.Fail(QStringLiteral("The key's port is gone."));
    Settle();
    EXPECT_EQ(faults, QStringList{QStringLiteral("The key's port is gone.")});
    EXPECT_FALSE(practice.IsOn());
    // Stop is never called here; the fault itself ends the practice and still delivers the
    // analysis.
    EXPECT_EQ(finished.size(), 1u);
    EXPECT_FALSE(sidetone.IsOpen());
}

TEST_F(SendingPracticeTest, AKeyHeldDownStopsTheToneAfterTenSeconds)
{
    ASSERT_TRUE(practice.Start(input, QString(), 44100));
    // The press is dated 9 s back instead of waiting for it. The few ticks in Settle must not use
    // up the remaining second, or the next check would fail.
    input.Edge(true, Clock::now() - std::chrono::milliseconds(9000));
    Settle();
    EXPECT_FALSE(practice.ToneHeldOff());
    input.Edge(false, Clock::now());
    // Dated just past the limit, so the first ticks already find the key held too long.
    input.Edge(true, Clock::now() - std::chrono::milliseconds(SendingPractice::kHeldLimitMs + 50));
    Settle();
    EXPECT_TRUE(practice.ToneHeldOff());
    EXPECT_EQ(view.Activity(), QString::fromLatin1(SendingPractice::kHeldNote));
    ASSERT_FALSE(sidetone.events.empty());
    // The key is still down at this point, so this last event was made by the practice and not by
    // a key edge.
    EXPECT_FALSE(sidetone.events.back().down) << "the tone was switched off";
    // A release followed by a new press ends the quiet state: the tone is allowed again and the
    // activity text goes back to normal.
    input.Edge(false, Clock::now());
    input.Edge(true, Clock::now());
    Settle();
    EXPECT_FALSE(practice.ToneHeldOff());
    EXPECT_EQ(view.Activity(), QStringLiteral("Send Practice"));
}

TEST_F(SendingPracticeTest, AnInputThatCannotStartLeavesPracticeOff)
{
    input.refuseStart = true;
    EXPECT_FALSE(practice.Start(input, QString(), 44100));
    EXPECT_FALSE(practice.IsOn());
    // A refused start must not leave the sidetone open behind it.
    EXPECT_FALSE(sidetone.IsOpen());
}

// --- a text to send, and the session's record --------------------------------------

namespace {
// Adds what a given text needs: a word file to choose, a sink for session records and a wall clock
// the test moves by hand. In these tests Choose(1) gives a lesson's characters and Choose(2) gives
// Contest.txt; with no choice made, keying is free.
class SendingTextPracticeTest : public SendingPracticeTest {
protected:
    SendingTextPracticeTest()
    {
        session.SetResultSink([this](const SessionRecord &r) { records.push_back(r); });
        session.SetWallClock([this] { return nowSec; });
        // Written in lower case on purpose or not, the text is expected in the upper pane as "CQ
        // TEST", which the decoder's capitals can match.
        WriteFile(QStringLiteral("Word Files/Contest.txt"), "cq test\n");
        practice.Text().SetWordReader(&PracticeFileLists::ReadWords);
        practice.Text().SetWordFiles({{QStringLiteral("Contest.txt"), QStringLiteral("Word Files/Contest.txt")}});
    }
    std::vector<SessionRecord> records;
    // Wall time in seconds for the records. It stands still unless a test adds to it, so start and
    // duration can be checked exactly.
    int64_t nowSec = 1765800000;
};
}  // namespace

TEST_F(SendingTextPracticeTest, AGivenTextStandsInTheUpperPaneAndTheCopyIsScoredWhenPracticeEnds)
{
    view.upper = QStringLiteral("OLD TEXT");
    view.lower = QStringLiteral("OLD COPY");
    // The old texts count as compared, so ConfirmText has nothing to ask and returns true.
    session._bCompared = true;
    practice.Text().Choose(2);
    ASSERT_TRUE(practice.ConfirmText());
    ASSERT_TRUE(practice.Start(input, QString(), 44100));
    EXPECT_EQ(view.upper, QStringLiteral("CQ TEST"));
    EXPECT_EQ(view.lower, QString()) << "the lower pane is emptied for the copy";
    EXPECT_FALSE(session._bCompared) << "the new text waits to be compared";
    KeyText("CQ TEET");
    Settle();
    EXPECT_EQ(view.lower, QStringLiteral("CQ TEET "));
    // Moved between Start and Stop, so the record must show 75 seconds however briefly the test
    // really ran.
    nowSec += 75;
    practice.Stop();

    ASSERT_EQ(records.size(), 1u);
    const SessionRecord &r = records[0];
    // The sending source wraps the source of the text, which is why the key is the word file's own
    // key behind "sending/".
    EXPECT_EQ(r.source,
              ProgressSource::Sending(ProgressSource::File(ProgressSource::kWords, QStringLiteral("Contest.txt"))));
    EXPECT_EQ(r.source.Key(), QStringLiteral("sending/words/Contest.txt"));
    EXPECT_EQ(r.startedAtSec, 1765800000);
    EXPECT_EQ(r.seconds, 75);
    EXPECT_EQ(r.speedWpm, kSpeedWpm);
    EXPECT_EQ(r.toneHz, kToneHz);
    // "CQ TEET" against "CQ TEST": the S keyed as E is one error in 7 characters.
    EXPECT_EQ(r.sentChars, 7);
    EXPECT_EQ(r.errors, 1);
    // Six of seven characters are right: 6 / 7 = 85.7 %, rounded to 86.
    EXPECT_EQ(r.accuracyPct, 86);
    // The space is not counted here, though it is one of the 7 characters of the text above: C, Q,
    // T, E, E, T.
    EXPECT_EQ(r.decodedChars, 6);
    EXPECT_NEAR(r.sentWpm, 20.0, 0.1) << "keyed with perfect 20 WPM timing";
    EXPECT_EQ(r.typedAligned, QStringLiteral("CQ TEET"));

    ASSERT_EQ(finished.size(), 1u);
    const QString report = finished[0].Report();
    EXPECT_TRUE(report.contains(QStringLiteral("\nText to send: CQ TEST\n"))) << report.toStdString();
    EXPECT_TRUE(report.contains(QStringLiteral("\nAgainst the text to send: 1 Errors of 7 Chars 86% Correct")))
        << report.toStdString();
}

TEST_F(SendingTextPracticeTest, FreeKeyingLeavesThePanesAndRecordsAnUnscoredSession)
{
    view.upper = QStringLiteral("KMR KRM");
    view.lower = QStringLiteral("KMR");
    // There is an uncompared text on screen, yet ConfirmText must not ask, because free keying
    // replaces nothing. The flag has to be still false at the end, so that text can be compared
    // later.
    session._bCompared = false;
    ASSERT_TRUE(practice.ConfirmText());
    EXPECT_TRUE(messages.shown.empty()) << "free keying asks nothing";
    ASSERT_TRUE(practice.Start(input, QString(), 44100));
    EXPECT_EQ(view.upper, QStringLiteral("KMR KRM"));
    KeyText("TEST");
    Settle();
    practice.Stop();
    // The copy goes straight after what was there, with no space put between.
    EXPECT_EQ(view.lower, QStringLiteral("KMRTEST ")) << "the copy is added as before";
    EXPECT_FALSE(session._bCompared);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].source, ProgressSource::Sending());
    EXPECT_FALSE(records[0].IsScored());
    EXPECT_EQ(records[0].decodedChars, 4);
    EXPECT_TRUE(practice.GivenText().isEmpty());
    ASSERT_EQ(finished.size(), 1u);
    EXPECT_FALSE(finished[0].Report().contains(QStringLiteral("Text to send"))) << "no text, no line about one";
}

TEST_F(SendingTextPracticeTest, NothingDecodedRecordsNothing)
{
    practice.Text().Choose(1);
    ASSERT_TRUE(practice.Start(input, QString(), 44100));
    EXPECT_FALSE(view.upper.isEmpty()) << "the lesson's characters are shown";
    // Stopped without a single edge. A chosen text alone does not make a session worth a record.
    practice.Stop();
    EXPECT_TRUE(records.empty());
}

TEST_F(SendingTextPracticeTest, AnUncomparedTextIsAskedAboutBeforeItIsReplaced)
{
    view.upper = QStringLiteral("KMR KRM");
    view.lower = QStringLiteral("KMR KRM");
    session._bCompared = false;
    practice.Text().Choose(1);
    // The refusal is tried first: the question is shown once and the upper pane keeps its text.
    // With the answer changed to Yes, the same call lets the practice go ahead.
    messages.answer = IMessageBox::No;
    EXPECT_FALSE(practice.ConfirmText());
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, QString::fromLatin1(PracticeSession::kUncomparedText));
    EXPECT_EQ(view.upper, QStringLiteral("KMR KRM"));
    messages.answer = IMessageBox::Yes;
    EXPECT_TRUE(practice.ConfirmText());
}

TEST_F(SendingTextPracticeTest, ComparingTheGivenTextIsNotRecordedAsTheLessonBefore)
{
    // A lesson ran and was not compared; the learner goes on to key a given text.
    session.BeginRun(ProgressSource::Lesson(4, 0));
    // Leaves a finished run whose comparison is still due. Starting with a given text must drop
    // it, or the comparison below would be recorded under the lesson.
    session.EndRun();
    practice.Text().Choose(2);
    ASSERT_TRUE(practice.Start(input, QString(), 44100));
    KeyText("CQ TEST");
    Settle();
    session.RecordComparison(AnswerComparison::Compare(view.upper, view.lower));
    EXPECT_TRUE(records.empty()) << "the texts on screen are no longer the lesson's";
    practice.Stop();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_TRUE(records[0].source.IsSending());
    // The live copy ends in a space that the given text lacks; it must not count as an error.
    EXPECT_EQ(records[0].errors, 0);
    EXPECT_EQ(records[0].accuracyPct, 100);
}

TEST_F(SendingPracticeTest, TheLastCharacterIsAddedAtStopWithTheCaretAtTheEnd)
{
    view.lower = QStringLiteral("KM ");
    ASSERT_TRUE(practice.Start(input, QString(), 44100));
    KeyText("TE", 0);  // the E has only just ended: still open when practice stops
    // Delivers the queued edges without waiting, so the three dots of silence that would end the E
    // have not passed and Stop has to finish the letter.
    QCoreApplication::processEvents();
    // Values no caret can have, so the checks below pass only if the practice sets the selection
    // itself.
    view.selectionStart = view.selectionEnd = -1;
    practice.Stop();
    EXPECT_EQ(view.lower.trimmed(), QStringLiteral("KM TE"));
    EXPECT_EQ(view.selectionStart, view.lower.size()) << "the learner's typing goes on at the end";
    EXPECT_EQ(view.selectionEnd, view.lower.size());
}

TEST_F(SendingPracticeTest, ASlowSenderIsReadRightFromTheStartOfTheNextPractice)
{
    // Copying at 30 WPM, keying at 10 WPM (120 ms dots): a decoder expecting
    // 40 ms dots takes the first element gaps for character gaps.
    session._iSpeed = session._iSpeedEff = 30;
    view.lower = QStringLiteral("");
    ASSERT_TRUE(practice.Start(input, QString(), 44100));
    KeyText("TEST CQ", 1000, 120);
    Settle();
    practice.Stop();
    ASSERT_EQ(finished.size(), 1u);
    EXPECT_LT(finished[0].charSpeedWpm, 15.0) << "misread at first, but the speed is the learner's";

    view.lower = QStringLiteral("");
    // The same practice object starts again while the session still says 30 WPM, so the speed
    // found in the first run is there to be used.
    ASSERT_TRUE(practice.Start(input, QString(), 44100));
    KeyText("CQ", 1000, 120);
    Settle();
    practice.Stop();
    EXPECT_EQ(view.lower.trimmed(), QStringLiteral("CQ"));
}

TEST_F(SendingPracticeTest, AFirstWordKeyedFarSlowerThanExpectedIsReadAgainAtTheLearntSpeed)
{
    session._iSpeed = session._iSpeedEff = 30;
    view.lower = QStringLiteral("KM ");
    ASSERT_TRUE(practice.Start(input, QString(), 44100));
    KeyText("CQ TEST", 1000, 120);
    Settle();
    // Reading the first word again replaces only what this practice wrote; the "KM " before it
    // must survive the correction.
    EXPECT_EQ(view.lower, QStringLiteral("KM CQ TEST ")) << "what the learner had before stays";
    practice.Stop();
    ASSERT_EQ(finished.size(), 1u);
    EXPECT_EQ(finished[0].text, QStringLiteral("CQ TEST"));
    // 1200 / 120 ms is 10 WPM. The narrow tolerance shows that the analysis does not keep the
    // misread start.
    EXPECT_NEAR(finished[0].charSpeedWpm, 10.0, 0.5);
}

// --- on a clock of the test's own ------------------------------------------------

namespace {
// The practice reads the test's clock; edges and ticks are handed over as
// the window's thread would, and no time passes unless the test moves it.
class SendingPracticeClockTest : public SendingPracticeTest {
protected:
    SendingPracticeClockTest()
    {
        practice.SetClock([this] { return now; });
    }
    // The clock reads a member of this class, which is destroyed before the base class's practice.
    // Stopping here keeps the practice from reading it after that.
    ~SendingPracticeClockTest() override { practice.Stop(); }  // while the clock is still here
    void EdgeAt(bool down, Clock::time_point at)
    {
        // The clock moves before the edge is handed over, so the practice handles the edge at the
        // very time it is stamped with.
        now = at;
        input.Edge(down, at);
        QCoreApplication::processEvents();  // the queued edge reaches the practice
    }
    // Calls the tick directly instead of waiting for a timer, so a limit can be tested to the
    // millisecond.
    void TickAt(Clock::time_point at)
    {
        now = at;
        practice.Tick();
    }
    // An hour ahead of the real clock, so a time taken from the real one by mistake would be far
    // off. KeyText stamps its edges with the real clock; use EdgeAt in these tests.
    Clock::time_point now = Clock::now() + std::chrono::hours(1);
};
}  // namespace

TEST_F(SendingPracticeClockTest, AHeldKeyGoesQuietAtTenSecondsNotBefore)
{
    ASSERT_TRUE(practice.Start(input, QString(), 44100));
    const Clock::time_point down = now;
    EdgeAt(true, down);
    // One millisecond short of the limit the tone must still sound; the tick at exactly the limit
    // switches it off, so the limit itself counts as too long.
    TickAt(down + std::chrono::milliseconds(SendingPractice::kHeldLimitMs - 1));
    EXPECT_FALSE(practice.ToneHeldOff());
    ASSERT_FALSE(sidetone.events.empty());
    EXPECT_TRUE(sidetone.events.back().down);
    const Clock::time_point limit = down + std::chrono::milliseconds(SendingPractice::kHeldLimitMs);
    TickAt(limit);
    EXPECT_TRUE(practice.ToneHeldOff());
    EXPECT_EQ(view.Activity(), QString::fromLatin1(SendingPractice::kHeldNote));
    EXPECT_FALSE(sidetone.events.back().down);
    EXPECT_EQ(sidetone.events.back().at, limit) << "the tone goes off at the moment the limit is reached";
}

TEST_F(SendingPracticeClockTest, ACharacterIsShownOnlyOnceTheSilenceAfterItEndsIt)
{
    view.lower = QString();
    ASSERT_TRUE(practice.Start(input, QString(), 44100));
    // "E" at 20 WPM: one dot of 60 ms.
    const Clock::time_point start = now;
    EdgeAt(true, start);
    EdgeAt(false, start + std::chrono::milliseconds(60));
    TickAt(start + std::chrono::milliseconds(70));
    EXPECT_EQ(view.lower, QString()) << "10 ms of silence is shorter than a gap between elements";
    // The silence is 1000 ms, over 16 dots of 60 ms, so this one tick passes both the character
    // gap and the word gap and adds the letter and its space together.
    TickAt(start + std::chrono::milliseconds(60 + 1000));
    EXPECT_EQ(view.lower, QStringLiteral("E ")) << "a second of silence ends the character and the word";
}
