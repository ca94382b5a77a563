/*
 * Checks how one practice session becomes a stored result. The first tests turn text comparisons
 * into SessionRecord values, and sources into keys and labels. The later ones run whole sessions
 * on a test rig: a run is started, a comparison of its text is handed to the session, and a record
 * arrives in the fixture's list or does not. The fixture sets the wall clock and the result sink
 * before a run starts, because start time, length and record all pass through them.
 */
#include "training/progress/SessionRecord.h"

#include "material/TypeAndHear.h"
#include "support/PracticeRig.h"
#include "training/AlignedComparison.h"
#include "training/AnswerComparison.h"
#include "training/progress/ProgressReport.h"

#include <gtest/gtest.h>

namespace {
// The engine is opened at this rate and PlayedMs converts with it too; if the two differed, run
// lengths and stop times would be off by their ratio.
constexpr int kRateHz = 8000;

TEST(SessionRecord, PairsFollowTheComparisonsAlignment)
{
    // Sent "AB CD", typed "ACD": aligned "AC D", errors at 1 and 3.
    const AnswerComparison result = AnswerComparison::Compare(QStringLiteral("AB CD"), QStringLiteral("acd"));
    const SessionRecord r = SessionRecord::FromComparison(result);
    // The count is the length of the aligned typed text "AC D", its space included. A and the
    // space are right, C and D are wrong, so 2 of 4 gives 50 percent. The last sent D has no typed
    // character and is in none of these figures, nor among the pairs.
    EXPECT_EQ(r.sentChars, 4);
    EXPECT_EQ(r.errors, 2);
    EXPECT_EQ(r.accuracyPct, 50);
    const QList<AlignedPair> expected{{u'A', u'A'}, {u'B', u'C'}, {u'C', u'D'}};
    EXPECT_EQ(r.Pairs(), expected);
}

TEST(SessionRecord, TypedPastTheSentTextPairsWithNothing)
{
    const AnswerComparison result = AnswerComparison::Compare(QStringLiteral("KM"), QStringLiteral("KMRS"));
    const SessionRecord r = SessionRecord::FromComparison(result);
    // A sent character of 0 marks a surplus typed one; the pair is kept so that extra typing can
    // be counted.
    const QList<AlignedPair> expected{{u'K', u'K'}, {u'M', u'M'}, {0, u'R'}, {0, u'S'}};
    EXPECT_EQ(r.Pairs(), expected);
    EXPECT_EQ(r.accuracyPct, result.percentCorrect);
}

TEST(SessionRecord, AlignedTallyCountsTheDroppedCharacterOnceAndNothingElse)
{
    const QString sent = QStringLiteral("PARIS CQ");
    const QString typed = QStringLiteral("PRIS CX");
    const SessionRecord r =
        SessionRecord::FromComparison(AnswerComparison::Compare(sent, typed), AlignedComparison::Compare(sent, typed));
    EXPECT_TRUE(r.aligned);
    // P, R, I, S and C are right, Q was typed as X and A is missing, so the errors are 1 wrong
    // plus 1 missed. The 8 of alignedChars is the sent text with its space, which the other counts
    // leave out.
    EXPECT_EQ(r.alignedRight, 5);
    EXPECT_EQ(r.alignedWrong, 1);
    EXPECT_EQ(r.alignedMissed, 1);
    EXPECT_EQ(r.alignedErrors, 2);
    EXPECT_EQ(r.alignedChars, 8);
    const QList<CharTally> expected{{u'A', 0, 1},    {u'C', u'C', 1}, {u'I', u'I', 1}, {u'P', u'P', 1},
                                    {u'Q', u'X', 1}, {u'R', u'R', 1}, {u'S', u'S', 1}};
    EXPECT_EQ(r.alignedTallies, expected);
    // A comparison that cannot be scored leaves the record positional.
    EXPECT_FALSE(SessionRecord::FromComparison(AnswerComparison::Compare(sent, typed),
                                               AlignedComparison::Compare(QString(), typed))
                     .aligned);
}

TEST(ProgressSource, KeysAndLabelsTellSourcesApart)
{
    // The lesson argument is an index from 0 while key and label count from 1, so 4 becomes lesson
    // 5. The second number is the character mode; as part of the key it keeps two modes of one
    // lesson apart.
    EXPECT_EQ(ProgressSource::Lesson(4, 1).Key(), QStringLiteral("lesson/5/1"));
    EXPECT_EQ(ProgressSource::Lesson(4, 1).Label(), QStringLiteral("Lesson 5 (MFJ)"));
    EXPECT_NE(ProgressSource::Lesson(4, 1).Key(), ProgressSource::Lesson(4, 0).Key());
    const ProgressSource qso = ProgressSource::File(ProgressSource::kQso, QStringLiteral("/d/QSO Files/Rag.txt"));
    EXPECT_EQ(qso.fileName, QStringLiteral("Rag.txt"));
    EXPECT_EQ(qso.Key(), QStringLiteral("qso/Rag.txt"));
    EXPECT_EQ(ProgressSource::Calls().Key(), QStringLiteral("calls"));
    EXPECT_FALSE(ProgressSource{}.IsValid());
}

TEST(ProgressSource, SendingIsAKindOfItsOwnWithTheTextItWasGiven)
{
    struct Case {
        ProgressSource source;
        const char *key;
        const char *label;
    };
    // A sending key is the word sending followed by the key of the given text, if there is one, so
    // keyed and received results for one text stay apart.
    const Case cases[] = {
        {ProgressSource::Sending(), "sending", "Sending: free keying"},
        {ProgressSource::Sending(ProgressSource::Lesson(4, 1)), "sending/lesson/5/1", "Sending: Lesson 5 (MFJ)"},
        {ProgressSource::Sending(ProgressSource::File(ProgressSource::kWords, QStringLiteral("/w/Common.txt"))),
         "sending/words/Common.txt", "Sending: Words: Common.txt"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_TRUE(c.source.IsSending());
        EXPECT_FALSE(c.source.IsLesson()) << "never counted as the receiving lesson";
        EXPECT_EQ(c.source.Key(), QString::fromLatin1(c.key));
        EXPECT_EQ(c.source.Label(), QString::fromLatin1(c.label));
    }
    EXPECT_NE(ProgressSource::Sending(ProgressSource::Lesson(4, 1)).Key(), ProgressSource::Lesson(4, 1).Key());
}

class SessionRecordingTest : public ::testing::Test, protected PracticeRig {
protected:
    SessionRecordingTest()
    {
        // The wall clock starts at an arbitrary second and follows the sound played.
        session.SetWallClock([this] { return kStartSec + PlayedMs() / 1000; });
        session.SetResultSink([this](const SessionRecord &r) { records.append(r); });
        engine.IniSoundCard(kRateHz, QStringLiteral("Speakers"));
    }
    // Time is measured in sound played, not on the real clock, so the seconds a test expects do
    // not depend on the speed of the machine.
    int64_t PlayedMs() const { return audio.PlayedMs(kRateHz); }
    void Compare(const QString &typed) { session.RecordComparison(AnswerComparison::Compare(view.upper, typed)); }

    static constexpr int64_t kStartSec = 1765800000;
    QList<SessionRecord> records;
};

TEST_F(SessionRecordingTest, ComparedLessonIsRecordedOnceWithItsSettingsAndTime)
{
    session._iLesson = 2;
    session._iCharMode = 1;
    session._iSpeed = 30;
    session._iSpeedEff = 15;
    session._iToneFrq = 650;
    session._iLessonLength = 1;
    session.OnActionsStartcw();
    ASSERT_FALSE(view.upper.isEmpty());

    QString typed = view.upper;
    typed.remove(QLatin1Char(' '));
    // The single error expected below needs a text that does not itself begin with 5. The removed
    // spaces cost nothing, since the comparison puts them back where the sent text has them.
    typed[0] = QLatin1Char('5');  // one wrong character
    const AnswerComparison expected = AnswerComparison::Compare(view.upper, typed);
    Compare(typed);

    ASSERT_EQ(records.size(), 1);
    const SessionRecord &r = records[0];
    EXPECT_EQ(r.source.kind, QStringLiteral("lesson"));
    EXPECT_EQ(r.source.lesson, 3);
    EXPECT_EQ(r.source.charMode, 1);
    EXPECT_EQ(r.speedWpm, 30);
    EXPECT_EQ(r.effWpm, 15);
    EXPECT_EQ(r.toneHz, 650);
    EXPECT_EQ(r.startedAtSec, kStartSec);
    // The run ends at the first step at or after 60 s; a step is well under 2 s.
    EXPECT_GE(r.seconds, 60);
    // The clock cuts to whole seconds, so an end just short of 62 s still counts as 61.
    EXPECT_LE(r.seconds, 61);
    EXPECT_EQ(r.errors, 1);
    EXPECT_EQ(r.sentChars, expected.charCount);
    EXPECT_EQ(r.accuracyPct, expected.percentCorrect);
    EXPECT_EQ(r.typedAligned, expected.typed);

    // Comparing the same text again keeps no second result.
    Compare(typed);
    EXPECT_EQ(records.size(), 1);
}

TEST_F(SessionRecordingTest, UnscoredComparisonAndTypeAndHearRecordNothing)
{
    session._iLessonLength = 1;
    session.OnActionsStartcw();
    Compare(QStringLiteral("   "));
    EXPECT_TRUE(records.isEmpty());

    messages.answer = IMessageBox::Yes;
    TypeAndHear(session).OnTypehear();
    view.upper = QStringLiteral("KM");
    // The lesson run above has no record yet, so this also checks that text played through
    // TypeAndHear is not booked under that lesson.
    Compare(QStringLiteral("KM"));
    EXPECT_TRUE(records.isEmpty());
}

TEST_F(SessionRecordingTest, StoppedRunRecordsTheTimeUntilStop)
{
    session._iLessonLength = 5;
    int64_t stoppedAt = -1;
    view.onPump = [&] {
        // The hook is called repeatedly while the start call is playing; the _bSending test keeps
        // it from stopping a run that has already ended, which would move stoppedAt.
        if (PlayedMs() >= 20000 && session._bSending) {
            stoppedAt = PlayedMs() / 1000;
            session.OnActionsStopcw();
        }
    };
    session.OnActionsStartcw();
    view.onPump = {};
    Compare(view.upper);
    ASSERT_EQ(records.size(), 1);
    EXPECT_EQ(records[0].seconds, stoppedAt);
    EXPECT_EQ(records[0].accuracyPct, 100);
}

TEST_F(SessionRecordingTest, ThreeEarlyStoppedSessionsNoLongerMakeALearnerReady)
{
    // Lesson 2: the learner copies the first group, stops after 13 s and compares.
    session._iLesson = 1;
    session._iLessonLength = 5;
    QList<int> copied;
    for (int run = 0; run < 3; ++run) {
        const int64_t startMs = PlayedMs();
        view.onPump = [&] {
            if (PlayedMs() - startMs >= 13000 && session._bSending)
                session.OnActionsStopcw();
        };
        session._bCompared = true;
        session.OnActionsStartcw();
        view.onPump = {};
        const QString firstGroup = view.upper.section(QLatin1Char(' '), 0, 0, QString::SectionSkipEmpty);
        ASSERT_FALSE(firstGroup.isEmpty());
        copied.append(int(firstGroup.size()));
        session.RecordComparison(AnswerComparison::Compare(view.upper, firstGroup),
                                 AlignedComparison::Compare(view.upper, firstGroup));
    }
    ASSERT_EQ(records.size(), 3);
    for (int k = 0; k < 3; ++k) {
        const SessionRecord &r = records[k];
        EXPECT_EQ(r.accuracyPct, 100) << "the positional score does not count the untyped rest";
        EXPECT_TRUE(r.aligned);
        EXPECT_EQ(r.alignedRight, copied[k]);
        EXPECT_GT(r.alignedMissed, 0) << "the groups sent between the first and the last were missed";
        EXPECT_LT(r.alignedPct, 90);
        EXPECT_LT(r.seconds, progressreport::kReadyMinSeconds);
    }
    // The arguments are lesson 2, counted from 1, and mode 0. A positional score of 100 does not
    // help here: the aligned percentage is too low and the runs are too short.
    EXPECT_EQ(progressreport::ReadyForLesson(records, 2, 0), std::nullopt);
    EXPECT_TRUE(
        progressreport::AdvancementText(records, 2, 0).startsWith(QStringLiteral("Not yet ready for Lesson 3")));

    // Three whole two-minute lessons copied without a slip do.
    session._iLessonLength = 2;
    for (int run = 0; run < 3; ++run) {
        session._bCompared = true;
        session.OnActionsStartcw();
        session.RecordComparison(AnswerComparison::Compare(view.upper, view.upper),
                                 AlignedComparison::Compare(view.upper, view.upper));
    }
    ASSERT_EQ(records.size(), 6);
    EXPECT_GE(records.last().seconds, 120);
    EXPECT_EQ(records.last().alignedPct, 100);
    // The three stopped runs are still in the list, so the full ones must count in spite of them.
    // The value is the next lesson, 3, not the one just practised.
    EXPECT_EQ(progressreport::ReadyForLesson(records, 2, 0), 3);
}

int CountOf(const QString &text, QChar c)
{
    return int(text.count(c));
}

TEST_F(SessionRecordingTest, FavourWeakCharactersDrawsTheWeakOneFarMoreOften)
{
    // Lesson 1 (KOCH): K and M. K was always wrong, M never.
    session.SetCharHistory({{'K', {400, 400}}, {'M', {400, 0}}});
    session._iLessonLength = 2;

    session.OnActionsStartcw();
    const int kPlain = CountOf(view.upper, QLatin1Char('K'));
    const int mPlain = CountOf(view.upper, QLatin1Char('M'));
    // The bounds below need a sample of some size: with 100 characters the standard deviation of
    // the share is 0.05, so 0.2 to either side is four of them.
    ASSERT_GT(kPlain + mPlain, 100);
    // Off: both alike (K's share within 0.3..0.7, over four standard deviations).
    const double plainShare = double(kPlain) / (kPlain + mPlain);
    EXPECT_GT(plainShare, 0.3);
    EXPECT_LT(plainShare, 0.7);

    session._bCompared = true;
    session.OnChFavourWeak();
    session.OnActionsStartcw();
    const int kWeak = CountOf(view.upper, QLatin1Char('K'));
    const int mWeak = CountOf(view.upper, QLatin1Char('M'));
    ASSERT_GT(kWeak + mWeak, 100);
    // On: weights 401/402 against the floor 0.05, so K's share is about 0.95; and M still comes.
    const double weakShare = double(kWeak) / (kWeak + mWeak);
    // Errors plus one over attempts plus two gives K 401/402, about 0.998, and M 1/402, which is
    // raised to the floor of 0.05. 0.998 / 1.048 is about 0.95, and 0.85 leaves room for chance.
    // Without the floor M would hardly come up.
    EXPECT_GT(weakShare, 0.85);
    EXPECT_GT(mWeak, 0);
}
}  // namespace
