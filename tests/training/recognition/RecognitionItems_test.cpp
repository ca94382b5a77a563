// Where Instant Recognition's items come from and how its settings are kept:
// the lesson's pool weighted by the learner's answers, word files, callsign
// files, and the RECOGNITION section of the settings.

#include "material/CallsignRecognitionItems.h"
#include "material/WordRecognitionItems.h"
#include "support/MemoryProfileStore.h"
#include "training/LessonCharSets.h"
#include "training/recognition/LessonRecognitionItems.h"
#include "training/recognition/RecognitionSettings.h"

#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
// A wrong answer is typed as X, which is no item of the pool used here, so typed and item differ
// whenever correct is false.
AnswerRecord Answer(const char *item, bool correct)
{
    AnswerRecord a;
    a.item = QString::fromLatin1(item);
    a.typed = correct ? a.item : QStringLiteral("X");
    a.correct = correct;
    a.responseMs = 400;
    a.source = QStringLiteral("lesson");
    return a;
}

TEST(LessonRecognitionItems, DrawsTheLessonsPoolAndNamesTheLesson)
{
    LessonCharSets sets;
    // The lesson index counts from zero, so index 1 is reported as lesson 2.
    LessonRecognitionItems items(sets, 1, 0);  // Lesson 2
    EXPECT_EQ(items.SourceName(), QStringLiteral("lesson"));
    EXPECT_EQ(items.Lesson(), 2);
    QSet<QString> seen;
    // Each unit replaces the chance in one draw, so the outcome is fixed. With three equal weights
    // the shares would end at 0.333 and 0.667: 0.0 falls on the first character, 0.34 on the
    // second, 0.67 and 0.99 on the third.
    for (double unit : {0.0, 0.34, 0.67, 0.99}) {
        items.SetUnit([unit] { return unit; });
        const QString item = items.Next();
        EXPECT_EQ(item.size(), 1);
        seen.insert(item);
    }
    EXPECT_EQ(seen, (QSet<QString>{QStringLiteral("K"), QStringLiteral("M"), QStringLiteral("R")}));
}

TEST(LessonRecognitionItems, MissedCharactersWeighMoreAndNoneDisappears)
{
    LessonCharSets sets;
    QList<AnswerRecord> history;
    // K and M get the same twenty right answers and R gets none, so a difference in R's weight can
    // only come from its lack of answers.
    for (int i = 0; i < 20; ++i) {
        history << Answer("K", true);
        history << Answer("M", true);
    }
    LessonRecognitionItems items(sets, 1, 0, history);
    std::vector<double> w = items.Weights();
    ASSERT_EQ(w.size(), 3u);  // K M R
    EXPECT_GT(w[2], w[0]) << "R, never answered, weighs more than K, always right";
    for (double x : w)
        EXPECT_GT(x, 0.0) << "every character keeps a share";
    // Answers of the run count at once.
    for (int i = 0; i < 10; ++i)
        items.Learn(Answer("K", false));
    // The earlier vector is a copy and must be fetched again after Learn. K now stands at 10
    // misses in 30 answers, M at none in 20.
    w = items.Weights();
    EXPECT_GT(w[0], w[1]) << "K, now missed, weighs more than M";
}

TEST(LessonRecognitionItems, NoLessonGivesNothing)
{
    LessonCharSets sets;
    LessonRecognitionItems items(sets, 999, 0);
    EXPECT_EQ(items.Next(), QString());
}

TEST(WordRecognitionItems, WordsOfTheFileUpperCasedAndEmptyFileGivesNothing)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Words.txt"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // A blank and CRLF both part words here; a carriage return left on TREE or RADIO would fail
    // the list comparison below.
    f.write("paris tree\r\nradio\r\n");
    // Closing writes out the buffered text, which must be on disk before the items read the file
    // by its path.
    f.close();
    WordRecognitionItems words(path);
    EXPECT_EQ(words.SourceName(), QStringLiteral("words"));
    EXPECT_EQ(words.Words(), (QStringList{QStringLiteral("PARIS"), QStringLiteral("TREE"), QStringLiteral("RADIO")}));
    for (int i = 0; i < 10; ++i)
        EXPECT_TRUE(words.Words().contains(words.Next()));
    WordRecognitionItems none(dir.filePath(QStringLiteral("missing.txt")));
    EXPECT_EQ(none.Next(), QString());
}

TEST(CallsignRecognitionItems, FirstFieldsWithoutEmptyLines)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("calls.csv"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Four lines: a call with a date, an empty line, a line whose first field is empty, and
    // another call. Just the first and the last give an item.
    f.write("dl1abc,2024-01-01\n\n,\nK1XYZ,2023\n");
    f.close();
    CallsignRecognitionItems calls(path);
    EXPECT_EQ(calls.SourceName(), QStringLiteral("calls"));
    EXPECT_EQ(calls.Callsigns(), (QStringList{QStringLiteral("DL1ABC"), QStringLiteral("K1XYZ")}));
    for (int i = 0; i < 10; ++i)
        EXPECT_TRUE(calls.Callsigns().contains(calls.Next()));
}

TEST(RecognitionSettings, DefaultsRangesAndRoundTrip)
{
    MemoryProfileStore store;
    RecognitionSettings s = RecognitionSettings::Load(store);
    EXPECT_EQ(s.items, QStringLiteral("lesson"));
    EXPECT_EQ(s.gapMs, 300);
    EXPECT_EQ(s.limitMs, 3000);

    s.items = RecognitionSettings::WordItems(QStringLiteral("Common.txt"));
    // Both values lie outside their ranges, one above and one below: 5000 comes back as 2000 and
    // 100 as 500.
    s.gapMs = 5000;
    s.limitMs = 100;
    s.Save(store);
    const RecognitionSettings back = RecognitionSettings::Load(store);
    EXPECT_EQ(back.WordFileName(), QStringLiteral("Common.txt"));
    EXPECT_EQ(back.gapMs, 2000);
    EXPECT_EQ(back.limitMs, 500);

    // These values go into the store without passing through Save, so Load itself has to cope with
    // them: an unknown item source falls back to the lesson, and 999999 is cut to 10000.
    store.WriteProfileString(QStringLiteral("RECOGNITION"), QStringLiteral("ITEMS"), QStringLiteral("nonsense"));
    store.WriteProfileInt(QStringLiteral("RECOGNITION"), QStringLiteral("LIMITMS"), 999999);
    const RecognitionSettings odd = RecognitionSettings::Load(store);
    EXPECT_EQ(odd.items, QStringLiteral("lesson"));
    EXPECT_EQ(odd.limitMs, 10000);
}
}  // namespace
