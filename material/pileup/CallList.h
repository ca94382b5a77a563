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
//    "<file>: cannot be read", "... could not be read to its end" or "... is
//    larger than 4 MiB" otherwise. A file in UTF-16 (or holding NUL bytes)
//    is refused at line 1.
// 4. The learner's own call (the window's My Call, --my-call) need not look
//    like a callsign ("TEST" is the default) but must be sendable as one.

#include <QString>
#include <QStringList>
#include <optional>

namespace calllist {

inline constexpr qint64 kMaxFileBytes = 4 * 1024 * 1024;

// Whether text (upper case, no blanks) looks like a callsign.
bool IsPlausibleCall(const QString &call);
// Whether text (upper case) will do as the learner's own call: 1 to 12
// letters, digits and '/', every part between the '/' holding something
// ("TEST", "DL1ABC", "DL/K1ABC/P"; not "/", "K1ABC/", "A//B").
bool IsUsableMyCall(const QString &call);
// Parses a call list's text; fileName goes into the message.
std::optional<QStringList> Parse(const QString &text, const QString &fileName, QString *error);
// Reads and parses the file at path; the message names the file (no folder).
// *cutShort (when given) tells a refusal because a read failed part-way.
std::optional<QStringList> Load(const QString &path, QString *error, bool *cutShort = nullptr);

}  // namespace calllist
