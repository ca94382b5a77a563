// The text given to send: the list's items, drawing a lesson's groups and a
// word file's words, when the list may change, and the score of a decoded
// copy as Compare Text gives it.
#include "training/sending/SendingText.h"

#include "material/PracticeFileLists.h"
#include "training/AnswerComparison.h"
#include "training/LessonCharSets.h"

#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <deque>

namespace {
// Answers the draws in order; every draw must be scripted.
struct ScriptedDraws {
    // The script, used up from the front. A test that finds it empty at the end has shown that no
    // expected draw was left out.
    std::deque<int> values;
    // The returned function points back to this struct and holds no copy of the values, so the
    // struct must outlive it. Copies of the function all shorten the same script.
    std::function<int(int)> Fn()
    {
        return [this](int n) {
            EXPECT_FALSE(values.empty()) << "an unscripted draw below " << n;
            // EXPECT_FALSE records the failure without stopping the test, and front() of an empty
            // deque is undefined, so 0 is returned here instead.
            if (values.empty())
                return 0;
            const int v = values.front();
            values.pop_front();
            // A draw below n gives at most n - 1, so a larger value means that the script and the
            // order of the draws no longer match.
            EXPECT_LT(v, n);
            return v;
        };
    }
};

QString WriteWordFile(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
    // The file is opened without QIODevice::Text, so the bytes reach the disk with their line ends
    // unchanged. The QFile closes on return, which writes out its buffer before the caller reads
    // the path.
    const QString path = dir.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
}
}  // namespace

TEST(SendingText, ListOffersFreeKeyingFirstThenTheLessonThenEachWordFile)
{
    SendingText text;
    text.SetWordFiles({{QStringLiteral("Common.txt"), QStringLiteral("/x/Common.txt")},
                       {QStringLiteral("Rare.txt"), QStringLiteral("/x/Rare.txt")}});
    EXPECT_EQ(text.Items(), (QStringList{QStringLiteral("No Text (free keying)"), QStringLiteral("Lesson Characters"),
                                         QStringLiteral("Words: Common.txt"), QStringLiteral("Words: Rare.txt")}));
    EXPECT_EQ(text.Chosen(), 0) << "free keying until the learner chooses";
    EXPECT_FALSE(text.HasText());
    // Two fixed items and two word files have the indices 0 to 3, so 3 is the last word file and 4
    // the first index past the list.
    text.Choose(3);
    EXPECT_TRUE(text.HasText());
    text.Choose(4);
    EXPECT_EQ(text.Chosen(), 0) << "an index past the list is free keying";
    text.Choose(-1);
    EXPECT_EQ(text.Chosen(), 0);
    // The calls above have left 0 chosen. Without choosing a word file again, the last check would
    // hold whatever SetWordFiles did.
    text.Choose(3);
    text.SetWordFiles({});
    EXPECT_EQ(text.Chosen(), 0) << "a word file that is no longer listed is not kept chosen";
}

TEST(SendingText, ListChangesOnlyWhilePracticeIsOffAndNothingSends)
{
    struct Case {
        bool practiceOn, senderRunning, enabled;
    };
    for (const Case c :
         {Case{false, false, true}, Case{true, false, false}, Case{false, true, false}, Case{true, true, false}}) {
        EXPECT_EQ(SendingText::ListEnabled(c.practiceOn, c.senderRunning), c.enabled)
            << c.practiceOn << " " << c.senderRunning;
    }
}

TEST(SendingText, LessonGroupsAreDrawnAsTheLessonDrawsThemWithoutEmptyGroups)
{
    // A drawn character is an index into this pool: 0 is K, 1 is M and 2 is R.
    const std::vector<int32_t> pool = {'K', 'M', 'R'};
    ScriptedDraws draws;
    // group of 3: K R R; an empty group (skipped); group of 1: M; group of 2: R K
    draws.values = {3, 0, 2, 2, 0, 1, 1, 2, 2, 0};
    // Each group draws its length first and then one index per character, so 3, 0, 2, 2 becomes
    // KRR. The empty group does not count towards the three groups asked for.
    EXPECT_EQ(SendingText::LessonGroups(pool, 3, draws.Fn()), QStringLiteral("KRR M RK"));
    EXPECT_TRUE(draws.values.empty());

    // The script is used up by now, so a draw made for an empty pool would fail the test as well.
    EXPECT_EQ(SendingText::LessonGroups({}, 3, draws.Fn()), QString()) << "no pool, no text";
    // A source that only ever gives empty groups still ends.
    EXPECT_EQ(SendingText::LessonGroups(pool, 2, [](int) { return 0; }), QString());
}

TEST(SendingText, ADrawnLessonTextHoldsOnlyTheLessonsCharactersInItsGroups)
{
    const LessonCharSets charSets;
    // No scripted draws are handed in here, so the checks below name only what must hold for every
    // outcome: the number of groups, their sizes and their characters.
    SendingText text;
    text.Choose(1);
    ProgressSource source;
    const QString drawn = text.Draw(charSets, 0, 0, &source);  // lesson 1, KOCH: K and M
    EXPECT_EQ(source, ProgressSource::Lesson(0, 0));
    // split keeps empty parts, so a leading, doubled or trailing blank would appear as a group of
    // size 0 and fail the size check.
    const QStringList groups = drawn.split(QLatin1Char(' '));
    EXPECT_EQ(groups.size(), SendingText::kLessonGroups) << drawn.toStdString();
    for (const QString &group : groups) {
        EXPECT_GE(group.size(), 1);
        EXPECT_LE(group.size(), 9);
        for (QChar c : group)
            EXPECT_TRUE(c == QLatin1Char('K') || c == QLatin1Char('M')) << drawn.toStdString();
    }
    const QString mfj = text.Draw(charSets, 0, 1, &source);  // MFJ: W and B
    EXPECT_EQ(source, ProgressSource::Lesson(0, 1));
    const QString mfjLetters = QString(mfj).remove(QLatin1Char(' '));
    // The loop below would pass on an empty text, so this has to be checked on its own.
    EXPECT_FALSE(mfjLetters.isEmpty());
    for (QChar c : mfjLetters)
        EXPECT_TRUE(c == QLatin1Char('W') || c == QLatin1Char('B')) << mfj.toStdString();
    EXPECT_TRUE(text.Draw(charSets, 60, 0, &source).isEmpty()) << "no lesson of that number";
}

TEST(SendingText, WordsAreTakenInFileOrderAndTheNextTextGoesOnWhereThisOneStopped)
{
    const QStringList words = {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")};
    // Read and written by TakeWords: the index of the first word to take, left at the one to take
    // next.
    int next = 0;
    EXPECT_EQ(SendingText::TakeWords(words, &next, 2), QStringLiteral("A B"));
    EXPECT_EQ(next, 2);
    // From index 2 this takes C, goes round to A and leaves 1.
    EXPECT_EQ(SendingText::TakeWords(words, &next, 2), QStringLiteral("C A")) << "back to the first after the last";
    EXPECT_EQ(next, 1);
    // Ten words are asked for and the list holds three, so the text ends after one round from
    // index 1.
    EXPECT_EQ(SendingText::TakeWords(words, &next, 10), QStringLiteral("B C A")) << "each word once at most";
    next = 7;
    EXPECT_EQ(SendingText::TakeWords(words, &next, 1), QStringLiteral("A")) << "a position past the end starts over";
    EXPECT_EQ(SendingText::TakeWords({}, &next, 3), QString());

    QTemporaryDir dir;
    const QString path =
        WriteWordFile(dir, QStringLiteral("Calls.txt"), "cq test\r\n  de  w1aw\n\nk 73 tu ur 599 bk gm\n");
    EXPECT_EQ(PracticeFileLists::ReadWords(path),
              (QStringList{"CQ", "TEST", "DE", "W1AW", "K", "73", "TU", "UR", "599", "BK", "GM"}));
    EXPECT_TRUE(PracticeFileLists::ReadWords(dir.filePath(QStringLiteral("missing.txt"))).isEmpty());

    SendingText text;
    text.SetWordReader(&PracticeFileLists::ReadWords);
    text.SetWordFiles({{QStringLiteral("Calls.txt"), path}});
    text.Choose(2);
    const LessonCharSets charSets;
    ProgressSource source;
    // A text takes eight words: the first draw uses words 0 to 7 of the eleven, the next one 8 to
    // 10 and then 0 to 4. The position is kept in the SendingText between draws.
    EXPECT_EQ(text.Draw(charSets, 0, 0, &source), QStringLiteral("CQ TEST DE W1AW K 73 TU UR"));
    EXPECT_EQ(source, ProgressSource::File(ProgressSource::kWords, QStringLiteral("Calls.txt")));
    EXPECT_EQ(text.Draw(charSets, 0, 0, &source), QStringLiteral("599 BK GM CQ TEST DE W1AW K"));
    // Deleting the file between two draws shows that Draw reads it anew each time and does not go
    // on with words read earlier.
    QFile::remove(path);
    EXPECT_TRUE(text.Draw(charSets, 0, 0, &source).isEmpty()) << "a file gone gives no text";
    // The source still held the word file of the draw before, so Draw must overwrite it even when
    // it has no text to give.
    EXPECT_FALSE(source.IsValid());
}

TEST(SendingText, TheDecodedCopyIsScoredAsCompareTextScoresReceiving)
{
    struct Case {
        const char *given;
        const char *decoded;
        int chars, errors, pct;
        const char *message;
    };
    // The percentage is rounded: one error in 7 leaves 6/7, or 85.7, shown as 86. In CQ TEST the
    // blank is one of the 7 characters.
    const Case cases[] = {
        {"KMR KRM", "KMR KRM", 7, 0, 100, "0 Errors of 7 Chars 100% Correct"},
        {"KMR KRM", "KMRKRM", 7, 0, 100, "0 Errors of 7 Chars 100% Correct"},  // a word gap keyed short
        {"AB CD", "ACD", 4, 2, 50, "2 Errors of 4 Chars 50% Correct"},
        {"CQ TEST", "CQ TE*T", 7, 1, 86, "1 Errors of 7 Chars 86% Correct"},  // an unknown pattern
        {"KMKM KMMK", "KM", 2, 0, 100, "0 Errors of 2 Chars 100% Correct"},   // stopped early
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.decoded);
        const QString given = QString::fromLatin1(c.given);
        const QString decoded = QString::fromLatin1(c.decoded);
        const SessionRecord record = SessionRecord::FromSending(given, decoded, 17.5);
        EXPECT_EQ(record.sentChars, c.chars);
        EXPECT_EQ(record.errors, c.errors);
        EXPECT_EQ(record.accuracyPct, c.pct);
        EXPECT_EQ(AnswerComparison::Compare(given, decoded).message, QString::fromLatin1(c.message));
        EXPECT_DOUBLE_EQ(record.sentWpm, 17.5);
        // Blanks are left out of this count but the mark of an unknown pattern is not: CQ TE*T has
        // 7 characters, one of them a blank, which gives 6.
        EXPECT_EQ(record.decodedChars, decoded.size() - decoded.count(QLatin1Char(' ')));
    }

    SessionRecord free = SessionRecord::FromSending(QString(), QStringLiteral("CQ TEST"), 20.0);
    // FromSending is not told where the text came from, so the source is set by hand before
    // IsScored is asked.
    free.source = ProgressSource::Sending();
    EXPECT_FALSE(free.IsScored()) << "free keying has nothing to be scored against";
    EXPECT_EQ(free.decodedChars, 6);
    EXPECT_TRUE(free.typedAligned.isEmpty());
}
