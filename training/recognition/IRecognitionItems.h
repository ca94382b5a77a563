#pragma once
// Where Instant Recognition's items come from: the lesson's characters, the
// words of a word file, random callsigns.
//
// 1. Next draws one item (upper-case text); an empty text means the source
//    has nothing to give (an empty word file), and the practice ends.
// 2. SourceName is the word the progress store keeps ("lesson", "words",
//    "calls"); Lesson is the lesson number as shown (1-based) for lessons,
//    else 0.
// 3. Learn hears every judged answer, so a source that weighs its items
//    (the lesson's characters) follows the learner during the run.

#include "training/progress/AnswerRecord.h"

#include <QString>

class IRecognitionItems {
public:
    virtual ~IRecognitionItems() = default;
    virtual QString Next() = 0;
    virtual QString SourceName() const = 0;
    virtual int Lesson() const { return 0; }
    virtual void Learn(const AnswerRecord &answer) { (void)answer; }
};
