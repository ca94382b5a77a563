/*
 * Draws one character of the lesson's pool per call, with weights worked out afresh from the
 * answer list, so an answer handed to Learn already sways the very next draw.
 */
#include "training/recognition/LessonRecognitionItems.h"

#include "training/DrawIndex.h"
#include "training/LessonCharSets.h"
#include "training/progress/SessionRecord.h"
#include "training/progress/WeakCharacterWeights.h"

LessonRecognitionItems::LessonRecognitionItems(const LessonCharSets &charSets, int lessonIndex, int charMode,
                                               QList<AnswerRecord> history)
    : _pool(charSets.Pool(lessonIndex, charMode)), _iLessonIndex(lessonIndex), _answers(std::move(history))
{
    _unit = [] {
        // Dividing by a power of two is exact in a double, so an index of 2^30 - 1 gives a value
        // just below 1, not 1 itself.
        constexpr int kSteps = 1 << 30;
        return double(DrawIndex(kSteps)) / double(kSteps);
    };
}

std::vector<double> LessonRecognitionItems::Weights() const
{
    return weakcharacters::Weights(_pool, weakcharacters::HistoryFromAnswers(_answers));
}

QString LessonRecognitionItems::Next()
{
    // With an empty pool there is no index to pick; the empty text ends the run.
    if (_pool.empty())
        return QString();
    const int index = weakcharacters::PickWeighted(Weights(), _unit());
    const char32_t code = static_cast<char32_t>(_pool[static_cast<std::size_t>(index)]);
    return QString::fromUcs4(&code, 1);
}

QString LessonRecognitionItems::SourceName() const
{
    return QString::fromLatin1(ProgressSource::kLesson);
}

void LessonRecognitionItems::Learn(const AnswerRecord &answer)
{
    _answers.append(answer);
}
