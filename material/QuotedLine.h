#pragma once
// QuotedLine: a line (or a word of one) taken from a file, made fit to be
// quoted in a message.
//
// 1. Control and other unprintable characters are shown escaped: \t \r \n
//    \0 as such, other controls below U+0100 as \xNN, anything else that does
//    not print (format characters, a stray byte-order mark, lone surrogates)
//    as \u{NNNN}. A backslash stays as it is.
// 2. The result is cut to kMaxChars characters of output; a cut line ends in
//    "...". So 64 KiB of NUL bytes read as "\0\0\0...", not as a page of
//    nothing.
// Every message that quotes what a file holds goes through Readable.

#include <QString>

namespace quotedline {

inline constexpr int kMaxChars = 60;

QString Readable(const QString &text);

}  // namespace quotedline
