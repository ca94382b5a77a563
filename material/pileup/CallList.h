#pragma once
// Call list files: the calls a pileup's stations take instead of generated
// ones.
//
// 1. One call a line, UTF-8 or plain ASCII; '#' starts a comment to the end
//    of the line (so a super-check-partial list reads as it is), blank lines
//    are skipped, calls are upper-cased, a call listed twice is kept once.
// 2. A call is a prefix (K, DL, 9A, 3DA, E5 ...), a digit, then 1 to 4
//    letters and digits ending in a letter, with an optional "XX/" before and
//    "/P" (1 to 4 letters and digits) after: K1ABC, 3DA0RU, DL/K1ABC/P.
// 3. Errors: "<file>, line N: <what>" for the first line that is not a call;
//    "<file>, line 1: the file lists no calls" for an empty file;
//    "<file>: cannot be read" or "... is larger than 4 MiB" otherwise.

#include <QString>
#include <QStringList>
#include <optional>

namespace calllist {

inline constexpr qint64 kMaxFileBytes = 4 * 1024 * 1024;

// Whether text (upper case, no blanks) looks like a callsign.
bool IsPlausibleCall(const QString &call);
// Parses a call list's text; fileName goes into the message.
std::optional<QStringList> Parse(const QString &text, const QString &fileName, QString *error);
// Reads and parses the file at path; the message names the file (no folder).
std::optional<QStringList> Load(const QString &path, QString *error);

}  // namespace calllist
