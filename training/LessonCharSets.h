#pragma once
// The lesson catalogue: which characters each of the 49 lessons practises.
//
// 1. Two character orders of 41 characters each, KOCH and MFJ; regular lesson
//    N (list index N - 1, N = 1..39) practises the first N + 1 characters of
//    the chosen order, so '@', the last of both, belongs to no regular lesson.
// 2. Three fixed lists (letters, digits, punctuation) feed the ten special
//    lessons at indexes 39..48, which ignore the order.
// 3. Pool(index, mode) gives the characters a lesson draws from; duplicates
//    are kept, so a character listed twice is drawn twice as often. An index
//    outside 0..48 has no pool (empty). Any mode other than 1 (MFJ) is KOCH.

#include <QString>
#include <QStringList>
#include <cstdint>
#include <string_view>
#include <vector>

class LessonCharSets {
public:
    enum CharMode : int { Koch = 0, Mfj = 1 };
    static constexpr int OrderLength = 41;
    static constexpr int RegularLessonCount = 39;
    static constexpr int LessonCount = 49;

    LessonCharSets();

    std::string_view KochOrder() const { return {_orders, OrderLength}; }
    std::string_view MfjOrder() const { return {_orders + OrderLength, OrderLength}; }
    const std::vector<int32_t> &Letters() const { return _arrLetters; }
    const std::vector<int32_t> &Digits() const { return _arrDigits; }
    const std::vector<int32_t> &Punctuation() const { return _arrPunctuation; }

    // The pool of a lesson; empty when the index names no lesson.
    std::vector<int32_t> Pool(int lessonIndex, int charMode) const;

    static bool IsRegularLesson(int lessonIndex) { return lessonIndex >= 0 && lessonIndex < RegularLessonCount; }
    // "Lesson %d (%d chars)", "Only Letters", ...; empty outside 0..48.
    static QString LessonText(int lessonIndex);
    // The 49 texts of the lesson list, in index order.
    static QStringList LessonTexts();

private:
    char _orders[2 * OrderLength];  // KOCH, then MFJ, no terminators
    std::vector<int32_t> _arrLetters;
    std::vector<int32_t> _arrDigits;
    std::vector<int32_t> _arrPunctuation;
};
