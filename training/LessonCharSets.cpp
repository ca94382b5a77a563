// The lesson catalogue.
//
// 1. The constructor copies the two orders and appends the letters, digits and
//    punctuation entry by entry.
// 2. Pool: a regular index takes a prefix of the chosen order; a special index
//    concatenates fixed lists or names its look-alike characters.

#include "training/LessonCharSets.h"

#include <cstring>

namespace {
// Both orders are prefix tables: a lesson adds one character to the one before it, so moving a
// character changes every lesson between its old and new place.
constexpr char kKoch[] = "KMRSUAPTLOWI.NJEF0YV,G5/Q9ZH38B?427C1D6X@";
constexpr char kMfj[] = "WBMHATJSNIODELKZGCUQRVFPYX5.7/9,168?2043@";
// The memcpy calls and the views use OrderLength without looking for a terminator, so an order of
// another length must not compile.
static_assert(sizeof(kKoch) - 1 == LessonCharSets::OrderLength);
static_assert(sizeof(kMfj) - 1 == LessonCharSets::OrderLength);

// '?' and '/' stand here twice, so in the punctuation lesson each takes 2 of 10 entries. '-', '!'
// and '$' occur in neither order.
constexpr int32_t kPunctuation[] = {',', '.', '?', '/', '?', '-', '/', '@', '!', '$'};

// Entry k names lesson 39 + k and must keep step with the cases in Pool, including the characters
// in brackets.
const char *const kSpecialTexts[] = {
    "Only Letters",
    "Only Numbers",
    "Only punctuation",
    "Only Letters & Numbers",
    "Only Letters & Punctuation",
    "Only Numbers & Punctuation",
    "Similar(E,I,S,H,5)",
    "Similar(A,W,J,1)",
    "Similar(N,D,B,6)",
    "Similar(Q,Y,Z,X,P)",
};
static_assert(std::size(kSpecialTexts) == LessonCharSets::LessonCount - LessonCharSets::RegularLessonCount);

// The two must be different vectors, because insert may not read from the vector it is growing.
void Append(std::vector<int32_t> &to, const std::vector<int32_t> &from)
{
    to.insert(to.end(), from.begin(), from.end());
}

std::vector<int32_t> Chars(const char *text)
{
    std::vector<int32_t> out;
    for (; *text; ++text)
        out.push_back(static_cast<unsigned char>(*text));
    return out;
}
}  // namespace

LessonCharSets::LessonCharSets()
{
    // The terminators are left out, so the two orders fill the 82 bytes exactly.
    std::memcpy(_orders, kKoch, OrderLength);
    std::memcpy(_orders + OrderLength, kMfj, OrderLength);
    for (int32_t c = 'A'; c <= 'Z'; ++c)
        _arrLetters.push_back(c);
    for (int32_t c = '0'; c <= '9'; ++c)
        _arrDigits.push_back(c);
    for (int32_t c : kPunctuation)
        _arrPunctuation.push_back(c);
}

std::vector<int32_t> LessonCharSets::Pool(int lessonIndex, int charMode) const
{
    std::vector<int32_t> pool;
    if (IsRegularLesson(lessonIndex)) {
        const std::string_view order = charMode == Mfj ? MfjOrder() : KochOrder();
        // Index 0 gives 2 characters; index 38, the last regular one, reads positions 0 to 39 and
        // stops before '@'.
        for (int i = 0; i < lessonIndex + 2; ++i)
            pool.push_back(static_cast<unsigned char>(order[i]));
        return pool;
    }
    switch (lessonIndex) {
    case 39: return _arrLetters;
    case 40: return _arrDigits;
    case 41: return _arrPunctuation;
    case 42:
        Append(pool, _arrLetters);
        Append(pool, _arrDigits);
        return pool;
    case 43:
        Append(pool, _arrLetters);
        Append(pool, _arrPunctuation);
        return pool;
    case 44:
        Append(pool, _arrDigits);
        Append(pool, _arrPunctuation);
        return pool;
    case 45: return Chars("EISH5");
    case 46: return Chars("AWJ1");
    case 47: return Chars("NDB6");
    case 48: return Chars("QYZXP");
    // An unknown index gives an empty pool, on which the lesson run ends.
    default: return pool;
    }
}

QString LessonCharSets::LessonText(int lessonIndex)
{
    if (IsRegularLesson(lessonIndex))
        return QString::asprintf("Lesson %d (%d chars)", lessonIndex + 1, lessonIndex + 2);
    // Index 45 reads entry 6, "Similar(E,I,S,H,5)".
    if (lessonIndex >= RegularLessonCount && lessonIndex < LessonCount)
        return QString::fromLatin1(kSpecialTexts[lessonIndex - RegularLessonCount]);
    return {};
}

QStringList LessonCharSets::LessonTexts()
{
    QStringList texts;
    for (int i = 0; i < LessonCount; ++i)
        texts.append(LessonText(i));
    return texts;
}
