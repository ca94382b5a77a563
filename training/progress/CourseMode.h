#pragma once
// Course Mode: the course moves on by itself when the learner is ready.
//
// 1. A check box, off by default; its state is a setting (PROGRESS /
//    COURSE_MODE), read at start and written at every change.
// 2. The sessions are read on the progress store's thread; what the window
//    keeps of them is which lessons are ready for the next (ReadyLessons), by
//    the rule the Progress view shows (progressreport::ReadyForLesson).
// 3. At Start Lesson, once the run is admitted (an output, the text compared
//    or left), a regular lesson that is ready for the next asks "Ready for
//    Lesson N+1 — move on?". Yes selects the next lesson (the list, the
//    session and the setting, through the selector) and the run starts with
//    it; No starts the current lesson. It asks at every Start while the rule
//    holds and nothing changed it.
// 4. Until the sessions have been read once, Start asks nothing.

#include "training/progress/SessionRecord.h"

#include <QList>
#include <QString>
#include <functional>
#include <optional>
#include <set>
#include <utility>

class IMessageBox;
class IProfileStore;

class CourseMode {
public:
    inline static const QString kSection = QStringLiteral("PROGRESS");
    inline static const QString kKey = QStringLiteral("COURSE_MODE");
    static constexpr const char *kCaption = "Morse Trainer";

    // (lesson index 0-based, char mode) of every regular lesson ready for its next.
    using Ready = std::set<std::pair<int, int>>;
    static Ready ReadyLessons(const QList<SessionRecord> &sessions);
    // "Ready for Lesson 6 — move on?" for the lesson index 5.
    static QString Question(int nextLessonIndex);

    // selectLesson: makes a lesson index the current one everywhere.
    CourseMode(IProfileStore &store, IMessageBox &messages, std::function<void(int lessonIndex)> selectLesson);

    bool On() const { return _bOn; }
    void Toggle();
    void SetReady(Ready ready);
    bool Known() const { return _bKnown; }
    // The next lesson's index to offer for the current one, if any.
    std::optional<int> Offer(int lessonIndex, int charMode) const;
    // Asked at Start, before the run: may change the lesson (see 3.).
    void BeforeLesson(int lessonIndex, int charMode);

private:
    IProfileStore &_store;
    IMessageBox &_messages;
    std::function<void(int)> _selectLesson;
    bool _bOn = false;
    bool _bKnown = false;
    Ready _ready;
};
