#pragma once
// The leading whole number of a control's text, read once for every list and
// box of the ribbon.
//
// 1. Find reads the way atoi does: leading blanks (space, tab, line ends,
//    vertical tab, form feed), an optional sign, then digits up to the first
//    non-digit. Text without those digits has no number.
// 2. The value saturates at the int range instead of overflowing.
// 3. Parse is atoi itself: no number reads as 0 (the speed, tone and lesson
//    length lists). A box that keeps its value on text without a number
//    (the band conditions) uses Find.

#include <QString>
#include <optional>

class LeadingNumber {
public:
    static std::optional<int> Find(const QString &text);
    static int Parse(const QString &text) { return Find(text).value_or(0); }
};
