#pragma once
// The Morse code of every character and prosign the engine sends, written
// out once by hand from the code chart, so that the engine's tables (and
// what is drawn or heard from them) are checked against something they did
// not produce.

#include <cstdint>

namespace morsecodes {
struct Code {
    int32_t code;         // character code, or 2000..2007 for a prosign
    const char *symbols;  // dots and dashes in sending order
    const char *label;    // how a decoded text writes it
};

inline constexpr Code kCharacters[] = {
    {'A', ".-", "A"},      {'B', "-...", "B"},   {'C', "-.-.", "C"},   {'D', "-..", "D"},    {'E', ".", "E"},
    {'F', "..-.", "F"},    {'G', "--.", "G"},    {'H', "....", "H"},   {'I', "..", "I"},     {'J', ".---", "J"},
    {'K', "-.-", "K"},     {'L', ".-..", "L"},   {'M', "--", "M"},     {'N', "-.", "N"},     {'O', "---", "O"},
    {'P', ".--.", "P"},    {'Q', "--.-", "Q"},   {'R', ".-.", "R"},    {'S', "...", "S"},    {'T', "-", "T"},
    {'U', "..-", "U"},     {'V', "...-", "V"},   {'W', ".--", "W"},    {'X', "-..-", "X"},   {'Y', "-.--", "Y"},
    {'Z', "--..", "Z"},    {'0', "-----", "0"},  {'1', ".----", "1"},  {'2', "..---", "2"},  {'3', "...--", "3"},
    {'4', "....-", "4"},   {'5', ".....", "5"},  {'6', "-....", "6"},  {'7', "--...", "7"},  {'8', "---..", "8"},
    {'9', "----.", "9"},   {'.', ".-.-.-", "."}, {',', "--..--", ","}, {':', "---...", ":"}, {'?', "..--..", "?"},
    {'-', "-....-", "-"},  {'/', "-..-.", "/"},  {'=', "-...-", "="},  {'@', ".--.-.", "@"}, {'!', "-.-.--", "!"},
    {'$', "...-..-", "$"},
};

inline constexpr Code kProsigns[] = {
    {2000, ".-.-.", "<AR>"}, {2001, ".-...", "<AS>"}, {2002, "-...-.-", "<BK>"}, {2003, "-.-..-..", "<CL>"},
    {2004, "-.-", "<K>"},    {2005, "-.--.", "<KN>"}, {2006, "...-.-", "<SK>"},  {2007, "...-.", "<SN>"},
};

static_assert(sizeof(kCharacters) / sizeof(kCharacters[0]) == 46);
static_assert(sizeof(kProsigns) / sizeof(kProsigns[0]) == 8);
}  // namespace morsecodes
