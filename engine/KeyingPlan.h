#pragma once
// What a key does, and for how long: the key-down and key-up segments of a
// character or a text, made from the code table, the element timing and the
// hand on the key. A plan makes no sound; a ToneRenderer sounds it.
//
// 1. A segment is a key state and a length in the plan's unit: milliseconds
//    as the timing rules give them, or frames once converted (InFrames, or a
//    dot given in frames). Nothing is merged: each segment is as long as
//    its rule says.
// 2. Character is one character as a lesson sends it: every element
//    followed by its element gap (dot = 1200 / speed ms, dash = 3 dots, gap
//    = 1 dot), then the character gap the caller gives on top of the last
//    element gap. With a fist (KeyingFist) each element and element gap is
//    the hand's, drawn in the order they sound; the character gap is not.
// 3. Text is a text as a station keys it, at standard spacing in units of
//    the dot given: element gap 1 dot, character gap 3 dots, word gap 7
//    dots. Runs of blanks make one word gap; a character with no code
//    (lower case is keyed as upper case) is left out; the plan starts with
//    the first element and ends with the last. With a fist every element
//    and gap is the hand's, the gap before the first character drawn too
//    but not kept.
// 4. Length is the sum of the segments' lengths.

#include <QString>
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class ElementTiming;
class KeyingFist;
class MorseTable;

class KeyingPlan {
public:
    struct Segment {
        bool down = false;
        int64_t length = 0;  // [ms] or [frames], as the plan says
        bool operator==(const Segment &other) const = default;
    };

    static KeyingPlan Character(const std::string &symbols, const ElementTiming &timing, int charGapMs,
                                KeyingFist *fist);
    static KeyingPlan Text(const QString &text, const MorseTable &table, int64_t dot, KeyingFist *fist);

    void Add(bool down, int64_t length) { _segments.push_back({down, length}); }
    void Append(const KeyingPlan &more)
    {
        _segments.insert(_segments.end(), more._segments.begin(), more._segments.end());
    }
    // Forgets the first n segments (those already keyed).
    void DropFront(std::size_t n)
    {
        _segments.erase(_segments.begin(),
                        _segments.begin() + static_cast<std::ptrdiff_t>(std::min(n, _segments.size())));
    }
    // The plan in frames of rateHz, from milliseconds: ms x rate / 1000, rounded down.
    KeyingPlan InFrames(int rateHz) const;

    const std::vector<Segment> &Segments() const { return _segments; }
    bool Empty() const { return _segments.empty(); }
    std::size_t Size() const { return _segments.size(); }
    const Segment &operator[](std::size_t i) const { return _segments[i]; }
    Segment &operator[](std::size_t i) { return _segments[i]; }
    int64_t Length() const;

private:
    std::vector<Segment> _segments;
};
