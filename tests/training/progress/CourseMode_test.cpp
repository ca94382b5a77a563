#include "training/progress/CourseMode.h"

#include "support/MemoryProfileStore.h"
#include "support/RecordingMessageBox.h"
#include "training/AlignedComparison.h"

#include <gtest/gtest.h>

namespace {
// A 5-minute session of 60 signs with `errors` of them wrong, by alignment.
SessionRecord Session(int lessonIndex, int charMode, int errors, int64_t at, int seconds = 300)
{
    SessionRecord r;
    r.startedAtSec = at;
    r.source = ProgressSource::Lesson(lessonIndex, charMode);
    r.seconds = seconds;
    const QString sent(60, QLatin1Char('K'));
    QString typed = sent;
    for (int i = 0; i < errors; ++i)
        typed[i] = QLatin1Char('M');
    r.sentAligned = sent;
    r.typedAligned = typed;
    r.SetAligned(AlignedComparison::Compare(sent, typed));
    return r;
}
}  // namespace

TEST(CourseMode, ReadyLessonsFollowTheRuleForMovingOn)
{
    const QList<SessionRecord> sessions = {
        // Lesson 5 KOCH: three at 90 % or more.
        Session(4, 0, 6, 1),
        Session(4, 0, 0, 2),
        Session(4, 0, 3, 3),
        // Lesson 5 MFJ: the newest at 88 %.
        Session(4, 1, 0, 4),
        Session(4, 1, 0, 5),
        Session(4, 1, 7, 6),
        // Lesson 7 KOCH: the failing one is older than three good ones.
        Session(6, 0, 30, 7),
        Session(6, 0, 0, 8),
        Session(6, 0, 0, 9),
        Session(6, 0, 0, 10),
        // Lesson 8 KOCH: a short session does not count, so only two count.
        Session(7, 0, 0, 11),
        Session(7, 0, 0, 12),
        Session(7, 0, 0, 13, 60),
        // Lesson 39, the last: no next lesson.
        Session(38, 0, 0, 14),
        Session(38, 0, 0, 15),
        Session(38, 0, 0, 16),
    };
    EXPECT_EQ(CourseMode::ReadyLessons(sessions), (CourseMode::Ready{{4, 0}, {6, 0}}));
    EXPECT_EQ(CourseMode::Question(5), QStringLiteral("Ready for Lesson 6 \u2014 move on?"));
}

TEST(CourseMode, AsksOnlyWhenOnAndReadyAndMovesOnlyOnYes)
{
    MemoryProfileStore store;
    RecordingMessageBox messages;
    std::vector<int> selected;
    CourseMode course(store, messages, [&](int index) { selected.push_back(index); });
    course.SetReady({{4, 0}});

    course.BeforeLesson(4, 0);  // off: nothing asked
    EXPECT_TRUE(messages.shown.empty());

    course.Toggle();
    EXPECT_EQ(store.GetProfileInt(QStringLiteral("PROGRESS"), QStringLiteral("COURSE_MODE"), 0), 1);
    course.BeforeLesson(4, 1);  // the other character order is not ready
    course.BeforeLesson(3, 0);
    EXPECT_TRUE(messages.shown.empty());

    messages.answer = IMessageBox::No;
    course.BeforeLesson(4, 0);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, QStringLiteral("Ready for Lesson 6 \u2014 move on?"));
    EXPECT_EQ(messages.shown[0].caption, QStringLiteral("Morse Trainer"));
    EXPECT_EQ(messages.shown[0].icon, IMessageBox::Icon::Question);
    EXPECT_TRUE(selected.empty());

    messages.answer = IMessageBox::Yes;
    course.BeforeLesson(4, 0);
    EXPECT_EQ(selected, std::vector<int>{5});

    // Kept: a new Course Mode over the same settings starts on.
    EXPECT_TRUE(CourseMode(store, messages, {}).On());
    course.Toggle();
    EXPECT_FALSE(CourseMode(store, messages, {}).On());
}
