#pragma once
// Instant Recognition's items from the current lesson: single characters of
// the lesson's pool, drawn as the lesson draws them, but weighted by the
// learner's answers.
//
// 1. The pool is LessonCharSets::Pool of the lesson and character order.
// 2. The weights come from weakcharacters::Weights over the history made of
//    the recorded answers (weakcharacters::HistoryFromAnswers), given at the
//    start and grown by every answer of the run (Learn); every character
//    keeps a share however well it is known.
// 3. The uniform value comes from DrawIndex unless a test gives its own.

#include "training/recognition/IRecognitionItems.h"

#include <QList>
#include <functional>
#include <vector>

class LessonCharSets;

class LessonRecognitionItems : public IRecognitionItems {
public:
    LessonRecognitionItems(const LessonCharSets &charSets, int lessonIndex, int charMode,
                           QList<AnswerRecord> history = {});

    QString Next() override;
    QString SourceName() const override;
    int Lesson() const override { return _iLessonIndex + 1; }
    void Learn(const AnswerRecord &answer) override;

    // A value in [0, 1) for each draw (a test's fixed sequence).
    void SetUnit(std::function<double()> unit) { _unit = std::move(unit); }
    const std::vector<int32_t> &Pool() const { return _pool; }
    std::vector<double> Weights() const;

private:
    std::vector<int32_t> _pool;
    int _iLessonIndex;
    QList<AnswerRecord> _answers;
    std::function<double()> _unit;
};
