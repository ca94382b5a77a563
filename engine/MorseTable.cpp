/*
 * Fills a hash map from character code to symbol string once, in the constructor, and answers each
 * Lookup from it. The kind chosen there decides both whether the prosigns are loaded and whether
 * Lookup cuts its key.
 */
#include "engine/MorseTable.h"

namespace {
struct Entry {
    int32_t code;
    const char *symbols;
};

constexpr Entry kCharacters[] = {
    {'A', ".-"},     {'B', "-..."},   {'C', "-.-."},   {'D', "-.."},     {'E', "."},      {'F', "..-."},
    {'G', "--."},    {'H', "...."},   {'I', ".."},     {'J', ".---"},    {'K', "-.-"},    {'L', ".-.."},
    {'M', "--"},     {'N', "-."},     {'O', "---"},    {'P', ".--."},    {'Q', "--.-"},   {'R', ".-."},
    {'S', "..."},    {'T', "-"},      {'U', "..-"},    {'V', "...-"},    {'W', ".--"},    {'X', "-..-"},
    {'Y', "-.--"},   {'Z', "--.."},   {'0', "-----"},  {'1', ".----"},   {'2', "..---"},  {'3', "...--"},
    {'4', "....-"},  {'5', "....."},  {'6', "-...."},  {'7', "--..."},   {'8', "---.."},  {'9', "----."},
    {'.', ".-.-.-"}, {',', "--..--"}, {':', "---..."}, {'?', "..--.."},  {'-', "-....-"}, {'/', "-..-."},
    {'=', "-...-"},  {'@', ".--.-."}, {'!', "-.-.--"}, {'$', "...-..-"},
};

// ProsignK has the same symbols as the letter K; the two stay apart because the map is keyed by
// code, not by symbols.
constexpr Entry kProsigns[] = {
    {morse::ProsignAR, ".-.-."},    {morse::ProsignAS, ".-..."}, {morse::ProsignBK, "-...-.-"},
    {morse::ProsignCL, "-.-..-.."}, {morse::ProsignK, "-.-"},    {morse::ProsignKN, "-.--."},
    {morse::ProsignSK, "...-.-"},   {morse::ProsignSN, "...-."},
};
}  // namespace

MorseTable::MorseTable(Kind kind) : _kind(kind)
{
    _table.reserve(50);
    for (const Entry &e : kCharacters)
        _table.emplace(e.code, e.symbols);
    if (kind == Kind::Transmitter) {
        for (const Entry &e : kProsigns)
            _table.emplace(e.code, e.symbols);
    }
}

std::optional<std::string> MorseTable::Lookup(int32_t code) const
{
    int32_t key = morse::UpperCase(code);
    // The cut comes after upper-casing. Code 65601 (65536 + 65) is cut to 65 and finds A, while
    // 65633 is cut to 97, a lower-case a, and finds nothing.
    if (_kind == Kind::Keyer)
        key = static_cast<uint16_t>(key);
    auto it = _table.find(key);
    if (it == _table.end())
        return std::nullopt;
    return it->second;
}
