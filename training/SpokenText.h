#pragma once
// What a listening file says after an item: the item's characters as words a
// speech synthesiser pronounces so that a learner can tell them apart.
//
// 1. An item is the codes the engine sent (characters and prosign numbers),
//    with ' ' between its words.
// 2. Letters are said by their names, each on its own ("K, M"), or by the
//    phonetic alphabet ("Kilo, Mike"); digits by their names ("zero",
//    "niner" in the phonetic alphabet); punctuation by name ("slash",
//    "question mark"); prosigns letter by letter ("A R").
// 3. With wholeWords, a word of two or more letters and nothing else is said
//    as the word ("THE" -> "the"), as for word lists and plain text; groups of
//    random characters and callsigns are spelt.
// 4. Words are separated by " ... " so the speech pauses between them;
//    codes without a name are left out.

#include <cstdint>
#include <string>
#include <vector>

namespace spokentext {
// The name of one code; empty when it has none.
std::string CharacterName(int32_t code, bool phonetic);
// The utf-8 text to speak for an item.
std::string ForItem(const std::vector<int32_t> &codes, bool phonetic, bool wholeWords);
}  // namespace spokentext
