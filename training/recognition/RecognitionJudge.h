#pragma once
// How Instant Recognition judges what the learner types against the item
// that was played.
//
// 1. An item is either one character or a text (a word, a callsign). Both
//    sides are compared upper-cased.
// 2. A character item is judged at the first key: right when that key is the
//    character, wrong otherwise.
// 3. A text item waits while the typed text is still the start of the item.
//    It is judged at Space or Enter (right when the typed text is the whole
//    item), or at once as wrong when the typed text can no longer match.
// 4. Space or Enter with nothing typed is no answer at all (Pending), so a
//    stray Space does not throw an item away.

#include <QString>

namespace recognition {

enum class ItemKind { Character, Text };
enum class Verdict { Pending, Right, Wrong };

// typed: the answer so far, the newest key included (Space and Enter are not
// part of it: ended says one of them was pressed).
Verdict Judge(ItemKind kind, const QString &item, const QString &typed, bool ended);

// The kind an item text is played as: one character or a text.
ItemKind KindOf(const QString &item);

}  // namespace recognition
