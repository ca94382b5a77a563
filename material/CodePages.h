#pragma once
// The single-byte code pages of practice files, by table.
//
// 1. The ANSI code page is Windows-1252: 0x00..0x7F and 0xA0..0xFF are the same
//    Unicode values; 0x80..0x9F come from a table, and the five bytes 1252
//    leaves undefined (81, 8D, 8F, 90, 9D) stand for the C1 controls of the
//    same number, as Windows decodes them.
// 2. The OEM code page is code page 437: 0x00..0x7F are ASCII (controls stay
//    controls), 0x80..0xFF come from a table (accented letters, box drawing,
//    Greek and mathematical signs).
// 3. Encoding to 1252 inverts table 1; a unit 1252 cannot hold becomes '?'.

#include <QString>
#include <cstddef>
#include <cstdint>

namespace codepages {
char16_t FromAnsi(uint8_t byte);
char16_t FromOem(uint8_t byte);
// The 1252 byte for a UTF-16 unit, or -1 when 1252 has none.
int ToAnsi(char16_t unit);
// '?' for units 1252 cannot hold.
uint8_t ToAnsiOrQuestionMark(char16_t unit);

QString DecodeAnsi(const char *bytes, std::size_t count);
QString DecodeOem(const char *bytes, std::size_t count);
}  // namespace codepages
