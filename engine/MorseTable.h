#pragma once
// The Morse code tables.
//
// 1. The 46 characters (letters, digits, punctuation) are shared by both tables.
// 2. The transmitter table, used for the sound card, adds the prosign codes
//    2000 to 2007; the keyer table, used for the serial transceiver, has none.
// 3. Lookup upper-cases a to z only, then finds the code; the keyer table is
//    searched with the code cut to 16 bits. The space is in neither table.

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>

namespace morse {
// The prosigns, sent by passing these numbers where a character would go.
enum Prosign : int32_t {
    ProsignAR = 2000,  // end of message
    ProsignAS = 2001,  // wait
    ProsignBK = 2002,  // break
    ProsignCL = 2003,  // closing station
    ProsignK = 2004,   // invitation to transmit
    ProsignKN = 2005,  // invitation to the named station only
    ProsignSK = 2006,  // end of contact
    ProsignSN = 2007,  // understood
};

// a..z become A..Z; every other code, prosigns included, stays.
constexpr int32_t UpperCase(int32_t code)
{
    return (code >= 'a' && code <= 'z') ? code - 32 : code;
}
}  // namespace morse

class MorseTable {
public:
    enum class Kind { Transmitter, Keyer };
    explicit MorseTable(Kind kind);

    // The code string of a character ("." and "-"), or nothing.
    std::optional<std::string> Lookup(int32_t code) const;
    std::size_t Size() const { return _table.size(); }

private:
    Kind _kind;
    std::unordered_map<int32_t, std::string> _table;
};
