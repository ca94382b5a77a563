// The aligned comparison in four moves.
//
// 1. Read both texts into items: group gaps and signs (sent), group gaps,
//    "_" pads and characters (copy).
// 2. Fill the banded cost table row by row over the sent items, keeping one
//    byte per cell for the way back and two rows of costs.
// 3. Pick the cheapest end (either text run out, the other's rest charged as
//    missed or extra) and walk back into steps.
// 4. Mark trailing drops of the last group not reached and count the score.

#include "training/AlignedComparison.h"

#include "engine/MorseTable.h"
#include "training/AnswerComparison.h"

#include <QStringList>
#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <vector>

namespace {

// Lines a learner's copy up with the sent text by edit distance and turns the cheapest alignment
// into verdicts, counts and a score. Compare first stores the upper-cased texts in its result and
// reads items from those, so the positions in items and steps index the stored strings, not the
// caller's. One token table serves both to recognise prosigns in the sent text and to list the
// ways they may be copied. The other methods work from the steps and the two stored texts alone,
// so they give empty results until Compare has filled them in.
struct ProsignToken {
    const char *token;
    int32_t code;
};

// Tokens the QSO sender knows, three-letter ones before "^K" so that "^KN" wins.
constexpr std::array<ProsignToken, 10> kTokens{{
    {"^AR", morse::ProsignAR},
    {"^AA", morse::ProsignAS},
    {"^BK", morse::ProsignBK},
    {"^CL", morse::ProsignCL},
    {"^KN", morse::ProsignKN},
    {"^SK", morse::ProsignSK},
    {"^VA", morse::ProsignSK},
    {"^SN", morse::ProsignSN},
    {"^VE", morse::ProsignSK},
    {"^K", morse::ProsignK},
}};

// Every way a learner may write a sign of this code (besides the code itself).
QStringList CopiesOf(int32_t code)
{
    QStringList forms;
    // No break at the first match: several tokens can share a code. ProsignSK yields "^SK", "SK",
    // "^VA", "VA", "^VE" and "VE", so any of them is accepted whichever token was sent.
    for (const ProsignToken &t : kTokens) {
        if (t.code != code)
            continue;
        const QString token = QString::fromLatin1(t.token);
        forms << token << token.mid(1);
    }
    if (code == morse::ProsignAR)
        forms << QStringLiteral("+");
    if (code == morse::ProsignAS)
        forms << QStringLiteral("AS");
    return forms;
}

// Control characters count as gaps along with whitespace. A copy character is therefore never
// null, which lets a null in Item::single mean "matches nothing".
bool IsGap(QChar c)
{
    return c.isSpace() || c.unicode() < 0x20;
}

// The texts arrive with only a..z upper-cased; this also folds letters beyond ASCII for matching,
// while the stored texts keep them as typed.
QChar Folded(QChar c)
{
    return c.toUpper();
}

// Gap occurs on both sides, Sign only in sent items, Pad and Char only in copy items.
enum class Kind : uint8_t { Gap, Sign, Pad, Char };

struct Item {
    Kind kind = Kind::Char;
    // Position and length are in units of the upper-cased text. A gap's length is its whole
    // whitespace run, which the character count needs later; a prosign's is its token length.
    int pos = 0;
    int length = 1;
    char16_t sign = 0;  // sent signs: the tally character or prosign code
    QChar single[2];    // one-character copies (folded); null when unused
    QStringList multi;  // copies of two or three characters (folded)
    QChar typed;        // copy characters (folded)
};

Item MakeItem(Kind kind, qsizetype pos, qsizetype length, char16_t sign = 0)
{
    Item item;
    item.kind = kind;
    item.pos = int(pos);
    item.length = int(length);
    item.sign = sign;
    return item;
}

// Returns the length of the first table entry found at i, or 0 with *code left untouched. Near the
// end of the text mid() comes back short and simply fails to match.
int KnownTokenAt(const QString &text, qsizetype i, int32_t *code)
{
    for (const ProsignToken &t : kTokens) {
        const QLatin1String token(t.token);
        if (text.mid(i, token.size()) == token) {
            *code = t.code;
            return static_cast<int>(token.size());
        }
    }
    return 0;
}

// Sorts the forms by how they will be matched: single characters are compared inside the cost
// loop, longer ones by MultiMatches. Forms over three characters are dropped, because the moves
// consume at most three copy items for one sign.
void SetCopies(Item &item, const QStringList &forms)
{
    int singles = 0;
    for (const QString &form : forms) {
        if (form.size() == 1) {
            if (singles < 2)
                item.single[singles++] = Folded(form.at(0));
        } else if (form.size() <= 3) {
            item.multi << form.toUpper();
        }
    }
}

// Turns the sent text into gaps and signs in text order; silent tokens leave no item at all, so
// they can be neither missed nor counted.
std::vector<Item> ReadSent(const QString &sent)
{
    std::vector<Item> items;
    const qsizetype n = sent.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = sent.at(i);
        if (IsGap(c)) {
            qsizetype end = i;
            while (end < n && IsGap(sent.at(end)))
                ++end;
            items.push_back(MakeItem(Kind::Gap, i, end - i));
            i = end;
            continue;
        }
        if (c == QLatin1Char('^')) {
            qsizetype end = i;
            while (end < n && !IsGap(sent.at(end)))
                ++end;
            const QString run = sent.mid(i, end - i);
            const qsizetype w = run.size();
            int32_t code = 0;
            // A match of length 2 can only be "^K", and it skips the repeated-tail test below.
            const int known = KnownTokenAt(sent, i, &code);
            // An unknown token that repeats its tail: "^ARX" walked as "^ARXX".
            if (known != 2 && w >= 5 && (w + 3) % 2 == 0) {
                const qsizetype tokenLength = (w + 3) / 2;
                int32_t unused = 0;
                const bool exact = KnownTokenAt(run.left(tokenLength), 0, &unused) == tokenLength;
                if (!exact && run.mid(tokenLength) == run.mid(3, tokenLength - 3)) {
                    i += tokenLength;
                    continue;
                }
            }
            if (known > 0) {
                Item item = MakeItem(Kind::Sign, i, known, char16_t(code));
                SetCopies(item, CopiesOf(code));
                items.push_back(std::move(item));
                i += known;
                continue;
            }
            // Capped at the run length so that a short run such as "^A" does not swallow the gap
            // behind it; w is at least 1, so the loop moves on.
            i += std::min<qsizetype>(3, w);  // a token nobody knows sent nothing
            continue;
        }
        // An ordinary character is a sign copied as itself. "+" and "=" gain further copies below
        // but keep their own character as the tally sign, unlike a "^AR" token, which carries the
        // prosign code.
        Item item = MakeItem(Kind::Sign, i, 1, Folded(c).unicode());
        item.single[0] = Folded(c);
        if (c == QLatin1Char('+'))
            SetCopies(item, CopiesOf(morse::ProsignAR));
        else if (c == QLatin1Char('='))
            item.multi << QStringLiteral("BT") << QStringLiteral("^BT");
        items.push_back(std::move(item));
        ++i;
    }
    return items;
}

// Each typed character stays an item of its own, even within "^AR" or "SK". Whether neighbours
// form one sign depends on what was sent, so that is decided during the alignment.
std::vector<Item> ReadCopy(const QString &typed)
{
    std::vector<Item> items;
    const qsizetype n = typed.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = typed.at(i);
        if (IsGap(c)) {
            qsizetype end = i;
            while (end < n && IsGap(typed.at(end)))
                ++end;
            items.push_back(MakeItem(Kind::Gap, i, end - i));
            i = end;
            continue;
        }
        Item item = MakeItem(c == QLatin1Char('_') ? Kind::Pad : Kind::Char, i, 1);
        item.typed = Folded(c);
        items.push_back(std::move(item));
        ++i;
    }
    return items;
}

using Cost = int64_t;
// Packs both counts into one integer: 2 errors and 3 misfits are 2 * 2^32 + 3. The misfits of a
// text stay far below 2^32, so they only settle ties between equal error counts.
constexpr Cost kError = Cost(1) << 32;  // errors first, group misfits after
constexpr Cost kMisfit = 1;
// A quarter of the maximum leaves room to add further costs to an unreachable cell without
// overflow.
constexpr Cost kNever = std::numeric_limits<Cost>::max() / 4;

// kPair, kPair2 and kPair3 use up one sent item and one, two or three copy items; kDrop uses a
// sent item only, kExtra a copy item only.
enum Move : uint8_t { kNone, kPair, kPair2, kPair3, kDrop, kExtra };

// Cost of pairing one sent item with one copy item. The inner loop of Compare repeats this rule on
// compact keys, and the walk back calls it to tell right from wrong, so the two must be changed
// together.
Cost PairCost(const Item &s, const Item &t)
{
    if (s.kind == Kind::Gap)
        return t.kind == Kind::Gap ? 0 : kNever;
    if (t.kind == Kind::Gap)
        return kNever;
    if (t.kind == Kind::Pad)
        return kError;
    // Prosigns without a one-character copy have both singles null, so any lone typed character is
    // wrong for them.
    return (t.typed == s.single[0] || t.typed == s.single[1]) ? 0 : kError;
}

Cost ExtraCost(const Item &t)
{
    switch (t.kind) {
    case Kind::Gap: return kMisfit;
    case Kind::Pad: return 0;
    default: return kError;
    }
}

// Tells whether the `length` copy items just before index `end` spell one of the sign's longer
// forms. A gap or pad among them breaks the match, so "A R" is not a copy of AR.
bool MultiMatches(const Item &s, const std::vector<Item> &copy, int end, int length)
{
    if (s.kind != Kind::Sign || s.multi.isEmpty() || end < length)
        return false;
    for (const QString &form : s.multi) {
        if (form.size() != length)
            continue;
        bool same = true;
        for (int k = 0; k < length && same; ++k) {
            const Item &t = copy[end - length + k];
            same = t.kind == Kind::Char && t.typed == form.at(k);
        }
        if (same)
            return true;
    }
    return false;
}

}  // namespace

AlignedComparison AlignedComparison::Compare(const QString &sentText, const QString &typedText)
{
    AlignedComparison r;
    const bool anythingTyped = std::any_of(typedText.cbegin(), typedText.cend(), [](QChar c) { return !IsGap(c); });
    if (!anythingTyped || sentText.isEmpty())
        return r;
    r.scored = true;
    r.sent = answercomparison::UpperCaseAscii(sentText);
    r.typed = answercomparison::UpperCaseAscii(typedText);

    const std::vector<Item> S = ReadSent(r.sent);
    const std::vector<Item> T = ReadCopy(r.typed);
    const int n = int(S.size());
    const int m = int(T.size());

    // The last group: signs after the last gap that has a sign before it... i.e.
    // the last run of signs, trailing whitespace aside.
    int lastGroupStart = n;
    {
        // For "PARIS TEST " the items are 5 signs, a gap, 4 signs and a gap. The first loop passes
        // the trailing gap, the second stops at the gap at index 5, and the last group starts at
        // 6.
        int k = n - 1;
        while (k >= 0 && S[k].kind == Kind::Gap)
            --k;
        while (k >= 0 && S[k].kind != Kind::Gap)
            --k;
        lastGroupStart = k + 1;
    }
    // Charges for ending early: sent signs left over outside the last group,
    // typed characters left over.
    std::vector<Cost> sentRest(n + 1, 0), copyRest(m + 1, 0);
    // Suffix sums, so the cost of stopping at any cell is one lookup. Signs of the last group are
    // free here, otherwise a learner who compares early would be pushed into a worse alignment
    // just to use them up.
    for (int i = n - 1; i >= 0; --i)
        sentRest[i] = sentRest[i + 1] + ((i < lastGroupStart && S[i].kind == Kind::Sign) ? kError : 0);
    for (int j = m - 1; j >= 0; --j)
        copyRest[j] = copyRest[j + 1] + (T[j].kind == Kind::Char ? kError : 0);

    // Compact copies of what the inner loop reads.
    struct SentKey {
        bool gap;
        bool multi;
        char16_t a, b;
    };
    std::vector<SentKey> sentKeys(n);
    for (int i = 0; i < n; ++i) {
        const Item &s = S[i];
        const char16_t a = s.single[0].unicode();
        sentKeys[i] = {s.kind == Kind::Gap, !s.multi.isEmpty(), a, s.single[1].isNull() ? a : s.single[1].unicode()};
    }
    std::vector<Kind> copyKinds(m);
    std::vector<char16_t> copyChars(m);
    std::vector<Cost> extraCost(m);
    for (int j = 0; j < m; ++j) {
        copyKinds[j] = T[j].kind;
        copyChars[j] = T[j].typed.unicode();
        extraCost[j] = ExtraCost(T[j]);
    }

    // Row i covers lo[i]..lo[i] + wide[i] - 1; its moves start at moves[at[i]].
    const int maxWidth = std::min(m + 1, 2 * kBandMaxHalfWidth + 1);
    std::vector<int> lo(n + 1, 0), wide(n + 1, 0);
    std::vector<size_t> at(n + 1, 0);
    std::vector<uint8_t> moves;
    // Reserves for the usual band of 65 cells; rows that widen make the vector grow.
    moves.reserve(size_t(n + 1) * size_t(std::min(maxWidth, 2 * kBandHalfWidth + 1)));
    std::vector<Cost> prev(maxWidth, kNever), cur(maxWidth, kNever);

    Cost bestEnd = kNever;
    int endI = 0, endJ = 0;
    // On equal cost the later row wins, so the alignment explains as many sent items as it can
    // before it stops.
    auto consider = [&](int i, int j, Cost c) {
        if (c < bestEnd || (c == bestEnd && i >= endI)) {
            bestEnd = c;
            endI = i;
            endJ = j;
        }
    };
    // The cells of the fewest errors in a row: the next row is centred on them.
    int left = 0, right = 0;
    // Dividing by kError strips the misfits, so cells that differ only in gap pairing count as
    // equally good and all stay inside the next band.
    auto findBest = [&](int width) {
        int64_t fewest = std::numeric_limits<int64_t>::max();
        for (int k = 0; k < width; ++k) {
            const int64_t errors = cur[k] / kError;
            if (errors < fewest) {
                fewest = errors;
                left = right = k;
            } else if (errors == fewest) {
                right = k;
            }
        }
    };

    // Row 0: only extras.
    wide[0] = std::min(m + 1, 2 * kBandHalfWidth + 1);
    moves.resize(size_t(wide[0]), kExtra);
    cur[0] = 0;
    // Column k of row 0 has k copy items typed before anything was sent.
    for (int k = 1; k < wide[0]; ++k)
        cur[k] = cur[k - 1] + extraCost[k - 1];
    findBest(wide[0]);
    // The end of the copy is a valid stopping point only if the band reaches column m.
    if (wide[0] - 1 == m)
        consider(0, m, cur[m] + sentRest[0]);

    // Costs at or above kNever mark cells no path reaches; they never grow
    // near an overflow (at most one error per row is added).
    for (int i = 1; i <= n; ++i) {
        std::swap(prev, cur);
        const int prevLo = lo[i - 1];
        const int prevWidth = wide[i - 1];
        // The + 1 follows the diagonal, as one more sent item normally uses one more copy item.
        // With the best cell of the previous row at column 40 alone, this row covers 9 to 73,
        // which is 65 cells.
        int rowLo = std::clamp(prevLo + left + 1 - kBandHalfWidth, 0, m);
        int rowHi = std::clamp(prevLo + right + 1 + kBandHalfWidth, rowLo, m);
        // The band has outgrown the buffers, so it is cut to maxWidth cells around its middle and
        // shifted, if need be, to stay within 0..m.
        if (rowHi - rowLo + 1 > maxWidth) {
            const int centre = (rowLo + rowHi) / 2;
            rowLo = std::clamp(centre - kBandMaxHalfWidth, 0, m + 1 - maxWidth);
            rowHi = rowLo + maxWidth - 1;
        }
        const int width = rowHi - rowLo + 1;
        lo[i] = rowLo;
        wide[i] = width;
        at[i] = moves.size();
        moves.resize(moves.size() + size_t(width));
        // Taken anew for each row and only after the resize, which may move the whole buffer.
        uint8_t *rowMoves = &moves[at[i]];
        const SentKey sk = sentKeys[i - 1];
        const Cost drop = sk.gap ? kMisfit : kError;
        for (int k = 0; k < width; ++k) {
            const int j = rowLo + k;
            Cost best = kNever;
            uint8_t move = kNone;
            // Columns of the previous row are offset by its own start. The unsigned comparison
            // rejects both negative indexes and those past its width.
            const int diag = j - 1 - prevLo;
            if (j >= 1 && unsigned(diag) < unsigned(prevWidth)) {
                const Kind tk = copyKinds[j - 1];
                Cost c;
                if (sk.gap)
                    c = tk == Kind::Gap ? 0 : kNever;
                else if (tk == Kind::Gap)
                    c = kNever;
                else if (tk == Kind::Pad)
                    c = kError;
                else
                    c = (copyChars[j - 1] == sk.a || copyChars[j - 1] == sk.b) ? 0 : kError;
                if (c != kNever) {
                    best = prev[diag] + c;
                    move = kPair;
                }
            }
            if (sk.multi) {
                for (int length = 2; length <= 3; ++length) {
                    const int from = j - length - prevLo;
                    // A longer copy costs nothing beyond the cell it starts from, and must be
                    // strictly cheaper than the single pairing. The string comparison comes last
                    // because it is the slow part.
                    if (unsigned(from) < unsigned(prevWidth) && prev[from] < best &&
                        MultiMatches(S[i - 1], T, j, length)) {
                        best = prev[from];
                        move = length == 2 ? kPair2 : kPair3;
                    }
                }
            }
            const int up = j - prevLo;
            // The strict "<" here and for extras sets the order of preference on ties: pairing,
            // then drop, then extra.
            if (unsigned(up) < unsigned(prevWidth) && prev[up] + drop < best) {
                best = prev[up] + drop;
                move = kDrop;
            }
            // Reads the cell just computed to the left, so the row has to be filled from left to
            // right. The first cell of the band has no such neighbour.
            if (k >= 1 && cur[k - 1] + extraCost[j - 1] < best) {
                best = cur[k - 1] + extraCost[j - 1];
                move = kExtra;
            }
            cur[k] = best;
            rowMoves[k] = move;
        }
        findBest(width);
        // The copy is used up at this row; sentRest charges the signs still to come.
        if (rowHi == m && cur[width - 1] < kNever)
            consider(i, m, cur[width - 1] + sentRest[i]);
    }
    // The sent text is used up; every cell of the last row may end the alignment, with the
    // remaining copy charged as extra.
    for (int k = 0; k < wide[n]; ++k)
        if (cur[k] < kNever)
            consider(n, lo[n] + k, cur[k] + copyRest[lo[n] + k]);

    // The way back.
    auto after = [&](int j) { return j > 0 ? T[j - 1].pos + T[j - 1].length : 0; };
    QList<Step> reversed;
    int i = endI, j = endJ;
    // Runs from the chosen end to the origin, each move lowering i, j or both. Row 0 can only be
    // left by extras. Gaps and unpaired pads are walked over without a step.
    while (i > 0 || j > 0) {
        const uint8_t move = i == 0 ? uint8_t(kExtra) : moves[at[i] + size_t(j - lo[i])];
        if (move == kExtra) {
            const Item &t = T[j - 1];
            if (t.kind == Kind::Char)
                reversed.append(Step{Verdict::Extra, -1, 0, 0, t.pos, 1});
            --j;
            continue;
        }
        const Item &s = S[i - 1];
        if (move == kDrop) {
            if (s.kind == Kind::Sign)
                reversed.append(Step{Verdict::Missed, s.pos, s.length, s.sign, after(j), 0});
            --i;
            continue;
        }
        const int length = move == kPair3 ? 3 : move == kPair2 ? 2 : 1;
        if (s.kind == Kind::Sign) {
            // The first of the copy items paired with the sign. Two- and three-item moves exist
            // only for exact matches, so they are right without another test.
            const Item &t = T[j - length];
            Verdict verdict = Verdict::Right;
            if (length == 1 && t.kind == Kind::Pad)
                verdict = Verdict::Missed;
            else if (length == 1 && PairCost(s, t) != 0)
                verdict = Verdict::Wrong;
            const int typedLength = T[j - 1].pos + 1 - t.pos;
            reversed.append(Step{verdict, s.pos, s.length, s.sign, t.pos, typedLength});
        }
        --i;
        j -= length;
    }
    r.steps.reserve(reversed.size() + (n - endI) + (m - endJ));
    for (auto it = reversed.crbegin(); it != reversed.crend(); ++it)
        r.steps.append(*it);
    const int copyEnd = int(r.typed.size());
    // The chosen end has used up at least one of the texts, so at most one of these two loops adds
    // steps.
    for (int k = endI; k < n; ++k)
        if (S[k].kind == Kind::Sign)
            r.steps.append(Step{Verdict::Missed, S[k].pos, S[k].length, S[k].sign, copyEnd, 0});
    for (int k = endJ; k < m; ++k)
        if (T[k].kind == Kind::Char)
            r.steps.append(Step{Verdict::Extra, -1, 0, 0, T[k].pos, 1});

    // Not reached: drops of the last group after the copy's last paired character.
    const int lastGroupPos = lastGroupStart < n ? S[lastGroupStart].pos : int(r.sent.size());
    qsizetype lastPaired = -1;
    // A "_" paired with a sign has typedLength 1 and so counts as reached: the learner typed that
    // far, even if the verdict is missed.
    for (qsizetype k = 0; k < r.steps.size(); ++k)
        if (r.steps[k].sentPos >= 0 && r.steps[k].typedLength > 0)
            lastPaired = k;
    // With "PARIS TEST" sent and "PARIS TE" typed, the last pair is the E, so the final S and T
    // turn from missed to not reached.
    for (qsizetype k = lastPaired + 1; k < r.steps.size(); ++k) {
        Step &step = r.steps[k];
        if (step.verdict == Verdict::Missed && step.typedLength == 0 && step.sentPos >= lastGroupPos)
            step.verdict = Verdict::NotReached;
    }

    int lastCounted = -1;  // sent position of the last sign that counts
    for (const Step &step : std::as_const(r.steps)) {
        switch (step.verdict) {
        case Verdict::Right: ++r.right; break;
        case Verdict::Wrong: ++r.wrong; break;
        case Verdict::Missed: ++r.missed; break;
        case Verdict::NotReached: ++r.notReached; break;
        case Verdict::Extra: ++r.extra; break;
        }
        if (step.sentPos >= 0 && step.verdict != Verdict::NotReached)
            lastCounted = std::max(lastCounted, step.sentPos);
    }
    // Items are in text order, so the first one past the last counted sign ends the sum. In the
    // "PARIS TE" case that gives 5 signs, 1 space and 2 signs: 8 characters, no errors, 100
    // percent. If no sign counts, lastCounted is -1 and the sum stays 0.
    for (const Item &s : S) {
        if (s.pos > lastCounted)
            break;
        r.charCount += s.kind == Kind::Gap ? s.length : 1;
    }
    r.errorCount = r.wrong + r.missed + r.extra;
    if (r.charCount > 0) {
        // The share copied right, rounded down: any error keeps the score below 100.
        const long long rightCount = std::max<long long>(0, static_cast<long long>(r.charCount) - r.errorCount);
        r.percentCorrect = static_cast<int>(rightCount * 100 / r.charCount);
    } else {
        // Nothing counted, so there is nothing to divide by; extras alone still bring the score to
        // 0.
        r.percentCorrect = r.errorCount == 0 ? 100 : 0;
    }
    r.message = QString::asprintf("%d Errors of %d Chars %d%% Correct", r.errorCount, r.charCount, r.percentCorrect);
    return r;
}

QString AlignedComparison::SentText(const Step &step) const
{
    // An extra has no sent side and gives an empty string.
    if (step.sentPos < 0)
        return QString();
    return sent.mid(step.sentPos, step.sentLength);
}

QString AlignedComparison::TypedText(const Step &step) const
{
    // A sign missed without a "_" has nothing typed for it and gives an empty string.
    if (step.typedLength <= 0)
        return QString();
    return typed.mid(step.typedPos, step.typedLength);
}

namespace {
// Makes control characters readable as four hex digits: 0x7f becomes "U+007F".
QString Shown(const QString &text)
{
    QString shown;
    for (const QChar c : text) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            shown += QStringLiteral("U+%1").arg(c.unicode(), 4, 16, QLatin1Char('0')).toUpper();
        else
            shown += c;
    }
    return shown;
}
}  // namespace

QStringList AlignedComparison::VerdictLines() const
{
    QStringList lines;
    lines.reserve(steps.size());
    for (const Step &step : steps) {
        const QString what = Shown(SentText(step));
        switch (step.verdict) {
        case Verdict::Right: lines << what + QStringLiteral(" right"); break;
        case Verdict::Wrong: lines << what + QStringLiteral(" wrong, typed ") + Shown(TypedText(step)); break;
        case Verdict::Missed: lines << what + QStringLiteral(" missed"); break;
        case Verdict::NotReached: lines << what + QStringLiteral(" not reached"); break;
        case Verdict::Extra: lines << QStringLiteral("extra ") + Shown(TypedText(step)); break;
        }
    }
    return lines;
}

// Adds to the lists without clearing them, and accepts null for any list the caller does not want.
// Signs not reached get no mark.
QString AlignedComparison::CopyWithGaps(QList<int> *gapPositions, QList<int> *wrongPositions,
                                        QList<int> *extraPositions) const
{
    // Gap marks go in where missed signs stood; every later position moves on.
    struct Insert {
        // `at` is the copy position the mark goes in front of; `order` is the index of its step,
        // so that the mark's final place can be handed back to that step.
        int at;
        int order;
    };
    QList<Insert> inserts;
    for (qsizetype k = 0; k < steps.size(); ++k)
        if (steps[k].verdict == Verdict::Missed && steps[k].typedLength == 0)
            inserts.append({steps[k].typedPos, int(k)});
    std::stable_sort(inserts.begin(), inserts.end(), [](const Insert &a, const Insert &b) { return a.at < b.at; });

    QString out;
    out.reserve(typed.size() + inserts.size());
    // shifted(p): where the copy's unit p lands once the marks before it are in.
    QList<int> markAt(steps.size(), -1);
    qsizetype next = 0;
    // Runs one past the last unit so that marks at the very end of the copy go in too.
    for (int p = 0; p <= typed.size(); ++p) {
        while (next < inserts.size() && inserts[next].at == p) {
            markAt[inserts[next].order] = int(out.size());
            out += QLatin1Char('_');
            ++next;
        }
        if (p < typed.size())
            out += typed.at(p);
    }
    auto shifted = [&](int p) {
        // upper_bound counts marks at p itself as well, since they stand before the unit at p.
        // "PRS" typed for "PARS" becomes "P_RS": the mark lands at 1 and the R moves from 1 to 2.
        const auto before = std::upper_bound(inserts.cbegin(), inserts.cend(), p,
                                             [](int value, const Insert &ins) { return value < ins.at; });
        return p + int(before - inserts.cbegin());
    };
    for (qsizetype k = 0; k < steps.size(); ++k) {
        const Step &step = steps[k];
        if (step.verdict == Verdict::Missed) {
            if (gapPositions)
                gapPositions->append(step.typedLength == 0 ? markAt[k] : shifted(step.typedPos));
        } else if (step.verdict == Verdict::Wrong) {
            if (wrongPositions)
                for (int u = 0; u < step.typedLength; ++u)
                    wrongPositions->append(shifted(step.typedPos + u));
        } else if (step.verdict == Verdict::Extra) {
            if (extraPositions)
                extraPositions->append(shifted(step.typedPos));
        }
    }
    // Sorts whatever the lists hold, including positions that were there before the call.
    for (QList<int> *list : {gapPositions, wrongPositions, extraPositions})
        if (list)
            std::sort(list->begin(), list->end());
    return out;
}

QList<int> AlignedComparison::SentErrorPositions() const
{
    QList<int> positions;
    for (const Step &step : steps)
        if (step.verdict == Verdict::Wrong || step.verdict == Verdict::Missed)
            for (int u = 0; u < step.sentLength; ++u)
                positions.append(step.sentPos + u);
    std::sort(positions.begin(), positions.end());
    return positions;
}
