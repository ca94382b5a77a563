// Fuzzes the comparison. The input is split at its first 0xFF byte into the
// sent and the typed text; odd first bytes read both as UTF-16 units, even
// ones as Latin-1 (to reach spaces and letters often). Every result is checked
// against an independent statement of the rules.

#include "training/AnswerComparison.h"

#include <cstdlib>
#include <cstring>

namespace {
// Aborts instead of using assert, so the checks stay active in a build with NDEBUG and libFuzzer
// reports a failure as a crash.
void Check(bool ok)
{
    if (!ok)
        std::abort();
}

// Wide units are read low byte first, so 41 00 gives A. An odd last byte is dropped, and lone
// surrogates pass through unchanged.
QString Text(const uint8_t *data, std::size_t size, bool wide)
{
    if (!wide)
        return QString::fromLatin1(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    QString text;
    for (std::size_t i = 0; i + 1 < size; i += 2)
        text.append(QChar(static_cast<char16_t>(data[i] | data[i + 1] << 8)));
    return text;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size)
{
    if (size < 1)
        return 0;
    const bool wide = data[0] & 1;
    ++data;
    --size;
    const auto *split = static_cast<const uint8_t *>(std::memchr(data, 0xFF, size));
    // Without a 0xFF the input is halved: 5 bytes give 2 sent and 3 typed. With one, typedFrom
    // steps over the separator, so a 0xFF in the last place leaves typed empty.
    const std::size_t sentSize = split ? static_cast<std::size_t>(split - data) : size / 2;
    const std::size_t typedFrom = split ? sentSize + 1 : sentSize;
    const QString sent = Text(data, sentSize, wide);
    const QString typed = Text(data + typedFrom, size - typedFrom, wide);

    const AnswerComparison r = AnswerComparison::Compare(sent, typed);
    QString stripped = typed;
    stripped.remove(QLatin1Char(' '));
    if (stripped.isEmpty() || sent.isEmpty()) {
        Check(!r.scored && r.message.isEmpty());
        return 0;
    }
    Check(r.scored);
    Check(r.sent == answercomparison::UpperCaseAscii(sent));
    // Works on a copy because remove changes the string in place and r.typed is still walked
    // below. Alignment may add spaces, but the typed characters must all survive in order.
    QString aligned = r.typed;
    Check(aligned.remove(QLatin1Char(' ')) == answercomparison::UpperCaseAscii(stripped));
    Check(r.charCount == r.typed.size() && r.errorCount == r.typedErrorPositions.size());

    int expectedErrors = 0;
    qsizetype sentMarks = 0;
    for (qsizetype i = 0; i < r.typed.size(); ++i) {
        const bool inside = i < r.sent.size();
        if (inside && r.sent[i] == QLatin1Char(' '))
            Check(r.typed[i] == QLatin1Char(' '));
        // A position past the end of r.sent is an error without a mark in the sent text: ABC
        // aligned against AB gives one error and no sent mark.
        const bool wrong = !inside || r.typed[i] != r.sent[i];
        if (wrong) {
            Check(expectedErrors < r.typedErrorPositions.size() && r.typedErrorPositions[expectedErrors] == i);
            ++expectedErrors;
            if (inside) {
                Check(sentMarks < r.sentErrorPositions.size() && r.sentErrorPositions[sentMarks] == i);
                ++sentMarks;
            }
        }
    }
    // The loop matches only the entries it reaches, so equal counts are needed to rule out surplus
    // ones in either list.
    Check(expectedErrors == r.errorCount && sentMarks == r.sentErrorPositions.size());
    Check(r.percentCorrect >= 0 && r.percentCorrect <= 100);
    Check(r.message ==
          QString::asprintf("%d Errors of %d Chars %d%% Correct", r.errorCount, r.charCount, r.percentCorrect));
    return 0;
}
