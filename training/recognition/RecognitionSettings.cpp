/*
 * Moves the three settings between the struct and a profile store, and packs a word file's name
 * into the items text and out again. Load and Save both clamp the two times, so a value out of
 * range in the store or in the struct is held to its limits.
 */
#include "training/recognition/RecognitionSettings.h"

#include "training/IProfileStore.h"

#include <algorithm>

namespace {
const QString kSection = QStringLiteral("RECOGNITION");
const QString kItems = QStringLiteral("ITEMS");
const QString kGap = QStringLiteral("GAPMS");
const QString kLimit = QStringLiteral("LIMITMS");
}  // namespace

int RecognitionSettings::ClampGapMs(int ms)
{
    return std::clamp(ms, kGapMinMs, kGapMaxMs);
}

int RecognitionSettings::ClampLimitMs(int ms)
{
    return std::clamp(ms, kLimitMinMs, kLimitMaxMs);
}

RecognitionSettings RecognitionSettings::Load(const IProfileStore &store)
{
    RecognitionSettings s;
    const QString items = store.GetProfileString(kSection, kItems, s.items);
    // Any other text, a bare "words:" included, leaves the default "lesson" standing, since the
    // prefix alone names no file.
    if (items == QLatin1String(kCallItems) ||
        (items.startsWith(QLatin1String(kWordItemsPrefix)) && items.size() > int(qstrlen(kWordItemsPrefix))))
        s.items = items;
    s.gapMs = ClampGapMs(store.GetProfileInt(kSection, kGap, kGapDefaultMs));
    s.limitMs = ClampLimitMs(store.GetProfileInt(kSection, kLimit, kLimitDefaultMs));
    return s;
}

void RecognitionSettings::Save(IProfileStore &store) const
{
    store.WriteProfileString(kSection, kItems, items);
    store.WriteProfileInt(kSection, kGap, ClampGapMs(gapMs));
    store.WriteProfileInt(kSection, kLimit, ClampLimitMs(limitMs));
}

QString RecognitionSettings::WordFileName() const
{
    // "words:abc.txt" gives "abc.txt"; "lesson" and "calls" lack the prefix and give an empty
    // name.
    if (!items.startsWith(QLatin1String(kWordItemsPrefix)))
        return QString();
    return items.mid(int(qstrlen(kWordItemsPrefix)));
}

QString RecognitionSettings::WordItems(const QString &fileName)
{
    return QString::fromLatin1(kWordItemsPrefix) + fileName;
}
