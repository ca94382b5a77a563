/*
 * Judges from its arguments alone, with no stored state, so the answer so far can be judged again
 * after each key.
 */
#include "training/recognition/RecognitionJudge.h"

#include <QList>

namespace recognition {

ItemKind KindOf(const QString &item)
{
    // Counts code points, not QChars, so a character stored as a surrogate pair is still one
    // character.
    return item.toUcs4().size() == 1 ? ItemKind::Character : ItemKind::Text;
}

Verdict Judge(ItemKind kind, const QString &item, const QString &typed, bool ended)
{
    const QString want = item.toUpper();
    const QString got = typed.toUpper();
    if (got.isEmpty())
        return Verdict::Pending;
    if (kind == ItemKind::Character)
        return got == want ? Verdict::Right : Verdict::Wrong;
    // For PARIS, "PAR" may still wait while "PAT" is wrong at once.
    if (!want.startsWith(got))
        return Verdict::Wrong;
    if (!ended)
        return Verdict::Pending;
    return got == want ? Verdict::Right : Verdict::Wrong;
}

}  // namespace recognition
