/*
 * Decides at the start of a lesson whether to offer the next one, from a switch kept in the
 * profile store and a set of ready lessons worked out beforehand. ReadyLessons turns sessions into
 * that set without touching the object, SetReady hands it in, and BeforeLesson looks the current
 * lesson up through Offer and acts on a Yes. Until SetReady is called the set is empty, so nothing
 * is offered.
 */
#include "training/progress/CourseMode.h"

#include "engine/IMessageBox.h"
#include "training/IProfileStore.h"
#include "training/progress/ProgressReport.h"

CourseMode::Ready CourseMode::ReadyLessons(const QList<SessionRecord> &sessions)
{
    std::set<std::pair<int, int>> seen;
    for (const SessionRecord &s : sessions)
        if (s.source.IsLesson())
            seen.insert({s.source.lesson, s.source.charMode});
    Ready ready;
    // Sessions number lessons from 1, the set from 0: when Lesson 5 is ready, 4 is kept, Offer(4)
    // gives 5 and Question(5) shows Lesson 6.
    for (const auto &[lesson, charMode] : seen)
        if (progressreport::ReadyForLesson(sessions, lesson, charMode))
            ready.insert({lesson - 1, charMode});
    return ready;
}

QString CourseMode::Question(int nextLessonIndex)
{
    return QStringLiteral("Ready for Lesson %1 \u2014 move on?").arg(nextLessonIndex + 1);
}

CourseMode::CourseMode(IProfileStore &store, IMessageBox &messages, std::function<void(int)> selectLesson)
    : _store(store), _messages(messages), _selectLesson(std::move(selectLesson))
{
    _bOn = _store.GetProfileInt(kSection, kKey, 0) != 0;
}

void CourseMode::Toggle()
{
    _bOn = !_bOn;
    _store.WriteProfileInt(kSection, kKey, _bOn ? 1 : 0);
}

void CourseMode::SetReady(Ready ready)
{
    _ready = std::move(ready);
    _bKnown = true;
}

std::optional<int> CourseMode::Offer(int lessonIndex, int charMode) const
{
    if (!_bOn || !_ready.contains({lessonIndex, charMode}))
        return std::nullopt;
    return lessonIndex + 1;
}

void CourseMode::BeforeLesson(int lessonIndex, int charMode)
{
    const std::optional<int> next = Offer(lessonIndex, charMode);
    if (!next)
        return;
    const int answer = _messages.Show(Question(*next), QString::fromLatin1(kCaption), IMessageBox::Icon::Question,
                                      IMessageBox::Buttons::YesNo);
    if (answer == IMessageBox::Yes && _selectLesson)
        _selectLesson(*next);
}
