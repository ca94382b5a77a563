/*
 * Works in two passes: ForItem first cuts the codes into words at the spaces, then turns each word
 * into speech, either whole in lower case or code by code through CharacterName. Nothing is kept
 * between calls. A code or word that yields no text adds no separator either, so an item without a
 * single nameable code gives an empty string.
 */
#include "training/SpokenText.h"

#include "engine/MorseTable.h"

#include <array>

namespace spokentext {
namespace {
// Indexed by letter minus 'A', so the order must stay alphabetical: 'C' - 'A' is 2, Charlie.
constexpr std::array<const char *, 26> kPhonetic = {
    "Alfa",    "Bravo", "Charlie", "Delta",  "Echo",     "Foxtrot", "Golf",   "Hotel",  "India",
    "Juliett", "Kilo",  "Lima",    "Mike",   "November", "Oscar",   "Papa",   "Quebec", "Romeo",
    "Sierra",  "Tango", "Uniform", "Victor", "Whiskey",  "X-ray",   "Yankee", "Zulu"};
constexpr std::array<const char *, 10> kDigits = {"zero", "one", "two",   "three", "four",
                                                  "five", "six", "seven", "eight", "nine"};

struct Named {
    int32_t code;
    const char *name;
};
constexpr Named kPunctuation[] = {
    {'.', "full stop"},
    {',', "comma"},
    {'?', "question mark"},
    {'/', "slash"},
    {'=', "equals"},
    {'+', "plus"},
    {'-', "hyphen"},
    {'\'', "apostrophe"},
    {'(', "open bracket"},
    {')', "close bracket"},
    {':', "colon"},
    {';', "semicolon"},
    {'"', "quote"},
    {'@', "at sign"},
    {'!', "exclamation mark"},
    {'&', "ampersand"},
    {'_', "underscore"},
    {'$', "dollar"},
    {0xC4, "A umlaut"},
    {0xD6, "O umlaut"},
    {0xDC, "U umlaut"},
    {0xE4, "A umlaut"},
    {0xF6, "O umlaut"},
    {0xFC, "U umlaut"},
    {0xC9, "E acute"},
    {0xE9, "E acute"},
    {0xD1, "N tilde"},
    {0xF1, "N tilde"},
    {0xDF, "S S"},
    {morse::ProsignAR, "A R"},
    {morse::ProsignAS, "A S"},
    {morse::ProsignBK, "B K"},
    {morse::ProsignCL, "C L"},
    {morse::ProsignK, "K"},
    {morse::ProsignKN, "K N"},
    {morse::ProsignSK, "S K"},
    {morse::ProsignSN, "S N"},
};

// Takes both cases of A to Z and nothing else, so one digit, umlaut or prosign is enough to have a
// word spelt.
bool IsLetter(int32_t code)
{
    const int32_t c = morse::UpperCase(code);
    return c >= 'A' && c <= 'Z';
}
}  // namespace

std::string CharacterName(int32_t code, bool phonetic)
{
    const int32_t c = morse::UpperCase(code);
    if (c >= 'A' && c <= 'Z')
        return phonetic ? kPhonetic[static_cast<std::size_t>(c - 'A')] : std::string(1, static_cast<char>(c));
    if (c >= '0' && c <= '9')
        return phonetic && c == '9' ? "niner" : kDigits[static_cast<std::size_t>(c - '0')];
    for (const Named &n : kPunctuation)
        if (n.code == c)
            return n.name;
    return {};
}

std::string ForItem(const std::vector<int32_t> &codes, bool phonetic, bool wholeWords)
{
    // Starts with one empty word so that back() is valid from the first code on.
    std::vector<std::vector<int32_t>> words(1);
    for (int32_t code : codes) {
        if (code == ' ') {
            // Leading and repeated spaces open no further word; a trailing one leaves an empty
            // word, which the loop below skips.
            if (!words.back().empty())
                words.emplace_back();
        } else {
            words.back().push_back(code);
        }
    }
    std::string text;
    for (const std::vector<int32_t> &word : words) {
        if (word.empty())
            continue;
        std::string said;
        // A lone letter is said by its name even with wholeWords.
        bool allLetters = word.size() >= 2;
        for (int32_t code : word)
            allLetters = allLetters && IsLetter(code);
        if (wholeWords && allLetters) {
            for (int32_t code : word)
                said += static_cast<char>(morse::UpperCase(code) - 'A' + 'a');
        } else {
            for (int32_t code : word) {
                const std::string name = CharacterName(code, phonetic);
                if (name.empty())
                    continue;
                // The separator goes before each name but the first, so a skipped code leaves no
                // stray comma.
                said += (said.empty() ? "" : ", ") + name;
            }
        }
        if (said.empty())
            continue;
        text += (text.empty() ? "" : " ... ") + said;
    }
    return text;
}
}  // namespace spokentext
